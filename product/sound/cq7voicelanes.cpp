#include "cq7voicelanes.h"

#include "cq7filterlanes.h"
#include "cq7glb.h"
#include "cq7isa.h"
#include "cq7voice.h"

#include <cmath>
#include <cstdint>

namespace
{
constexpr int kChunk = cq7voice::kChunk;
// A group renders a span in pieces of this many samples into its own buffers, which are then
// added onto the outputs voice after voice: the sums round as one voice after another's do.
constexpr int kPiece = 256;

using Lane = cq7voicelanes::Lane;

// The position moves on after a whole chunk of the span (n samples), not after its last part.
CQ7_INLINE void passChunk(Lane& l, int n)
{
    if (n - l.done >= kChunk)
    {
        l.chunkPosition += float(kChunk);
        l.chunkCounter = int32_t(uint32_t(l.chunkCounter) + uint32_t(kChunk));
    }
}

// Filter k of every voice of the round: those the lanes can take together into filters and
// buffers (their number answered), the rest filtered here.
int prepareRound(Lane* lanes, const int* round, int count, int k, cq7filter** filters, float** buffers)
{
    int taken = 0;
    for (int j = 0; j < count; ++j)
    {
        cq7voice& v = *lanes[round[j]].voice;
        if (v.filtersOff & (1u << k))
            continue;
        float* params = &v.work[k == 0 ? kDstF1Cutoff : kDstF2Cutoff];
        if (v.filter[k].prepare16(v.filterIn[k], params))
        {
            filters[taken] = &v.filter[k];
            buffers[taken] = v.filterIn[k];
            ++taken;
        }
    }
    return taken;
}

// One filter of every voice of the round. The lanes keep the group's filters from round to round.
void filterRound(Lane* lanes, const int* round, int count, int k, cq7filterlanes::Kept& kept)
{
    cq7filter* filters[cq7filterlanes::kLanes];
    float* buffers[cq7filterlanes::kLanes];
    const int taken = prepareRound(lanes, round, count, k, filters, buffers);
    cq7filterlanes::run16(kept, filters, buffers, taken);
}

// What is left of each voice's current chunk, up to `end`, into the piece from `start` on.
void drain(Lane* lanes, int count, int start, int end, float (*piece)[2][kPiece])
{
    for (int j = 0; j < count; ++j)
    {
        Lane& l = lanes[j];
        const int k = kChunk - l.read < end - l.done ? kChunk - l.read : end - l.done;
        if (k <= 0)
            continue;
        const cq7voice& v = *l.voice;
        float* left = piece[j][0] + (l.done - start);
        float* right = piece[j][1] + (l.done - start);
        for (int i = 0; i < k; ++i)
        {
            left[i] = v.outL[l.read + i];
            right[i] = v.outR[l.read + i];
        }
        l.read += k;
        l.done += k;
    }
}

// A round of chunks up to the end of the output to fill: each sounding voice that has
// samples left before `end` renders up to its second filter's output (round: those voices,
// whose number it answers); ended: set where a voice ended.
template <cq7isa kPath>
CQ7_INLINE int renderRound(Lane* lanes, int count, int end, int* round, cq7filterlanes::Kept* kept, bool& ended)
{
    int active = 0;
    for (int j = 0; j < count; ++j)
    {
        Lane& l = lanes[j];
        if (!l.live || l.done >= end)
            continue;
        cq7voice& v = *l.voice;
        if (v.glb != nullptr)
        {
            v.glb->chunkPosition = l.chunkPosition;
            v.glb->chunkCounter = l.chunkCounter;
        }
        const int begun = v.begin16On<kPath>();
        if (!begun)
        {
            l.live = false;
            ended = true;
            continue;
        }
        l.stepped = true;
        l.between = (begun & cq7voice::kBetween) != 0;
        round[active++] = j;
    }
    if (active == 0)
        return 0;
    // Where no voice feeds its first filter into its second, both filters run in one loop, if
    // few enough for it.
    bool parallel = cq7filterlanes::together(kPath, active);
    for (int j = 0; parallel && j < active; ++j)
        parallel = parallel && !lanes[round[j]].voice->serial;
    if (parallel)
    {
        cq7filter* filters[2][cq7filterlanes::kLanes];
        float* buffers[2][cq7filterlanes::kLanes];
        const int taken1 = prepareRound(lanes, round, active, 0, filters[0], buffers[0]);
        const int taken2 = prepareRound(lanes, round, active, 1, filters[1], buffers[1]);
        cq7filterlanes::run16(kept[0], filters[0], buffers[0], taken1, kept[1], filters[1], buffers[1],
                              taken2);
        for (int j = 0; j < active; ++j)
            if (lanes[round[j]].between)
                lanes[round[j]].voice->between16On<kPath>();
        return active;
    }
    filterRound(lanes, round, active, 0, kept[0]);
    for (int j = 0; j < active; ++j)
        if (lanes[round[j]].between)
            lanes[round[j]].voice->between16On<kPath>();
    filterRound(lanes, round, active, 1, kept[1]);
    return active;
}

// The voices of a group whose chunks begin at the same sample: each round renders the same
// samples of every voice, so adding them onto the outputs in the group's order adds each
// sample's voices in order, as voice after voice on its own would.
template <cq7isa kPath>
CQ7_INLINE void processAligned(Lane* lanes, int count, int n, cq7filterlanes::Kept* kept, bool& ended)
{
    // Whether the voices' chunks hold samples not yet given out: at the start, or after a round
    // whose chunks went past the span's end.
    bool pending = lanes[0].read < kChunk;
    for (;;)
    {
        for (int j = 0; pending && j < count; ++j)
        {
            Lane& l = lanes[j];
            const int k = kChunk - l.read < n - l.done ? kChunk - l.read : n - l.done;
            if (k <= 0)
                continue;
            const cq7voice& v = *l.voice;
            float* __restrict left = l.left + l.done;
            float* __restrict right = l.right + l.done;
            for (int i = 0; i < k; ++i)
            {
                left[i] += v.outL[l.read + i];
                right[i] += v.outR[l.read + i];
            }
            l.read += k;
            l.done += k;
        }
        int round[cq7voicelanes::kWideGroup];
        const int active = renderRound<kPath>(lanes, count, n, round, kept, ended);
        if (active == 0)
            break;
        for (int j = 0; j < active; ++j)
        {
            Lane& l = lanes[round[j]];
            passChunk(l, n);
            if (n - l.done >= kChunk)
            {
                l.voice->end16On<kPath>(l.left + l.done, l.right + l.done, true);
                l.read = kChunk;
                l.done += kChunk;
            }
            else
            {
                l.voice->end16On<kPath>(nullptr, nullptr, false);
                l.read = 0;
            }
        }
        // The round's voices stand at the same sample: once their chunks went whole into the
        // outputs and filled them, another round would find nothing to add or render.
        const Lane& first = lanes[round[0]];
        if (first.read == kChunk && first.done >= n)
            break;
        pending = first.read < kChunk;
    }
}

template <cq7isa kPath>
CQ7_INLINE bool processGroupSteps(Lane* lanes, int count, int n, bool aligned, cq7filterlanes::Kept* kept)
{
    bool ended = false;
    if (aligned)
    {
        processAligned<kPath>(lanes, count, n, kept, ended);
        return !ended;
    }
    float piece[cq7voicelanes::kWideGroup][2][kPiece];
    for (int start = 0; start < n; start += kPiece)
    {
        const int end = n - start < kPiece ? n : start + kPiece;
        for (;;)
        {
            drain(lanes, count, start, end, piece);
            int round[cq7voicelanes::kWideGroup];
            const int active = renderRound<kPath>(lanes, count, end, round, kept, ended);
            if (active == 0)
                break;
            for (int j = 0; j < active; ++j)
            {
                Lane& l = lanes[round[j]];
                passChunk(l, n);
                // A chunk the piece takes whole goes straight into it.
                if (end - l.done >= kChunk)
                {
                    float(*into)[kPiece] = piece[round[j]];
                    l.voice->end16On<kPath>(into[0] + (l.done - start), into[1] + (l.done - start), false);
                    l.read = kChunk;
                    l.done += kChunk;
                }
                else
                {
                    l.voice->end16On<kPath>(nullptr, nullptr, false);
                    l.read = 0;
                }
            }
        }
        // Each voice filled its piece from the start up to where it ended, and adds only that,
        // as a voice on its own adds nothing once it has ended.
        for (int j = 0; j < count; ++j)
        {
            const int filled = (lanes[j].done < end ? lanes[j].done : end) - start;
            for (int c = 0; c < 2; ++c)
            {
                float* __restrict to = (c == 0 ? lanes[j].left : lanes[j].right) + start;
                const float* __restrict from = piece[j][c];
                for (int i = 0; i < filled; ++i)
                    to[i] += from[i];
            }
        }
    }
    return !ended;
}

// LFO k's part-wide slot as the voice's last chunk left it: where it only counted its chunks,
// stepped on to there first.
void shareSlot(cq7voice& v, int k)
{
    cq7lfo& l = v.lfo[k];
    if (v.lfoCounted[k] != 0)
    {
        l.advance(v.lfoCounted[k]);
        v.lfoCounted[k] = 0;
    }
    l.share();
}

// The LFOs with a slot whose last write in the span the voice holds: those that counted their
// chunks when the span began, or wrote; span: the voice's spanLfos.
unsigned slotWrites(const cq7voice& v, uint8_t span)
{
    const auto slotted = [&](int k) { return unsigned(uint8_t(v.lfoSlot[k]) < uint8_t(cq7lfo::kSlots)) << k; };
    unsigned writes = slotted(0) | slotted(1) | slotted(2);
    const unsigned lazy = span & 7u;
    if (lazy != 7u)
        writes &= lazy | unsigned(v.lfo[0].wroteSlot) | unsigned(v.lfo[1].wroteSlot) << 1 |
                  unsigned(v.lfo[2].wroteSlot) << 2;
    return writes;
}

unsigned slotWrites(const cq7voice& v)
{
    return slotWrites(v, v.spanLfos);
}

// The voice's spanLfos as its lane leaves them.
uint8_t spanOf(const Lane& l)
{
    return l.stepped ? uint8_t(cq7voice::kSpanStepped | (l.lazyAtStart & 7u)) : 0;
}

// The voice at j as the carry keeps it: null where it was left out.
const cq7voice* member(cq7voice* const* voices, float* const* left, float* const* right, int j)
{
    return left[j] == nullptr || right[j] == nullptr ? nullptr : voices[j];
}

// Where the next chunk of the voice bound last begins: most voices' chunks begin at the same
// sample.
struct ChunkStart
{
    const cq7glb* glb = nullptr;
    uint64_t readPos = 0;
    double next = NAN;
    float position = 0.0f;
    int32_t counter = 0;

    void of(const cq7voice& v) { at(v.glb, v.readPos); }

    CQ7_INLINE void at(const cq7glb* state, uint64_t read)
    {
        if (state == glb && read == readPos)
            return;
        glb = state;
        readPos = read;
        // Without the shared state no chunk reads where it begins.
        if (glb == nullptr)
            return;
        const double at = glb->samplePosition + double(kChunk) - double(readPos);
        if (!(at == next))
        {
            next = at;
            counter = cq7glb::counterAt(at);
        }
        position = float(at);
    }
};

// The voices at [from, to) into lanes, their number answered, the voices left out skipped;
// aligned: whether their chunks begin at the same sample; held: the carry's voices there, or
// null; differ: 0 where those are the voices.
int bind(Lane* lanes, cq7voice* const* voices, float* const* left, float* const* right, int from, int to,
         const cq7voice* const* held, ChunkStart& start, bool& aligned, uintptr_t& differ)
{
    int bound = 0;
    uintptr_t other = 0;
    int reads = 0;
    for (int j = from; j < to; ++j)
    {
        cq7voice& v = *voices[j];
        float* const l = left[j];
        float* const r = right[j];
        const bool out = l == nullptr || r == nullptr;
        if (held != nullptr)
            other |= uintptr_t(held[j]) ^ (out ? uintptr_t(0) : uintptr_t(&v));
        if (out)
            continue;
        const int read = v.readPos < uint64_t(kChunk) ? int(v.readPos) : kChunk;
        const uint8_t lazy = v.lazyLfos;
        if ((lazy & 7u) != 7u)
            for (int k = 0; k < 3; ++k)
                if (!(lazy & (1u << k)))
                    v.lfo[k].wroteSlot = 0;
        start.of(v);
        lanes[bound] = {&v, l, r, j, 0, read, start.position, start.counter, true, false, lazy, false};
        reads |= read ^ lanes[0].read;
        ++bound;
    }
    aligned = reads == 0;
    differ = other;
    return bound;
}

// The read positions of count lanes back into their voices.
void giveBack(const Lane* lanes, int count)
{
    for (int j = 0; j < count; ++j)
        lanes[j].voice->readPos = uint64_t(lanes[j].read);
}

// The LFOs that counted kCountedAtMost chunks stepped on (one test for all three: a count
// reaches it where their bits together do), the slots left to the groups.
CQ7_INLINE void settleCounted(cq7voice& v)
{
    static_assert((cq7voice::kCountedAtMost & (cq7voice::kCountedAtMost - 1)) == 0);
    if ((v.lfoCounted[0] | v.lfoCounted[1] | v.lfoCounted[2]) >= cq7voice::kCountedAtMost)
        v.settleLfos(true);
}

// The lanes of a carried group as its last span left them, for the next span of the same
// voices, all of the engine state glb: what a span starts with set afresh, the read positions
// where the lanes hold them.
void rebind(Lane* lanes, int size, float* const* left, float* const* right, int first, const cq7glb* glb,
            ChunkStart& start, bool& aligned)
{
    // A copy of its own, which the stores to the lanes cannot make the compiler read back.
    ChunkStart at = start;
    const int read0 = lanes[0].read;
    int reads = 0;
    for (int i = 0; i < size; ++i)
    {
        Lane& l = lanes[i];
        cq7voice& v = *l.voice;
        const uint8_t lazy = v.lazyLfos;
        if ((lazy & 7u) != 7u)
            for (int k = 0; k < 3; ++k)
                if (!(lazy & (1u << k)))
                    v.lfo[k].wroteSlot = 0;
        const int read = l.read;
        at.at(glb, uint64_t(read));
        l.left = left[first + i];
        l.right = right[first + i];
        l.done = 0;
        l.chunkPosition = at.position;
        l.chunkCounter = at.counter;
        l.live = true;
        l.stepped = false;
        l.lazyAtStart = lazy;
        l.between = false;
        reads |= read ^ read0;
    }
    start = at;
    aligned = reads == 0;
}

// aligned: every voice's chunk begins at the same sample. Answers whether every voice sounded
// to the end of the span.
template <cq7isa kPath>
bool processGroup(Lane* lanes, int count, int n, bool aligned, cq7filterlanes::Kept* kept);
template <>
bool processGroup<kIsaBaseline>(Lane* lanes, int count, int n, bool aligned, cq7filterlanes::Kept* kept)
{
    return processGroupSteps<kIsaBaseline>(lanes, count, n, aligned, kept);
}
CQ7_AVX2_BEGIN
template <>
bool processGroup<kIsaAvx2>(Lane* lanes, int count, int n, bool aligned, cq7filterlanes::Kept* kept)
{
    return processGroupSteps<kIsaAvx2>(lanes, count, n, aligned, kept);
}
CQ7_AVX2_END
CQ7_AVX512_BEGIN
template <>
bool processGroup<kIsaAvx512>(Lane* lanes, int count, int n, bool aligned, cq7filterlanes::Kept* kept)
{
    return processGroupSteps<kIsaAvx512>(lanes, count, n, aligned, kept);
}
CQ7_AVX512_END
} // namespace

void cq7voicelanes::Carry::release(int from)
{
    if (held && from < groups)
        giveBackReads();
    for (int g = from; g < groups; ++g)
    {
        for (cq7filterlanes::Kept& k : kept[g])
            k.release();
        ready[g] = 0;
    }
    groups = from < groups ? from : groups;
}

void cq7voicelanes::Carry::giveBackReads()
{
    if (!held)
        return;
    for (int g = 0, first = 0; g < groups; first += size[g++])
        giveBack(lane + first, ready[g]);
    held = false;
}

bool cq7voicelanes::process(cq7voice* const* voices, float* const* left, float* const* right, int count,
                            int n, Carry* carry, bool sameVoices)
{
    if (n <= 0)
        return true;
    bool sounding = true;
    // While the voices are the carry's last span's and its groups kept them all sounding, the
    // groups take their lanes as they are, one after another; the first that cannot ends that.
    bool taking = sameVoices && carry != nullptr && carry->groups > 0;
    bool tookAll = taking;
    // The voices are bound afresh from their own read positions.
    if (!taking && carry != nullptr)
        carry->giveBackReads();
    // Whether every group so far is the one the carried lanes hold at its place.
    bool same = carry != nullptr;
    int group = 0;
    // Of each part-wide LFO slot, the voice that wrote it last in the span and which of its
    // LFOs: the slot ends as voice after voice would have left it. The chunks write the slots
    // as they go; an LFO that only counts its chunks writes after the span, and only the last
    // writer steps on to its phase (the others keep counting).
    struct Writer
    {
        cq7voice* voice;
        const cq7glb* glb;
        int lfo;
    };
    Writer writer[cq7lfo::kSlots] = {};
    enum : uint8_t
    {
        kNoGlb,
        kOneGlb,
        kManyGlbs
    } writerGlbs = kNoGlb;
    const cq7glb* writerGlb = nullptr;
    // While every writer is of the first voice's engine state (one engine's voices, the usual),
    // the last writer of each slot is found after the span, from the last voice back.
    bool deferring = true;
    const cq7glb* const deferredGlb = count > 0 ? voices[0]->glb : nullptr;
    // Two groups side by side only where the lanes take sixteen at once (sixteen AVX-512 lanes,
    // or two sets of eight AVX2 lanes in one loop), and only where at most one of them draws
    // random values, whose order across the voices would change.
    const bool wide = cq7isaPath() != kIsaBaseline;
    Lane spanLanes[kWideGroup];
    ChunkStart start;
    bool aligned = true;
    uintptr_t differ = 0;
    for (int first = 0; first < count;)
    {
        if (taking)
        {
            const int size = group < carry->groups ? carry->size[group] : 0;
            const int voicesIn = count - first < size ? count - first : size;
            Lane* const lanes = carry->lane + first;
            if (size > 0 && carry->ready[group] == voicesIn)
            {
                rebind(lanes, voicesIn, left, right, first, deferredGlb, start, aligned);
                cq7filterlanes::Kept* const kept = carry->kept[group];
                bool live = true;
                cq7onPath([&](auto chosen)
                          { live = processGroup<decltype(chosen)::value>(lanes, voicesIn, n, aligned, kept); });
                sounding = sounding && live;
                // A voice ended: the group binds afresh, from the read positions given back now.
                if (!live)
                {
                    giveBack(lanes, voicesIn);
                    carry->ready[group] = 0;
                }
                // Each chunk begun adds one to a count at most: checked every few spans, the
                // counts stay below twice the most they settle at.
                int& unchecked = carry->unchecked[group];
                unchecked += n / kChunk + 2;
                if (unchecked >= int(cq7voice::kCountedAtMost) / 2)
                {
                    unchecked = 0;
                    for (int j = 0; j < voicesIn; ++j)
                        settleCounted(*lanes[j].voice);
                }
                first += size;
                ++group;
                continue;
            }
            // From here on the voices bind afresh, from where the lanes hold them; those already
            // rendered leave their span's LFOs where the writers are looked for.
            taking = false;
            tookAll = false;
            carry->giveBackReads();
            for (int j = 0; j < first; ++j)
                carry->lane[j].voice->spanLfos = spanOf(carry->lane[j]);
        }
        int size = kGroup;
        int inGroup = 0;
        // While the voices stay as the lanes hold them, so does the way they pair: whether a
        // voice may draw random values changes only with its sound or its notes, and those give
        // the lanes back first. Binding them tells whether they stay.
        bool paired = false;
        Lane* lanes = spanLanes;
        if (carry != nullptr && same && group < carry->groups)
        {
            const int held = carry->size[group];
            const int end = count - first < held ? count : first + held;
            if (end <= Carry::kCarried)
            {
                lanes = carry->lane + first;
                inGroup = bind(lanes, voices, left, right, first, end, carry->member, start, aligned, differ);
                paired = differ == 0;
            }
            if (paired)
                size = held;
        }
        if (!paired && wide && count - first > kGroup)
        {
            const auto draws = [&](int from, int to)
            {
                for (int j = from; j < to && j < count; ++j)
                    if (voices[j]->mayDrawRandom())
                        return true;
                return false;
            };
            if (!(draws(first, first + kGroup) && draws(first + kGroup, first + kWideGroup)))
                size = kWideGroup;
        }
        const int last = count - first < size ? count : first + size;
        const bool carried = carry != nullptr && last <= Carry::kCarried;
        if (!paired)
        {
            lanes = carried ? carry->lane + first : spanLanes;
            inGroup = bind(lanes, voices, left, right, first, last, carried ? carry->member : nullptr, start,
                           aligned, differ);
        }
        cq7filterlanes::Kept spanKept[2];
        cq7filterlanes::Kept* kept = spanKept;
        if (carried)
        {
            // A paired group has just been found the same.
            if (same && !paired)
            {
                same = group < carry->groups && carry->size[group] == size && differ == 0;
                // A filter may move to another group only once no group holds it any more.
                if (!same)
                    carry->release(group);
            }
            if (!same)
            {
                carry->size[group] = uint8_t(size);
                for (int j = first; j < last; ++j)
                    carry->member[j] = member(voices, left, right, j);
                carry->groups = group + 1;
            }
            kept = carry->kept[group];
        }
        if (inGroup > 0)
            cq7onPath([&](auto chosen)
                      { processGroup<decltype(chosen)::value>(lanes, inGroup, n, aligned, kept); });
        // Whether the next span may take the group's lanes as they are.
        bool keeps = carried && inGroup == last - first;
        for (int j = 0; j < inGroup; ++j)
        {
            cq7voice& v = *lanes[j].voice;
            v.readPos = uint64_t(lanes[j].read);
            sounding &= lanes[j].live;
            keeps = keeps && lanes[j].live && v.glb == deferredGlb;
            v.spanLfos = spanOf(lanes[j]);
            if (!lanes[j].stepped)
                continue;
            settleCounted(v);
            if (deferring)
            {
                if (v.glb == deferredGlb)
                    continue;
                if (slotWrites(v) == 0)
                    continue;
                // A writer of another engine's state: the writes deferred so far, in voice order.
                deferring = false;
                for (int i = 0; i < lanes[j].at; ++i)
                {
                    cq7voice& d = *voices[i];
                    if (member(voices, left, right, i) == nullptr || !(d.spanLfos & cq7voice::kSpanStepped))
                        continue;
                    const unsigned writes = slotWrites(d);
                    if (writes == 0)
                        continue;
                    writerGlbs = kOneGlb;
                    writerGlb = d.glb;
                    for (int k = 0; k < 3; ++k)
                        if (writes & (1u << k))
                            writer[d.lfoSlot[k]] = {&d, d.glb, k};
                }
            }
            const unsigned writes = slotWrites(v);
            if (writes == 0)
                continue;
            // While every writer so far shares one engine's state, none needs to go in first.
            if (writerGlbs == kOneGlb && v.glb != writerGlb)
                writerGlbs = kManyGlbs;
            if (writerGlbs == kNoGlb)
            {
                writerGlbs = kOneGlb;
                writerGlb = v.glb;
            }
            if (writerGlbs == kOneGlb)
            {
                for (int k = 0; k < 3; ++k)
                    if (writes & (1u << k))
                        writer[v.lfoSlot[k]] = {&v, v.glb, k};
                continue;
            }
            for (int k = 0; k < 3; ++k)
            {
                if (!(writes & (1u << k)))
                    continue;
                // Slots of another engine's shared state are not this one's: the earlier
                // writer's goes in first.
                Writer& w = writer[v.lfoSlot[k]];
                if (w.voice != nullptr && w.glb != v.glb)
                    shareSlot(*w.voice, w.lfo);
                w = {&v, v.glb, k};
            }
        }
        if (carried)
        {
            carry->ready[group] = keeps ? uint8_t(inGroup) : 0;
            carry->unchecked[group] = 0;
        }
        else if (carry != nullptr && group < Carry::kGroups)
            carry->ready[group] = 0;
        first += size;
        ++group;
    }
    // Fewer groups than the lanes hold: the rest give their voices' states back.
    if (carry != nullptr && same)
        carry->release(group);
    // The voices' read positions stay in the lanes until they are bound afresh.
    if (tookAll)
        carry->held = true;
    if (deferring)
    {
        unsigned found = 0;
        constexpr unsigned kAllSlots = (1u << cq7lfo::kSlots) - 1;
        for (int j = count - 1; j >= 0 && found != kAllSlots; --j)
        {
            cq7voice& v = *voices[j];
            uint8_t span = 0;
            if (tookAll)
                span = spanOf(carry->lane[j]);
            else if (member(voices, left, right, j) != nullptr)
                span = v.spanLfos;
            if (!(span & cq7voice::kSpanStepped))
                continue;
            const unsigned writes = slotWrites(v, span);
            // Of one voice's LFOs, the last with a slot writes it last.
            for (int k = 2; k >= 0; --k)
            {
                if (!(writes & (1u << k)))
                    continue;
                const unsigned slot = 1u << v.lfoSlot[k];
                if (found & slot)
                    continue;
                found |= slot;
                writer[v.lfoSlot[k]] = {&v, v.glb, k};
            }
        }
    }
    for (const Writer& w : writer)
        if (w.voice != nullptr)
            shareSlot(*w.voice, w.lfo);
    return sounding;
}
