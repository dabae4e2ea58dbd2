#include "pluginpaths.h"

#include <cstring>

const char* strnrchr(const char* text, char c, int32_t n)
{
    if (!text || n < 1)
        return nullptr;
    for (const char* at = text + std::strlen(text); at-- != text;)
        if (*at == c && --n == 0)
            return at;
    return nullptr;
}

int32_t WinNDirectoryStepsDown(std::string& path, int32_t n)
{
    if (n < 0)
        return 0;
    if (const char* cut = strnrchr(path.c_str(), '\\', n + 1))
        path.resize(static_cast<size_t>(cut - path.c_str()) + 1);
    return 0;
}
