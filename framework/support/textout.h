#pragma once

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdio>

// Appends formatted pieces to a caller's buffer, cutting at its end and keeping it ended.
// Only integer conversions are used by its callers, so the texts do not follow the host's locale.
class TextOut
{
public:
    TextOut(char* buffer, size_t size) : buffer(size != 0 ? buffer : nullptr), size(size)
    {
        if (this->buffer != nullptr)
            this->buffer[0] = 0;
    }

    __attribute__((format(printf, 2, 3))) void add(const char* format, ...)
    {
        if (buffer == nullptr || length + 1 >= size)
            return;
        va_list args;
        va_start(args, format);
        const int written = std::vsnprintf(buffer + length, size - length, format, args);
        va_end(args);
        if (written > 0)
            length = std::min(length + size_t(written), size - 1);
    }

private:
    char* buffer;
    size_t size;
    size_t length = 0;
};
