#include "cq7filter.h"

#include <cstring>

void cq7filter::init(uint8_t* typeBytes)
{
    first = 1;
    kind = 0;
    db24 = 0;
    if (typeBytes == nullptr || typeBytes[-1] == 0)
        return;
    if (typeBytes[0] > 11)
        typeBytes[0] = 0;
    kind = (uint64_t(typeBytes[0]) + 2) / 2;
    db24 = (typeBytes[0] & 1) == 0;
}

void cq7filter::process16(const float* in, float* out, float* params)
{
    processn(in, out, params, 16);
}

void cq7filter::processn(const float* in, float* out, float*, int n)
{
    if (in != out && n > 0)
        std::memmove(out, in, sizeof(float) * size_t(n));
}

void cq7filter::setScale(float s)
{
    scale = s;
    first = 1;
}
