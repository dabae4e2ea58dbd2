#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Texts are 8-bit, mostly ASCII (UTF-8 where not). Letter case is ASCII only: bytes
// from 128 up are left as they are, whatever the locale.

// Clears `tokens`, then splits `text`. An escape character takes the next character
// literally; a quote character opens a quoted run that only the same character closes
// (the quotes are dropped); outside quotes a delimiter ends the token and a kept
// delimiter ends it and becomes a token of its own. Empty tokens never appear.
void tokenize(const std::string& text, std::vector<std::string>& tokens, const std::string& delimiters,
              const std::string& keptDelimiters, const std::string& quotes, const std::string& escapes);

// Replaces every occurrence of `what`, searching again from the beginning after each
// replacement. When `with` contains `what`, the search goes on after the inserted text
// instead; an empty `what` changes nothing.
void replaceAll(std::string& text, const std::string& what, const std::string& with);

std::string lowercase(const std::string& text);
std::string uppercase(const std::string& text);

// Negative, zero or positive, as strcasecmp.
int stringCaseCompare(const std::string& a, const std::string& b);
// Position of the first occurrence of `part` ignoring letter case, or -1.
int stringCaseString(const std::string& text, const std::string& part);

// The last occurrence of `part` that ends at or before position `last` (0: the last
// character; beyond the text: the last character), as a pointer into `text`. The start
// of `text` when there is none, when `part` is empty, or when `last` is negative.
const char* findRightStr(const std::string& text, const std::string& part, int last = 0);
const char* findRightStrCase(const std::string& text, const std::string& part, int last = 0);
const char* findRightStr(std::string&&, const std::string&, int = 0) = delete;
const char* findRightStrCase(std::string&&, const std::string&, int = 0) = delete;

// As "%*.*f" would print `value` in the C locale: `precision` decimals, padded with
// spaces to `width`. Independent of the host's locale.
std::string formatFixed(double value, int width, int precision);

// Prints `value` with about `digitCount` digits, as "%c.df" would with c = 1 plus the
// integer digits of |value| (1 below one) and d = max(digitCount - c, 0). Infinity
// prints an empty text. Independent of the locale; writes at most `size` bytes, the
// terminating zero included.
void sprintFloat(char* buffer, size_t size, float value, int digitCount);

// True for a non-empty path starting with "/".
bool isAbsolutePath(const std::string& path);
// In place: drops "\\?\" prefixes and a drive letter, turns "\" into "/".
void makePlatformPath(std::string& path);
// The path before its last separator; the path itself when it has none or only a leading one.
std::string removeLastComponent(const std::string& path, const std::string& separators);
// The part after the last separator; the path itself when it has none.
std::string getLastComponent(const std::string& path, const std::string& separators);
// The last component ("/" or "\") without its extension: "a/b/c.txt" gives "c".
std::string getFileNameWithoutPathAndExtension(const std::string& path);

// Program names are 8-bit texts cut to a byte count: a cut may split a character, and
// older names are Latin-1. The plain form is UTF-8 without control characters (tab and
// line feed stay), as hosts and property lists take it: a character split at the end goes,
// control characters become spaces, and a name that is still no UTF-8 is read as Latin-1.
std::string plainName(const std::string& name);
// At most `bytes` bytes, cut at a character boundary.
std::string cutName(const std::string& name, size_t bytes);
