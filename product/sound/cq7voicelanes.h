#pragma once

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

    // n samples of voices[0..count) added onto left[i] and right[i], as
    // voices[i]->process(left[i], right[i], n, 1) adds them one voice after another.
    static void process(cq7voice* const* voices, float* const* left, float* const* right, int count, int n);
};
