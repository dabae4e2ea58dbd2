#include "cq7voicelanes.h"

#include "cq7filterlanes.h"
#include "cq7glb.h"
#include "cq7voice.h"

#include <cmath>

namespace
{
constexpr int kChunk = cq7voice::kChunk;

// Where a voice is in the span, as cq7voice::process keeps it in its locals and the shared
// chunk position.
struct Lane
{
    cq7voice* voice;
    float* left;
    float* right;
    int done;
    bool live;
    float chunkPosition;
    int32_t chunkCounter;
};

// to += from over n samples; the part's outputs never overlap a voice's own.
void add(float* __restrict to, const float* __restrict from, int n)
{
    for (int i = 0; i < n; ++i)
        to[i] += from[i];
}

void emit(Lane& l, int from, int n)
{
    const cq7voice& v = *l.voice;
    add(l.left + l.done, v.outL + from, n);
    add(l.right + l.done, v.outR + from, n);
    l.done += n;
}

// One filter of every voice of the round: those the lanes can take together, the rest here.
void filterRound(Lane* lanes, const int* round, int count, int k)
{
    cq7filter* filters[cq7filterlanes::kLanes];
    float* buffers[cq7filterlanes::kLanes];
    int taken = 0;
    for (int j = 0; j < count; ++j)
    {
        cq7voice& v = *lanes[round[j]].voice;
        float* params = &v.work[k == 0 ? kDstF1Cutoff : kDstF2Cutoff];
        if (v.filter[k].prepare16(v.filterIn[k], params))
        {
            filters[taken] = &v.filter[k];
            buffers[taken] = v.filterIn[k];
            ++taken;
        }
    }
    cq7filterlanes::run16(filters, buffers, taken);
}

void processGroup(Lane* lanes, int count, int n)
{
    for (;;)
    {
        // The voices that render a chunk in this round.
        int round[cq7voicelanes::kGroup];
        int active = 0;
        for (int j = 0; j < count; ++j)
        {
            Lane& l = lanes[j];
            if (!l.live || l.done >= n)
                continue;
            cq7voice& v = *l.voice;
            if (v.glb != nullptr)
            {
                v.glb->chunkPosition = l.chunkPosition;
                v.glb->chunkCounter = l.chunkCounter;
            }
            if (!v.begin16())
            {
                l.live = false;
                continue;
            }
            round[active++] = j;
        }
        if (active == 0)
            return;
        filterRound(lanes, round, active, 0);
        for (int j = 0; j < active; ++j)
            lanes[round[j]].voice->between16();
        filterRound(lanes, round, active, 1);
        for (int j = 0; j < active; ++j)
        {
            Lane& l = lanes[round[j]];
            cq7voice& v = *l.voice;
            v.end16();
            if (n - l.done >= kChunk)
            {
                emit(l, 0, kChunk);
                l.chunkPosition += float(kChunk);
                l.chunkCounter = int32_t(uint32_t(l.chunkCounter) + uint32_t(kChunk));
            }
            else
            {
                const int rest = n - l.done;
                emit(l, 0, rest);
                v.readPos = uint64_t(rest);
            }
        }
    }
}
} // namespace

void cq7voicelanes::process(cq7voice* const* voices, float* const* left, float* const* right, int count, int n)
{
    if (n <= 0)
        return;
    for (int j = 0; j < count; ++j)
        for (cq7lfo& l : voices[j]->lfo)
            l.wroteSlot = 0;
    for (int first = 0; first < count; first += kGroup)
    {
        Lane lanes[kGroup];
        int inGroup = 0;
        for (int j = first; j < count && j < first + kGroup; ++j)
        {
            cq7voice& v = *voices[j];
            Lane& l = lanes[inGroup];
            l = {&v, left[j], right[j], 0, true, 0.0f, 0};
            if (left[j] == nullptr || right[j] == nullptr)
                continue;
            ++inGroup;
            if (v.glb != nullptr)
            {
                const double next = v.glb->samplePosition + double(kChunk) - double(v.readPos);
                l.chunkPosition = float(next);
                l.chunkCounter = std::isfinite(next) ? int32_t(uint32_t(int64_t(std::fmod(next, 0x1p32)))) : 0;
            }
            // What is left of the chunk the last span ended in.
            if (v.readPos < uint64_t(kChunk))
            {
                const int left16 = kChunk - int(v.readPos);
                const int m = n < left16 ? n : left16;
                emit(l, int(v.readPos), m);
                v.readPos += uint64_t(m);
            }
        }
        if (inGroup > 0)
            processGroup(lanes, inGroup, n);
    }
    // The LFOs' part-wide slots as voice after voice leaves them: the last voice of a part to
    // write wins. The phase is still the one each wrote last.
    for (int j = 0; j < count; ++j)
        for (cq7lfo& l : voices[j]->lfo)
            if (l.wroteSlot)
                l.share();
}
