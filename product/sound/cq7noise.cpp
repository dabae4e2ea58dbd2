/*
 * Draws one shift-register bit per sample as plus or minus one and filters it in chunks of
 * sixteen, carrying register and filter state over so that successive calls continue one stream.
 */
#include "cq7noise.h"

std::atomic<uint32_t> cq7noise::m_nreg{1};

void cq7noise::resetRegister(uint32_t value)
{
    m_nreg.store(value, std::memory_order_relaxed);
}

void cq7noise::process16(float* out, float colour)
{
    // NaN gives the darkest colour.
    const float c = colour > 0.0f ? (colour < 1.0f ? colour : 1.0f) : 0.0f;
    uint32_t r = reg ? *reg : m_nreg.load(std::memory_order_relaxed);
    float y = state;
    if (c > 0.5f)
    {
        const float a = 2.0f * c - 1.0f;
        const float step[2] = {-1.0f, 1.0f};
        const float weighted[2] = {-a, a};
        for (int k = 0; k < 16; ++k)
        {
            const uint32_t bit = r >> 31;
            // A set top bit turns the mask to all ones; a zero register would stay zero for good.
            r = (r << 1) ^ (0xAFu & (0u - bit));
            out[k] = step[bit] - y;
            y = weighted[bit];
        }
    }
    else
    {
        // Colour 0 gives k2 = 0.0025 and keep = 0.9975; colour 0.5 gives 1.050625 and -0.050625.
        const float g = 1.95f * c + 0.05f;
        const float k2 = g * g;
        const float keep = 1.0f - k2;
        const float step[2] = {-k2, k2};
        for (int k = 0; k < 16; ++k)
        {
            const uint32_t bit = r >> 31;
            r = (r << 1) ^ (0xAFu & (0u - bit));
            y = y * keep + step[bit];
            out[k] = y;
        }
    }
    if (reg)
        *reg = r;
    else
        m_nreg.store(r, std::memory_order_relaxed);
    state = y;
}
