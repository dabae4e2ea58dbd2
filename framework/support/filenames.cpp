#include "filenames.h"

#include <charconv>
#include <cstdint>
#include <filesystem>

std::string splitPathAndExtension(const std::string& path, std::string& extension)
{
    extension.clear();
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot + 1 == path.size())
        return path;
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos ? dot == 0 : dot < slash)
        return path;
    extension = path.substr(dot + 1);
    return path.substr(0, dot);
}

std::string createValidFileName(const std::string& name)
{
    std::string valid = name;
    // Every reserved text is one character, so each is swapped in place.
    for (char& c : valid)
    {
        for (const char* const* reserved = kReservedChars; *reserved != nullptr; ++reserved)
        {
            if (c == (*reserved)[0])
                c = '_';
        }
    }
    valid.erase(0, valid.find_first_not_of('.'));
    const size_t lastNotDot = valid.find_last_not_of('.');
    valid.erase(lastNotDot == std::string::npos ? 0 : lastNotDot + 1);
    const size_t lastNotSpace = valid.find_last_not_of(' ');
    valid.erase(lastNotSpace == std::string::npos ? 0 : lastNotSpace + 1);
    return valid;
}

std::string numberedFileName(const std::string& name, unsigned number)
{
    std::string extension;
    const std::string base = splitPathAndExtension(name, extension);
    char digits[16];
    const auto printed = std::to_chars(digits, digits + sizeof digits, number);
    std::string numbered = base + " " + std::string(digits, printed.ptr);
    if (!extension.empty())
        numbered += "." + extension;
    return numbered;
}

bool isValidUtf8(const std::string& text)
{
    size_t i = 0;
    while (i < text.size())
    {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t length = 0;
        uint32_t code = 0;
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        if (lead >= 0xC2 && lead <= 0xDF)
            length = 2, code = lead & 0x1F;
        else if (lead >= 0xE0 && lead <= 0xEF)
            length = 3, code = lead & 0x0F;
        else if (lead >= 0xF0 && lead <= 0xF4)
            length = 4, code = lead & 0x07;
        else
            return false;
        if (i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k)
        {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF.
        if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

bool isValidFileName(const std::string& name)
{
    return !name.empty() && name.size() <= 255 && name != "." && name != ".." &&
           name.find_first_of(std::string("/\0", 2)) == std::string::npos && isValidUtf8(name);
}

std::string normalizeAbsolutePath(const std::string& path)
{
    if (path.empty() || path[0] != '/')
        return {};
    std::string normal = std::filesystem::path(path).lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return normal;
}

std::string joinPath(const std::string& folder, const std::string& name)
{
    if (!folder.empty() && folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

bool isSameOrInside(const std::string& path, const std::string& folder)
{
    if (folder == "/")
        return !path.empty() && path[0] == '/';
    return path.compare(0, folder.size(), folder) == 0 &&
           (path.size() == folder.size() || path[folder.size()] == '/');
}

std::string percentEncodePath(const std::string& path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : path)
    {
        const auto u = static_cast<unsigned char>(c);
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                           u == '-' || u == '.' || u == '_' || u == '~' || u == '/';
        if (plain)
            encoded += c;
        else
        {
            encoded += '%';
            encoded += hex[u >> 4];
            encoded += hex[u & 15];
        }
    }
    return encoded;
}
