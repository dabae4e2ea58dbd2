#pragma once

#include "cq7isa.h"

#include <cstddef>

class cq7filter;

// The state-variable loops of several voices' filters side by side in vector lanes, one filter
// per lane. Each lane computes exactly what cq7filter::process16 computes for its filter (the
// lanes interleave independent recursions and contract no products), so the output is the
// scalar loop's to the bit. The loop takes the lanes of the path cq7isaPath names: sixteen
// with AVX-512, eight with AVX2 (two sets of them side by side), four with the SSE2 every x86-64 has.
struct cq7filterlanes
{
    static constexpr int kLanes = 16;
    // The most filters of each of two kept sets that run16 runs in one loop.
    static constexpr int kTogether = 8;

    // filters[i]: a filter whose prepare16 left the chunk to the lanes; buffers[i]: its 16
    // samples, filtered in place. count: 1..kLanes.
    static void run16(cq7filter* const* filters, float* const* buffers, int count);
    // The lanes of a set of filters kept over the chunks of a span: the filters' states stay
    // in them from chunk to chunk (a chunk of other filters, or release, gives them back),
    // and the coefficients are taken again only where a filter made new ones. Nothing else
    // may run those filters meanwhile.
    class Kept
    {
    public:
        Kept() = default;
        Kept(const Kept&) = delete;
        Kept& operator=(const Kept&) = delete;
        ~Kept() { release(); }
        // The states back into the filters.
        void release();

    private:
        friend struct cq7filterlanes;
        // Which loop's set the storage holds: eight lanes, two sets of eight side by side
        // (AVX2), or sixteen (AVX-512).
        enum Holds
        {
            kNone,
            kEight,
            kEightPair,
            kSixteen
        };
        Holds holds = kNone;
        bool bound = false;
        alignas(64) unsigned char storage[6144];
    };
    // run16 over filters kept from the chunk before where they are the same.
    static void run16(Kept& kept, cq7filter* const* filters, float* const* buffers, int count);
    // run16 of two kept sets whose chunks do not depend on each other (a voice's two filters
    // in parallel), in one loop where each takes one set of eight lanes, or with AVX-512 one
    // of sixteen: each set's recursions fill the other's waits.
    static void run16(Kept& first, cq7filter* const* filters1, float* const* buffers1, int count1,
                      Kept& second, cq7filter* const* filters2, float* const* buffers2, int count2);
    // Whether that run16 takes two sets of `count` filters each in one loop on the path.
    static constexpr bool together(cq7isa path, int count)
    {
        return count <= (path == kIsaAvx512 ? kLanes : kTogether);
    }

private:
    // The kept storage bound to the filters (anew, or its coefficients refreshed) and their
    // chunk taken into its lanes, when the path holds sets of eight for that many filters:
    // those sets into `sets` (one or two), their number answered. Else 0, and nothing done.
    static int takeEights(Kept& kept, cq7filter* const* filters, float* const* buffers, int count,
                          void** sets);
    // The kept storage as a sixteen-lane AVX-512 set bound to the filters, their chunk taken
    // into its lanes; the set answered.
    static void* takeSixteen(Kept& kept, cq7filter* const* filters, float* const* buffers, int count);
};
