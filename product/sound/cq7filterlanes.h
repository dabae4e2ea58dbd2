#pragma once

class cq7filter;

// The state-variable loops of several voices' filters side by side in vector lanes, one filter
// per lane. Each lane computes exactly what cq7filter::process16 computes for its filter (the
// lanes interleave independent recursions and contract no products), so the output is the
// scalar loop's to the bit. The widest path the processor has (AVX-512 with sixteen lanes a
// loop, AVX2 with eight, else the SSE2 every x86-64 has with four) is chosen once, when the
// library loads.
struct cq7filterlanes
{
    static constexpr int kLanes = 16;

    // filters[i]: a filter whose prepare16 left the chunk to the lanes; buffers[i]: its 16
    // samples, filtered in place. count: 1..kLanes.
    static void run16(cq7filter* const* filters, float* const* buffers, int count);
    // The baseline path whatever the processor has, for tests.
    static void run16Baseline(cq7filter* const* filters, float* const* buffers, int count);
    // The path of an instruction set by its name ("avx512", "avx2", else the baseline), for
    // tests on a processor that has it (supports).
    static void run16With(const char* instructions, cq7filter* const* filters, float* const* buffers, int count);
    static bool supports(const char* instructions);
    // "avx512", "avx2" or "sse2".
    static const char* path();
    // The lanes the chosen path's loop takes at once: 16, 8 or 4.
    static int lanesPerLoop();
};
