#pragma once

#include <string>

inline constexpr const char* kFolderSeparator = "/";
inline constexpr const char* kExtensionSeparator = ".";
// Characters that createValidFileName replaces; the list ends with a null entry.
inline constexpr const char* kReservedChars[] = {"<", ">", ":", "\"", "/", "\\", "|", "?", "*", nullptr};

// Answers the path without its extension and sets `extension` to the text after the last
// ".". Nothing is split (empty extension, path unchanged) when there is no ".", when it is
// the last character, when it stands before the last "/", or when it is the first
// character of a path without "/".
std::string splitPathAndExtension(const std::string& path, std::string& extension);

// Reserved characters become "_"; then leading dots, trailing dots and trailing spaces go,
// in that order. The answer may be empty ("..." or "  ").
std::string createValidFileName(const std::string& name);

// "base n.ext" for "base.ext", "base n" for a name without extension.
std::string numberedFileName(const std::string& name, unsigned number);

bool isValidUtf8(const std::string& text);

// One path component the file system can store as it is: valid UTF-8, 1 to 255 bytes,
// neither "." nor "..", no "/" and no zero byte.
bool isValidFileName(const std::string& name);

// `path` with ".", ".." and repeated "/" resolved as text, without a trailing "/" (except
// for "/" itself); empty for a relative or empty path. Symbolic links are not consulted.
std::string normalizeAbsolutePath(const std::string& path);

// folder + "/" + name, without doubling the "/" of the root folder.
std::string joinPath(const std::string& folder, const std::string& name);

// True when `path` is `folder` or lies below it (both normalized).
bool isSameOrInside(const std::string& path, const std::string& folder);

// Percent-encodes every byte outside the unreserved URI characters and "/".
std::string percentEncodePath(const std::string& path);
