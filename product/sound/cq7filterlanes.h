#pragma once

class cq7filter;

// The state-variable loops of several voices' filters side by side in vector lanes, one filter
// per lane. Each lane computes exactly what cq7filter::process16 computes for its filter (the
// lanes interleave independent recursions and contract no products), so the output is the
// scalar loop's to the bit. The widest path the processor has (AVX2, else the SSE2 every
// x86-64 has) is chosen once, when the library loads.
struct cq7filterlanes
{
    static constexpr int kLanes = 8;

    // filters[i]: a filter whose prepare16 left the chunk to the lanes; buffers[i]: its 16
    // samples, filtered in place. count: 1..kLanes.
    static void run16(cq7filter* const* filters, float* const* buffers, int count);
    // The baseline path whatever the processor has, for tests.
    static void run16Baseline(cq7filter* const* filters, float* const* buffers, int count);
    // "avx2" or "sse2".
    static const char* path();
};
