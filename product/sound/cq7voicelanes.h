#pragma once

#include "cq7filterlanes.h"

#include <cstdint>

class cq7voice;

// Voices rendered in groups, chunk by chunk, so that the filters of a group run side by side
// in vector lanes (cq7filterlanes). Each voice's output is what cq7voice::process renders on
// its own, to the bit, added in the same order of voices, and the LFOs' part-wide slots end
// each span as they would; only the random registers (the noise, the random and
// sample-and-hold LFOs) are drawn in another order of voices and chunks, the same for every
// instruction set: groups of eight, or two side by side where the lanes take sixteen and no
// more than one of the two draws. Everything runs on the path cq7isaPath names.
struct cq7voicelanes
{
    static constexpr int kGroup = 8;
    static constexpr int kWideGroup = 16;

    // Where a voice is in the span, as cq7voice::process keeps it in its locals and the shared
    // chunk position.
    struct Lane
    {
        cq7voice* voice;
        float* left;
        float* right;
        // The voice's place in the span's voices.
        int at;
        // Samples of the span given out, and of the voice's current chunk.
        int done;
        int read;
        float chunkPosition;
        int32_t chunkCounter;
        bool live;
        // Whether a chunk began in the span, and which LFOs only counted their chunks when it
        // began: those write their slots once a chunk begins, the others as each chunk says.
        bool stepped;
        uint8_t lazyAtStart;
        // Whether the voice's chunk has work between its filters.
        bool between;
    };

    // The groups' filter lanes carried from span to span (and block to block), so that the
    // filters' states stay in the lanes while the groups stay the same: a group that changes
    // gives back its states and those of every group after it before any is bound again.
    // Whoever touches the voices between spans (notes, sound changes, a voice on its own)
    // calls release first. Groups beyond the first kCarried voices keep their lanes for the
    // span alone.
    struct Carry
    {
        static constexpr int kCarried = 272;
        static constexpr int kGroups = kCarried / kGroup;

        Carry() = default;
        Carry(const Carry&) = delete;
        Carry& operator=(const Carry&) = delete;
        // The states of the groups from `from` on back into the filters, and their voices'
        // read positions where the lanes hold them; the next span binds them afresh.
        void release(int from = 0);
        // The voices' read positions the lanes hold, back into the voices.
        void giveBackReads();

        // The group at each kGroup-th voice of the last span, its size, and its voices (null
        // where one was left out).
        cq7filterlanes::Kept kept[kGroups][2];
        const cq7voice* member[kCarried] = {};
        uint8_t size[kGroups] = {};
        int groups = 0;
        // Each carried group's lanes as its last span left them, at its voices' places, and
        // how many the next span may take as they are (0 for none): all of the group's voices,
        // bound, sounding, and of the first voice's engine state. Such a span sets afresh only
        // what a span starts with; the read positions stay in the lanes (held) until the voices
        // are bound afresh or given back.
        Lane lane[kCarried] = {};
        uint8_t ready[kGroups] = {};
        bool held = false;
        // Chunks the group's LFO counts may have grown by since they were last checked.
        int unchecked[kGroups] = {};
    };

    // n samples of voices[0..count) added onto left[i] and right[i], as
    // voices[i]->process(left[i], right[i], n, 1) adds them one voice after another; carry:
    // the lanes kept from the span before, or null to keep them for this span alone; sameVoices:
    // the voices are the carry's last span's, in its order, none left out that was not then
    // (the outputs alone may have moved).
    // Answers false where a voice ended in the span.
    static bool process(cq7voice* const* voices, float* const* left, float* const* right, int count, int n,
                        Carry* carry = nullptr, bool sameVoices = false);
};
