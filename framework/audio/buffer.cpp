/*
 * Owns the sample array, emptying its fields before allocating so a throwing new leaves no
 * dangling pointer.
 */
#include "buffer.h"

#include <algorithm>

Buffer::~Buffer()
{
    delete[] data;
}

void Buffer::setSize(uint64_t n)
{
    if (n == size)
        return;
    delete[] data;
    data = nullptr;
    size = 0;
    if (n > 0)
    {
        data = new float[n];
        size = n;
        clear();
    }
}

void Buffer::clear()
{
    if (data)
        std::fill(data, data + size, 0.0f);
}
