#include "cq7voice.h"

#include "cq7glb.h"
#include "cq7isa.h"
#include "cq7tables.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <x86intrin.h>

namespace
{
constexpr int Gfmslow[7] = {1, 3, 5, 6, 7, 8, 9};

// First rows of each oscillator's block (Active) and envelope's block (Mode).
constexpr int kOscRow[3] = {kRowOsc1Active, kRowOsc2Active, kRowOsc3Active};
constexpr int kEnvRow[4] = {kRowFEMode, kRowAEMode, kRowE3Mode, kRowE4Mode};
constexpr int kLfoRow[3] = {kRowLFO1Shape, kRowLFO2Shape, kRowLFO3Shape};

// An oscillator's destinations (pitch, FM, wave) and an envelope's (attack, decay, sustain,
// release) repeat at these strides.
constexpr int kOscDestinations = kDstO2Pitch - kDstO1Pitch;
constexpr int kEnvDestinations = kDstAEAttack - kDstFEAttack;

// Written so that NaN gives the lower bound.
float clampf(float x, float lo, float hi)
{
    return x > lo ? (x < hi ? x : hi) : lo;
}

float finite(float x)
{
    return std::isfinite(x) ? x : 0.0f;
}

float sq(float x)
{
    return x * x;
}

const uint8_t kNoMessage[4] = {0, 0, 0, 0};

// A chunk in vectors of the path's width.
typedef float Floats4 __attribute__((vector_size(16), aligned(4), may_alias));
typedef float Floats8 __attribute__((vector_size(32), aligned(4), may_alias));
template <cq7isa kPath> struct Floats
{
    typedef Floats8 V;
};
template <> struct Floats<kIsaBaseline>
{
    typedef Floats4 V;
};
// A filter's input: the sources of `added` (bits of in) summed in order from +0, each times its
// gain; +0 where a source has a gain (`gained`) but adds nothing, the floor where none has.
template <cq7isa kPath>
CQ7_INLINE void mixInto(float* __restrict sum, const float* const* in, const float* g, unsigned gained,
                        unsigned added, const float* floor)
{
    typedef typename Floats<kPath>::V V;
    constexpr int kWidth = int(sizeof(V) / sizeof(float));
    constexpr int kParts = cq7voice::kChunk / kWidth;
    if (added == 0)
    {
        if (gained == 0)
            std::memcpy(sum, floor, sizeof(float) * cq7voice::kChunk);
        else
            std::memset(sum, 0, sizeof(float) * cq7voice::kChunk);
        return;
    }
    V acc[kParts];
    for (int j = 0; j < kParts; ++j)
        acc[j] = V{};
    for (; added != 0; added &= added - 1)
    {
        const int s = __builtin_ctz(added);
        const V* x = reinterpret_cast<const V*>(in[s]);
        const float gs = g[s];
        for (int j = 0; j < kParts; ++j)
            acc[j] += x[j] * gs;
    }
    V* to = reinterpret_cast<V*>(sum);
    for (int j = 0; j < kParts; ++j)
        to[j] = acc[j];
}

// Each working value a step toward its target; apart, so that it vectorises too. Answers
// whether any value moved.
CQ7_INLINE bool glideSteps(float* __restrict value, const float* __restrict target,
                           const float* __restrict coefficient)
{
    int moved = 0;
    for (int d = 0; d < cq7voice::kDestinations; ++d)
    {
        const float next = value[d] + (target[d] - value[d]) * coefficient[d];
        moved |= next != value[d];
        value[d] = next;
    }
    return moved != 0;
}

template <cq7isa kPath>
bool glide(float* __restrict value, const float* __restrict target, const float* __restrict coefficient);

#define CQ7_VOICE_HELPERS(path)                                                                              \
    template <>                                                                                              \
    [[gnu::noinline]] bool glide<path>(float* __restrict value, const float* __restrict target,              \
                                       const float* __restrict coefficient)                                  \
    {                                                                                                        \
        return glideSteps(value, target, coefficient);                                                       \
    }
CQ7_VOICE_HELPERS(kIsaBaseline)
CQ7_AVX2_BEGIN
CQ7_VOICE_HELPERS(kIsaAvx2)
CQ7_AVX2_END
CQ7_AVX512_BEGIN
CQ7_VOICE_HELPERS(kIsaAvx512)
CQ7_AVX512_END
#undef CQ7_VOICE_HELPERS
} // namespace

cq7voice::cq7voice() : tables(&getTables()) {}

float cq7voice::v(int row) const
{
    return sound != nullptr && row >= 0 && row < kNumPartParameters ? clampf(sound[row], 0.0f, 1.0f) : 0.0f;
}

uint32_t cq7voice::b(int row) const
{
    if (bytes == nullptr || row < 0 || row >= kNumPartParameters)
        return 0;
    return bytes[row] < 127 ? bytes[row] : 127;
}

float cq7voice::bal(int row) const
{
    return b(row) == 127 ? 1.0f : 2.0f * v(row) - 1.0f;
}

void cq7voice::setCombLines(float* lines)
{
    for (int k = 0; k < 2; ++k)
        filter[k].setCombLine(lines != nullptr ? lines + k * cq7filter::kCombSize : nullptr);
    ownCombLines.reset();
}

void cq7voice::setglb(cq7glb* shared)
{
    if (filter[0].comb == nullptr)
    {
        std::unique_ptr<float[]> own(new float[2 * cq7filter::kCombSize]);
        setCombLines(own.get());
        ownCombLines = std::move(own);
    }
    glb = shared;
    for (cq7osc& o : osc)
        o.setglb(shared);
    for (cq7lfo& l : lfo)
        l.setglb(shared);
    for (cq7env& e : env)
        e.setglb(shared);
    for (int k = 0; k < 2; ++k)
    {
        filter[k].setglb(shared);
        filter[k].slot = uint8_t(k);
    }
}

void cq7voice::setIndex(uint64_t value)
{
    counter = value;
    src[kSrcVoiceNum] = float(value % 32) / 32.0f;
    src[kSrcVoiceNum + 1] = float(value % 16) / 16.0f;
    src[kSrcVoiceNum + 2] = float(value % 8) / 8.0f;
    src[kSrcVoiceNum + 3] = float(value % 4) / 4.0f;
    src[kSrcVoiceNum + 4] = float(value % 2) / 2.0f;
}

void cq7voice::trigger(const uint8_t* message, uint8_t* soundBytes, const float* soundValues,
                       float startPitch, const float* partSources, uint64_t noteCounter)
{
    const uint8_t* m = message != nullptr ? message : kNoMessage;
    sound = soundValues;
    bytes = soundBytes;
    note = m[1] < 127 ? m[1] : 127;
    velocity = m[2] < 127 ? m[2] : 127;
    part = m[0] & 15;
    key = uint32_t(note) * 256 + part;

    for (float& s : src)
        s = 0.0f;
    src[kSrcVelocity] = float(velocity) / 128.0f;

    target = float(note) / 128.0f;
    pitch = std::isfinite(startPitch) ? clampf(startPitch, -1.0f, 1.0f) : target;
    gliss = pitch;
    gliding = pitch != target;

    readPos = kChunk;
    if (partSources != nullptr)
    {
        src[kSrcPressure] = clampf(finite(partSources[kSrcPressure]), -1.0f, 1.0f);
        for (int s = kSrcPitchbend; s <= kSrcLastController; ++s)
            src[s] = clampf(finite(partSources[s]), -1.0f, 1.0f);
    }
    uni = 0.0f;
    for (float& a : slotAmount)
        a = 0.0f;

    setIndex(noteCounter);
    vstart();
}

const float* cq7voice::fmsrc(uint32_t number, uint32_t& step)
{
    step = 0;
    if (number >= 1 && number <= 3)
    {
        if (b(kOscRow[number - 1]) == 0)
            return nullptr;
        step = 1;
        return obuf[number - 1];
    }
    if (number == 4)
    {
        step = 1;
        return nbuf;
    }
    if (number >= 5 && number <= 11)
        return &src[Gfmslow[number - 5]];
    return nullptr;
}

void cq7voice::startLfos()
{
    // The chunks counted belong to the phases the start replaces.
    lazyLfos = 0;
    for (uint32_t& c : lfoCounted)
        c = 0;
    if (sound != nullptr && bytes != nullptr)
        for (int k = 0; k < 3; ++k)
            lfo[k].start(bytes + kLfoRow[k], sound + kLfoRow[k], int32_t(part) + 4 * k, speedIn[k],
                         k == 2 ? bytes + kRowLFO3StepCount : nullptr);
    for (int k = 0; k < 3; ++k)
        lfoSlot[k] = int8_t(lfo[k].index >= 0 && lfo[k].index < cq7lfo::kSlots ? lfo[k].index : -1);
}

void cq7voice::vstart()
{
    steady = 0;
    lazyLfos = 0;
    for (uint32_t& c : lfoCounted)
        c = 0;
    restingEnvs = 0;
    firstChunk = 1;
    prevAmp = 0.0f;
    smoothing = kSmoothStart;
    state = int32_t(cq7env::kStart);
    fuzzMean[0] = fuzzMean[1] = 0.0f;
    if (sound == nullptr || bytes == nullptr)
    {
        state = 0;
        return;
    }

    for (int k = 0; k < 4; ++k)
        env[k].start(bytes + kEnvRow[k], sound + kEnvRow[k]);

    // Shape bytes beyond their lists play silence.
    const uint32_t shape1 = b(kRowOsc1Shape) <= 71 ? b(kRowOsc1Shape) + 1 : 0;
    const uint32_t shape2 = b(kRowOsc2Shape) <= 71 ? b(kRowOsc2Shape) + 1 : 0;
    const uint32_t shape3 = b(kRowOsc3Shape) <= 3 ? b(kRowOsc3Shape) + 1 : 0;
    osc[0].setshape(b(kRowOsc1Active) != 0 ? shape1 : 0, b(kRowOsc1LimitWavetable) != 0);
    osc[1].setshape(b(kRowOsc2Active) != 0 ? shape2 : 0, b(kRowOsc2LimitWavetable) != 0);
    osc[2].setshape(b(kRowOsc3Active) != 0 ? shape3 : 0, false);
    osc[0].sync = 0;
    osc[1].sync = b(kRowOsc2SyncToOsc3) != 0;
    osc[2].sync = 0;
    // Only oscillator 2 follows, and only the edges of 3, which clears what 1 left.
    osc[0].marksHeard = 0;
    osc[1].marksHeard = 0;
    osc[2].marksHeard = osc[1].sync;
    for (int k = 0; k < 3; ++k)
        osc[k].fmSource = fmsrc(b(kRowOsc1FMSource + kOscRows * k), osc[k].fmStep);
    // An oscillator that is off only writes zeros into its buffer, which holds zeros from
    // here on, and leaves the shared marks alone where no follower reads them.
    playingOscs = 0;
    idleOscs = 0;
    for (int k = 0; k < 3; ++k)
    {
        const cq7osc& o = osc[k];
        if (o.shape >= cq7osc::kPulse && o.shape <= cq7osc::kLastWavetable)
            playingOscs = uint8_t(playingOscs | (1u << k));
        else if (o.shape == cq7osc::kOff && !o.sync && !o.marksHeard)
            idleOscs = uint8_t(idleOscs | (1u << k));
    }

    filter[0].init(bytes + kRowF1Type);
    filter[1].init(bytes + kRowF2Type);
    filter[0].fmSource = fmsrc(b(kRowF1FMSource), filter[0].fmStep);
    filter[1].fmSource = fmsrc(b(kRowF2FMSource), filter[1].fmStep);
    filter[0].fmOn = filter[0].fmSource != nullptr && b(kRowF1FMAmount) != 0;
    filter[1].fmOn = filter[1].fmSource != nullptr && b(kRowF2FMAmount) != 0;
    noiseFm = osc[0].fmSource == nbuf || osc[1].fmSource == nbuf || osc[2].fmSource == nbuf ||
              filter[0].fmSource == nbuf || filter[1].fmSource == nbuf;
    // An inactive filter passes its input through, in place: nothing to do.
    filtersOff = uint8_t((filter[0].kind == cq7filter::kOff ? 1u : 0u) |
                         (filter[1].kind == cq7filter::kOff ? 2u : 0u));

    std::memset(obuf, 0, sizeof obuf);
    std::memset(nbuf, 0, sizeof nbuf);
    std::memset(extbuf, 0, sizeof extbuf);

    calcmd();
    for (int k = 0; k < 3; ++k)
        speedIn[k] = base[kDstLFO1Speed + k];
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 4; ++j)
            envIn[k][j] = base[kDstFEAttack + kEnvDestinations * k + j];
    startLfos();

    src[kSrcMinimum] = -1.0f;
    src[kSrcMaximum] = 1.0f;
}

void cq7voice::retrigger(const uint8_t* message, uint64_t noteCounter)
{
    const uint8_t* m = message != nullptr ? message : kNoMessage;
    note = m[1] < 127 ? m[1] : 127;
    velocity = m[2] < 127 ? m[2] : 127;
    part = m[0] & 15;
    key = uint32_t(note) * 256 + part;
    src[kSrcVelocity] = float(velocity) / 128.0f;
    target = float(note) / 128.0f;

    const bool arp = arpglide != nullptr && arpglide[part & 3] != 0;
    if (b(kRowGlideActive) != 0 || arp)
    {
        gliss = pitch;
        gliding = pitch != target;
    }
    else
    {
        pitch = gliss = target;
        gliding = 0;
    }

    restingEnvs = 0;
    steady = 0;
    if (env[1].state > cq7env::kLoopRelease)
    {
        for (int k = 0; k < 4; ++k)
            if (b(kRowFETrigger + kEnvelopeRows * k) == 0)
                env[k].retrigger();
    }
    else
    {
        for (cq7env& e : env)
            e.retrigger();
        startLfos();
    }
    setIndex(noteCounter);
    calcmd();
}

void cq7voice::release(const uint8_t* message)
{
    release(message != nullptr ? int(message[2]) : 0);
}

void cq7voice::release(int releaseVelocity)
{
    const int r = releaseVelocity < 0 ? 0 : releaseVelocity > 127 ? 127 : releaseVelocity;
    src[kSrcRelVelocity] = float(r) / 128.0f;
    restingEnvs = 0;
    steady = 0;
    for (cq7env& e : env)
        e.release();
}

void cq7voice::setuni(int index, int count)
{
    if (count > 1)
        uni = clampf(float(index) * 2.0f / float(count - 1) - 1.0f, -1.0f, 1.0f);
}

void cq7voice::update(int)
{
    calcmd();
}

float cq7voice::oscp(int k) const
{
    return oscBase[k] + oscKeytrack[k] * (4.0f * pitch - 2.0f) + oscBend[k] * src[kSrcPitchbend] + oscDetune[k];
}

void cq7voice::readRows()
{
    const cq7tables& t = *tables;
    for (int k = 0; k < 3; ++k)
    {
        const int o = kOscRows * k;
        oscBase[k] = t.kOct[int(v(kRowOsc1Octave + o) * 32.0f)] - 0.5703125f + v(kRowOsc1Semitone + o);
        oscKeytrack[k] = v(kRowOsc1Keytrack + o) - 0.5f;
        oscBend[k] = v(kRowOsc1BendRange + o) - 0.5f;
        oscDetune[k] = v(kRowOsc1Detune + o) / 64.0f;
    }
    const auto selectable = [](uint32_t source) { return source != 0 && source <= uint32_t(kLastSelectableSource); };

    slotRoutes = 0;
    routes = 0;
    for (int k = 0; k < 16; ++k)
    {
        const int o = kModulationRows * k;
        const uint32_t sn = b(kRowModulation1Source + o);
        const uint32_t dn = b(kRowModulation1Destination + o);
        const uint32_t an = b(kRowModulation1Amount + o);
        if (!selectable(sn) || dn >= uint32_t(kDestinations))
            continue;
        const Route r{uint8_t(sn), uint8_t(dn), uint8_t(k), 2.0f * t.Amount[an]};
        // The first four slots' amounts are modulated: applied whatever their row holds.
        if (k < 4)
            slotRoute[slotRoutes++] = r;
        else if (an != 64)
            route[routes++] = r;
    }
    for (const FixedModulation& f : kFixedModulations)
    {
        const uint32_t an = b(f.amountRow);
        const uint32_t sn = b(f.sourceRow);
        if (an != 64 && selectable(sn))
            route[routes++] = {uint8_t(sn), uint8_t(f.destination), 0, 2.0f * t.Amount[an]};
    }

    routedCount = 0;
    const auto reach = [this](uint8_t d)
    {
        for (int k = 0; k < routedCount; ++k)
            if (routed[k] == d)
                return;
        routed[routedCount++] = d;
    };
    for (int k = 0; k < slotRoutes; ++k)
        reach(slotRoute[k].destination);
    for (int k = 0; k < routes; ++k)
        reach(route[k].destination);

    for (int k = 0; k < 4; ++k)
    {
        const int o = kModifierRows * k;
        const uint32_t sa = b(kRowModifier1SourceA + o);
        const uint32_t sb = b(kRowModifier1SourceB + o);
        Modifier& m = modifier[k];
        m.sourceA = sa <= uint32_t(kLastSelectableSource) ? uint8_t(sa) : kNoSource;
        m.sourceB = sb != 0 && sb <= uint32_t(kLastSelectableSource) ? uint8_t(sb) : kNoSource;
        // Constant 64 gives 0 and 127 about 0.98, as the display prints it.
        m.constant = sb == 0 ? 2.0f * v(kRowModifier1Constant + o) - 1.0f : 0.0f;
        m.operand = uint8_t(b(kRowModifier1Operand + o));
    }
    const auto isModifier = [](uint32_t source) { return source >= kSrcModifier1 && source < kSrcModifier1 + 4; };
    modifiersHeard = 0;
    for (int k = 0; k < slotRoutes; ++k)
        modifiersHeard |= isModifier(slotRoute[k].source);
    for (int k = 0; k < routes; ++k)
        modifiersHeard |= isModifier(route[k].source);
    for (const Modifier& m : modifier)
        modifiersHeard |= isModifier(m.sourceA) || isModifier(m.sourceB);

    const float s = 2.0f * v(kRowAmpVelocity) - 1.0f;
    const float vel = src[kSrcVelocity];
    velocityScale = s < 0.0f ? 1.0f + vel * s : 1.0f - s + vel * s;

    const float fromKey = float(int(note) - 64) * 0.0625f;
    constexpr int kEnvelopeAmount[2] = {kRowF1EnvelopeAmount, kRowF2EnvelopeAmount};
    constexpr int kEnvelopeVelocity[2] = {kRowF1EnvelopeVelocity, kRowF2EnvelopeVelocity};
    constexpr int kKeytrack[2] = {kRowF1Keytrack, kRowF2Keytrack};
    for (int k = 0; k < 2; ++k)
    {
        envelopeOn[k] = b(kEnvelopeAmount[k]) != 64 || b(kEnvelopeVelocity[k]) != 64;
        envelopeAmount[k] =
            v(kEnvelopeAmount[k]) - 0.5f + (v(kEnvelopeVelocity[k]) / 128.0f - 1.0f / 256.0f) * float(velocity);
        cutoffKeytrack[k] = (v(kKeytrack[k]) - 0.5f) * fromKey;
    }
    unisonDetune = v(kRowUnisonoDetune);
    unisonSpread = v(kRowUnisonoSpread);
    filterLevel[0] = v(kRowF1Level);
    filterLevel[1] = v(kRowF2Level);
    serial = b(kRowFilterRouting) != 0;
    driveCurve[0] = uint8_t(b(kRowF1DriveCurve));
    driveCurve[1] = uint8_t(b(kRowF2DriveCurve));
    input = b(kRowInputLeft) != 0;
    inputChannels = uint8_t(b(kRowInputChannels));
}

// An LFO whose value no route, modifier or FM reads is only counted, not stepped (one of a
// random shape always steps: its draws are heard in other voices' values).
void cq7voice::hearLfos()
{
    for (int k = 0; k < 3; ++k)
    {
        const auto reads = [k](uint32_t source)
        {
            return k == 0   ? source == kSrcLfo1 || source == kSrcLfo1Wheel
                   : k == 1 ? source == kSrcLfo2 || source == kSrcLfo2Press
                            : source == kSrcLfo3;
        };
        bool heard = lfo[k].shape == cq7lfo::kRandom || lfo[k].shape == cq7lfo::kSampleHold;
        for (int r = 0; r < slotRoutes; ++r)
            heard = heard || reads(slotRoute[r].source);
        for (int r = 0; r < routes; ++r)
            heard = heard || reads(route[r].source);
        for (const Modifier& m : modifier)
            heard = heard || reads(m.sourceA) || reads(m.sourceB);
        // An oscillator reads its FM source only while its FM amount is above 0, a filter
        // while its FM is on.
        const float* value = &src[kSrcLfo1 + 2 * k];
        for (int o = 0; o < 3; ++o)
            heard = heard || (osc[o].fmSource == value && fmAmountMayRise(o));
        for (const cq7filter& f : filter)
            heard = heard || (f.fmSource == value && f.fmOn);
        unheardLfos = uint8_t(heard ? unheardLfos & ~(1u << k) : unheardLfos | (1u << k));
    }
}

void cq7voice::wakeLfo(int k)
{
    lfo[k].advance(lfoCounted[k]);
    lfoCounted[k] = 0;
    lazyLfos = uint8_t(lazyLfos & ~(1u << k));
}

// The LFOs that only counted chunks of the span, stepped to where each chunk would have left
// them, their slots as each would have left them; deferred, only those that counted many
// chunks, the slots left to the groups. A phase that waits is only ever read through advance.
void cq7voice::settleLfos(bool deferred)
{
    cq7lfo* due[3];
    uint32_t chunks[3];
    int count = 0;
    for (int k = 0; k < 3; ++k)
        if (lfoCounted[k] != 0 && (!deferred || lfoCounted[k] >= kCountedAtMost))
        {
            due[count] = &lfo[k];
            chunks[count++] = lfoCounted[k];
        }
    if (count == 0)
        return;
    cq7lfo::advance(due, chunks, count);
    for (int k = 0; k < 3; ++k)
        if (lfoCounted[k] != 0 && (!deferred || lfoCounted[k] >= kCountedAtMost))
        {
            lfoCounted[k] = 0;
            if (!deferred)
                lfo[k].share();
        }
}

void cq7voice::calcmd()
{
    if (sound == nullptr || bytes == nullptr)
        return;
    const cq7tables& t = *tables;
    // What the sound changes may change what the modulators read and step with.
    steady = 0;
    for (int k = 0; k < 3; ++k)
        if (lazyLfos & (1u << k))
            wakeLfo(k);
    restingEnvs = 0;
    readRows();
    if (smoothing == kSmoothSettled)
        smoothing = kSmoothGliding;
    float* d = base;
    d[kDstPitch] = 0.0f;
    for (int k = 0; k < 3; ++k)
    {
        d[kDstO1Pitch + kOscDestinations * k] = oscp(k);
        d[kDstO1FM + kOscDestinations * k] = v(kRowOsc1FMAmount + kOscRows * k);
        osc[k].setBrilliance(v(kRowOsc1Brilliance + kOscRows * k));
    }
    d[kDstO1Wave] = b(kRowOsc1Shape) >= 2 ? 2.0f * v(kRowOsc1Wave) - 1.0f : v(kRowOsc1Wave);
    d[kDstO2Wave] = b(kRowOsc2Shape) >= 2 ? 2.0f * v(kRowOsc2Wave) - 1.0f : v(kRowOsc2Wave);
    d[kDstO3Wave] = v(kRowOsc3Wave);
    d[kDstO1Level] = sq(v(kRowOsc1Level));
    d[kDstO1Balance] = bal(kRowOsc1Balance);
    d[kDstO2Level] = sq(v(kRowOsc2Level));
    d[kDstO2Balance] = bal(kRowOsc2Balance);
    d[kDstO3Level] = sq(v(kRowOsc3Level));
    d[kDstO3Balance] = bal(kRowOsc3Balance);
    d[kDstRingLevel] = sq(v(kRowRingModulation));
    d[kDstRingBalance] = bal(kRowRingModBalance);
    d[kDstNoiseLevel] = sq(v(kRowNoiseLevel));
    d[kDstNoiseBalance] = bal(kRowNoiseBalance);
    d[kDstF1Cutoff] = 2.0f * v(kRowF1Cutoff) - 1.0f;
    d[kDstF1Reson] = t.Qtable[b(kRowF1Resonance)];
    d[kDstF1FM] = sq(v(kRowF1FMAmount));
    d[kDstF1Drive] = v(kRowF1Drive);
    d[kDstF1Pan] = bal(kRowF1Pan);
    d[kDstF2Cutoff] = 2.0f * v(kRowF2Cutoff) - 1.0f;
    d[kDstF2Reson] = t.Qtable[b(kRowF2Resonance)];
    d[kDstF2FM] = sq(v(kRowF2FMAmount));
    d[kDstF2Drive] = v(kRowF2Drive);
    d[kDstF2Pan] = bal(kRowF2Pan);
    d[kDstVolume] = v(kRowPartVolume);
    for (int k = 0; k < 3; ++k)
        d[kDstLFO1Speed + k] =
            cq7lfo::keytrackSpeed(v(kRowLFO1Speed + kLFORows * k), v(kRowLFO1Keytrack + kLFORows * k), note);
    constexpr int kStage[4] = {kRowFEAttack - kRowFEMode, kRowFEDecay - kRowFEMode,
                               kRowFESustain - kRowFEMode, kRowFERelease - kRowFEMode};
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 4; ++j)
            d[kDstFEAttack + kEnvDestinations * k + j] = v(kEnvRow[k] + kStage[j]);
    for (int k = kDstM1Amount; k <= kDstM4Amount; ++k)
        d[k] = 0.0f;
    d[kDstO1SubDiv] = float(b(kRowOsc1SubOscOctave)) * 0.25f;
    d[kDstO1SubVol] = v(kRowOsc1SubOscLevel);
    d[kDstO2SubDiv] = float(b(kRowOsc2SubOscOctave)) * 0.25f;
    d[kDstO2SubVol] = v(kRowOsc2SubOscLevel);
    // Finite targets keep every working value finite: a chunk's modulation then need check
    // only what the routes reach.
    for (int k = 0; k < kDestinations; ++k)
        d[k] = finite(d[k]);
    hearLfos();
}

void cq7voice::modify()
{
    float result = 0.0f;
    for (int k = 0; k < 4; ++k)
    {
        const Modifier& m = modifier[k];
        const float a = m.sourceA != kNoSource ? src[m.sourceA] : 0.0f;
        const float c = m.sourceB != kNoSource ? src[m.sourceB] : m.constant;
        // Bounded so that the bit operands fit 32 bits.
        const auto fixed = [](float x) { return int32_t(clampf(x, -32767.0f, 32767.0f) * 65536.0f); };
        switch (m.operand)
        {
        case 0:
            result = a + c;
            break;
        case 1:
            result = a - c;
            break;
        case 2:
            result = a * c;
            break;
        case 3:
            result = float(fixed(a) & fixed(c)) / 65536.0f;
            break;
        case 4:
            result = float(fixed(a) | fixed(c)) / 65536.0f;
            break;
        case 5:
            result = float(fixed(a) ^ fixed(c)) / 65536.0f;
            break;
        case 6:
            result = a > c ? a : c;
            break;
        case 7:
            result = a < c ? a : c;
            break;
        default:
            break;
        }
        result = finite(result);
        src[kSrcModifier1 + k] = result;
    }
}

void cq7voice::extcpy()
{
    // The engine points the inputs at 16 samples aligned to this voice's chunk.
    for (int c = 0; c < 2; ++c)
    {
        const float* in = glb != nullptr ? glb->input[c] : nullptr;
        for (int i = 0; i < kChunk; ++i)
            extbuf[c][i] = in != nullptr ? finite(in[i]) : 0.0f;
    }
}

// The gains of the chunk's working values, which a steady chunk keeps: the mixer's into each
// filter and the pans of the filters' outputs.
CQ7_INLINE void cq7voice::gainsOf(const float* w)
{
    // The gains of the three oscillators and the ring as one vector, the noise's apart, each
    // 0 unless above 0 (NaN included) and at most a half: max and min, in that order, give
    // NaN and −0 as +0.
    const __m128 pairs0 = _mm_loadu_ps(&w[kDstO1Level]);
    const __m128 pairs1 = _mm_loadu_ps(&w[kDstO1Level + 4]);
    const __m128 c = _mm_mul_ps(_mm_shuffle_ps(pairs0, pairs1, _MM_SHUFFLE(2, 0, 2, 0)), _mm_set1_ps(0.25f));
    const __m128 balance = _mm_shuffle_ps(pairs0, pairs1, _MM_SHUFFLE(3, 1, 3, 1));
    const __m128 zero = _mm_setzero_ps();
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 g1 = _mm_min_ps(_mm_max_ps(_mm_mul_ps(_mm_sub_ps(one, balance), c), zero), half);
    const __m128 g2 = _mm_min_ps(_mm_max_ps(_mm_mul_ps(_mm_add_ps(one, balance), c), zero), half);
    const __m128 cn = _mm_mul_ss(_mm_load_ss(&w[kDstNoiseLevel]), _mm_set_ss(0.25f));
    const __m128 bn = _mm_load_ss(&w[kDstNoiseBalance]);
    const __m128 quieter = _mm_set_ss(0.76f);
    const __m128 n1 = _mm_mul_ss(_mm_min_ss(_mm_max_ss(_mm_mul_ss(_mm_sub_ss(one, bn), cn), zero), half), quieter);
    const __m128 n2 = _mm_mul_ss(_mm_min_ss(_mm_max_ss(_mm_mul_ss(_mm_add_ss(one, bn), cn), zero), half), quieter);
    _mm_storeu_ps(mixGain[0], g1);
    _mm_storeu_ps(mixGain[1], g2);
    _mm_store_ss(&mixGain[0][4], n1);
    _mm_store_ss(&mixGain[1][4], n2);
    // Bit s of each: source s has a gain, which counts as mixed in even where it adds nothing.
    mixGained[0] = uint8_t(_mm_movemask_ps(_mm_cmpgt_ps(g1, zero)) | (_mm_movemask_ps(_mm_cmpgt_ss(n1, zero)) & 1) << 4);
    mixGained[1] = uint8_t(_mm_movemask_ps(_mm_cmpgt_ps(g2, zero)) | (_mm_movemask_ps(_mm_cmpgt_ss(n2, zero)) & 1) << 4);

    // The four pan gains (left and right of each filter) as one vector, each 0 unless above 0
    // and at most 1, as the mixer's; the first filter's none where it feeds the second.
    const __m128 pans = _mm_setr_ps(w[kDstF1Pan], w[kDstF1Pan], w[kDstF2Pan], w[kDstF2Pan]);
    const __m128 sides = _mm_setr_ps(-1.0f, 1.0f, -1.0f, 1.0f);
    const __m128 levels = _mm_setr_ps(filterLevel[0], filterLevel[0], filterLevel[1], filterLevel[1]);
    // 1 − pan as 1 + (−1 × pan): the product is exact, the sum rounds as the difference does.
    const __m128 raw = _mm_mul_ps(_mm_add_ps(one, _mm_mul_ps(sides, pans)), levels);
    const __m128 routed = serial ? _mm_setr_ps(0.0f, 0.0f, 1.0f, 1.0f) : one;
    _mm_storeu_ps(panGain, _mm_mul_ps(_mm_min_ps(_mm_max_ps(raw, zero), one), routed));
}

template <cq7isa kPath> CQ7_INLINE void cq7voice::mix()
{
    const unsigned gained1 = mixGained[0];
    const unsigned gained2 = mixGained[1];

    // A silent oscillator's buffer holds zeros, and so does the ring of one: the sums would
    // take nothing from them (a sum that starts at +0 is never −0).
    const unsigned silent = (~unsigned(playingOscs) & 7u) | ((playingOscs & 3u) != 3u ? 8u : 0u);

    float ring[kChunk];
    if (((gained1 | gained2) & 8u) && !(silent & 8u))
        for (int i = 0; i < kChunk; ++i)
            ring[i] = 4.0f * obuf[0][i] * obuf[1][i];

    const float* noise1 = nbuf;
    const float* noise2 = nbuf;
    if (input)
    {
        extcpy();
        if (inputChannels & 1)
            noise1 = extbuf[0];
        if (inputChannels & 2)
            noise2 = extbuf[1];
    }

    const float* in1[5] = {obuf[0], obuf[1], obuf[2], ring, noise1};
    const float* in2[5] = {obuf[0], obuf[1], obuf[2], ring, noise2};
    // The window moves with the chunk so that the floor does not repeat every 16 samples.
    const float* floor = tables->Glownoise + (uint32_t(glb->chunkCounter) & 1008u);
    mixInto<kPath>(filterIn[0], in1, mixGain[0], gained1, gained1 & ~silent, floor);
    mixInto<kPath>(filterIn[1], in2, mixGain[1], gained2, gained2 & ~silent, floor);
}

void cq7voice::drive(float* x, float amount)
{
    const float a = amount < 1.0f ? amount : 1.0f;
    const float e = a * a * 256.0f + 1.0f;
    const float u = 1.0f - 8.0f * a > 0.0625f ? 1.0f - 8.0f * a : 0.0625f;
    for (int i = 0; i < kChunk; ++i)
    {
        const float y = e * x[i];
        x[i] = y >= 1.0f ? u : y <= -1.0f ? -u : y * u;
    }
}

void cq7voice::drive2(float* x, float a, uint32_t curve, float& mean)
{
    driveSteps(x, a, curve, mean);
}

CQ7_INLINE void cq7voice::driveSteps(float* x, float a, uint32_t curve, float& mean)
{
    if (curve == 3 || curve > 7)
    {
        drive(x, a);
        return;
    }
    const float a2 = a * a;
    const float k1 = a2 * 20.0f + 1.0f;
    const float k2 = a2 * 100.0f + 1.0f;
    const float k3 = a2 * 200.0f + 1.0f;
    const float fade = a < 0.4f ? 2.5f * a : 1.0f;
    constexpr float kPi = std::numbers::pi_v<float>;
    for (int i = 0; i < kChunk; ++i)
    {
        const float in = x[i];
        float y = in;
        switch (curve)
        {
        case 0:
        {
            const float t = clampf(k1 * in, -0.5f, 0.5f);
            y = 0.25f * t * (1.0f - std::fabs(t));
            break;
        }
        case 1:
        {
            const float t = clampf(k1 * in, -0.5f, 1.0f);
            y = 0.25f * t * (1.0f - std::fabs(t));
            break;
        }
        case 2:
        {
            const float t = clampf(k1 * in, -0.5f, 0.5f);
            const float u = 2.0f * t * (1.0f - std::fabs(t));
            y = 0.25f * u * (1.0f - std::fabs(u));
            break;
        }
        case 4:
            y = 0.0625f * std::sin(k2 * in);
            break;
        case 5:
            mean = 0.01f * in + 0.99f * mean;
            if (std::fabs(mean) > 1e-6f)
                y = in * (0.25f - 0.5f * a2) + (in >= 0.0f ? 0.25f * a2 : -0.25f * a2);
            break;
        case 6:
        {
            const float p = k3 * in + 0.5f * kPi;
            y = std::fabs(p) >= kPi ? -0.25f : 0.25f * std::cos(p);
            break;
        }
        case 7:
        {
            const float p = k1 * in + 0.707f;
            const float p2 = p * p;
            y = p2 >= 1.0f ? 0.25f : (1.0f - std::fabs(p2 - 0.5f)) * (p2 - 0.5f);
            break;
        }
        default:
            break;
        }
        x[i] = in + (y - in) * fade;
    }
}

int cq7voice::process16()
{
    if (!begin16())
        return 0;
    if (!(filtersOff & 1u))
        filter[0].process16(filterIn[0], filterIn[0], &work[kDstF1Cutoff]);
    between16();
    if (!(filtersOff & 2u))
        filter[1].process16(filterIn[1], filterIn[1], &work[kDstF2Cutoff]);
    end16();
    return 1;
}

template <cq7isa kPath> CQ7_INLINE int cq7voice::begin16Steps()
{
    state = int32_t(env[1].state);
    // The engine stops and fades the amplitude envelope without the voice.
    if (state != int32_t(cq7env::kDecay))
        restingEnvs = uint8_t(restingEnvs & ~2u);
    if (state == 0 || glb == nullptr || sound == nullptr || bytes == nullptr)
    {
        state = 0;
        if (key < 0x7FFF)
        {
            key = kFreeKey;
            part = kFreePart;
        }
        return 0;
    }
    // A steady chunk (the targets settled, nothing gliding, routed or modified, the
    // amplitude held by envelopes at rest) takes the working values and the gain ramp of
    // the chunk before, which it would compute again to the bit (the filters' clamps of
    // them included: clamping again changes nothing).
    bool sourcesStepped = false;
    if (steady && smoothing == kSmoothSettled && src[kSrcPitchbend] == steadyBend)
    {
        // Steady chunks leave the modulators' inputs as they were: what one chunk found of
        // them holds for the next.
        steady = updateSources(steady == kSteadyChecked) ? kSteadyChecked : kSteadyUnchecked;
        sourcesStepped = true;
        if ((restingEnvs & steadyEnvs()) == steadyEnvs())
        {
            renderOscillators(work);
            mix<kPath>();
            return begun();
        }
    }
    const bool settled = smoothing == kSmoothSettled;
    glidePitch();
    smoothTargets<kPath>(work);
    if (!sourcesStepped)
        updateSources(false);
    liveTargets(work);
    applyMatrix(work);
    applyRoutings(work);
    amp = amplitudeRamp(work, ramp);
    steady = uint8_t(settled && !gliding && !firstChunk && slotRoutes == 0 && routes == 0 &&
                     !modifiersHeard && amp == prevAmp && (restingEnvs & steadyEnvs()) == steadyEnvs());
    steadyBend = src[kSrcPitchbend];
    gainsOf(work);
    plainTogether = 0;
    renderOscillators(work);
    mix<kPath>();
    return begun();
}

CQ7_INLINE int cq7voice::begun() const
{
    return work[kDstF1Drive] > 0.0f || serial ? kBegun | kBetween : kBegun;
}

// The envelopes whose rest keeps a chunk steady: the amplitude's, and the filter
// envelope's where it moves the cutoffs.
uint8_t cq7voice::steadyEnvs() const
{
    return uint8_t(2u | (envelopeOn[0] || envelopeOn[1] ? 1u : 0u));
}

// Whether oscillator k's FM amount is above 0 or may rise above it before the targets change:
// its target, its working value or a route that reaches it.
bool cq7voice::fmAmountMayRise(int k) const
{
    const int d = kDstO1FM + kOscDestinations * k;
    // Until the first chunk the working values are the targets.
    if (!(base[d] <= 0.0f) || (smoothing != kSmoothStart && !(smooth[d] <= 0.0f)))
        return true;
    for (int r = 0; r < slotRoutes; ++r)
        if (slotRoute[r].destination == d)
            return true;
    for (int r = 0; r < routes; ++r)
        if (route[r].destination == d)
            return true;
    return false;
}

bool cq7voice::mayDrawRandom() const
{
    for (const cq7lfo& l : lfo)
        if (l.shape == cq7lfo::kRandom || l.shape == cq7lfo::kSampleHold)
            return true;
    if (!(base[kDstNoiseLevel] <= 0.0f) || !(smooth[kDstNoiseLevel] <= 0.0f))
        return true;
    for (int k = 0; k < routedCount; ++k)
        if (routed[k] == kDstNoiseLevel)
            return true;
    for (const cq7osc& o : osc)
        if (o.fmSource == nbuf)
            return true;
    return filter[0].fmSource == nbuf || filter[1].fmSource == nbuf;
}

// The pitch a step toward the note's: a glide, or a glissando on the grid of semitones.
CQ7_INLINE void cq7voice::glidePitch()
{
    if (gliding)
    {
        const float g = v(kRowGlideTime);
        if (b(kRowGlideSteps) == 0)
            pitch += (target - pitch) * sq(0.5f - 0.5f * g);
        else
        {
            const float step = sq(1.0f - g) * 0.00078125f;
            // Stopped on the target, so that the glissando ends exactly there.
            gliss = gliss < target ? (gliss + step < target ? gliss + step : target)
                                   : (gliss - step > target ? gliss - step : target);
            pitch = std::floor(gliss * 128.0f) / 128.0f;
            if (pitch == target)
                gliding = 0;
        }
    }
}

// The chunk's destination values: the working values of the voice a step toward their targets.
template <cq7isa kPath> CQ7_INLINE void cq7voice::smoothTargets(float* w)
{
    const cq7tables& t = *tables;
    if (smoothing == kSmoothStart)
    {
        std::memcpy(smooth, base, sizeof smooth);
        smoothing = kSmoothGliding;
    }
    // Values that stood still for a chunk stand still until the targets change.
    else if (smoothing == kSmoothGliding && !glide<kPath>(smooth, base, t.Softcoeff))
        smoothing = kSmoothSettled;
    std::memcpy(w, smooth, sizeof(float) * kDestinations);
}

// The modulation sources of the chunk: LFOs, envelopes, keytrack, unison and the modifiers.
// An unheard LFO running free at a steady speed only counts its chunks, and an envelope at
// rest (a step left it as it was, at the inputs it still has) keeps its level: their memory
// goes untouched.
// checked: the inputs are those of the last call, which found the resting envelopes' and the
// counting LFOs' unchanged; answers whether every one that rests or counts now was found so.
CQ7_INLINE bool cq7voice::updateSources(bool checked)
{
    bool found = true;
    constexpr uint8_t kAllLfos = 7;
    constexpr uint8_t kAllEnvs = 15;
    const bool allCount = checked && lazyLfos == kAllLfos;
    if (allCount)
        for (uint32_t& c : lfoCounted)
            ++c;
    // Where all count and rest, a steady chunk reads none of the sources it would write: the
    // next chunk that does steps them afresh first.
    if (allCount && restingEnvs == kAllEnvs)
        return true;
    for (int k = 0; k < 3 && !allCount; ++k)
    {
        const uint8_t bit = uint8_t(1u << k);
        if (lazyLfos & bit)
        {
            if (checked || speedIn[k] == lazySpeed[k])
            {
                ++lfoCounted[k];
                continue;
            }
            wakeLfo(k);
        }
        src[kSrcLfo1 + 2 * k] = lfo[k].process(speedIn[k]);
        if ((unheardLfos & bit) && lfo[k].stepsInline())
        {
            lazyLfos = uint8_t(lazyLfos | bit);
            lazySpeed[k] = lfo[k].lastSpeed;
            found = found && speedIn[k] == lazySpeed[k];
        }
    }
    src[kSrcLfo1Wheel] = src[kSrcLfo1] * src[kSrcModwheel];
    src[kSrcLfo2Press] = src[kSrcLfo2] * src[kSrcPressure];
    const bool allRest = checked && restingEnvs == kAllEnvs;
    for (int k = 0; k < 4 && !allRest; ++k)
    {
        const uint8_t bit = uint8_t(1u << k);
        const float* in = envIn[k];
        if (restingEnvs & bit)
        {
            if (checked || (in[cq7env::kInDecay] == restIn[k][0] && in[cq7env::kInSustain] == restIn[k][1]))
                continue;
            restingEnvs = uint8_t(restingEnvs & ~bit);
        }
        cq7env& e = env[k];
        const uint32_t stateBefore = e.state;
        const float levelBefore = e.level;
        src[kSrcFilterEnv + k] = e.process(in);
        if (stateBefore == cq7env::kDecay && e.state == cq7env::kDecay && e.level == levelBefore &&
            in[cq7env::kInDecay] == e.lastDecay)
        {
            restingEnvs = uint8_t(restingEnvs | bit);
            restIn[k][0] = in[cq7env::kInDecay];
            restIn[k][1] = in[cq7env::kInSustain];
        }
    }
    src[kSrcKeytrack] = 2.0f * pitch - 1.0f;
    src[kSrcUnison] = uni;
    src[kSrcUniDetune] = unisonDetune * uni;
    src[kSrcUniSpread] = unisonSpread * uni;
    if (modifiersHeard)
        modify();
    return found;
}

// Destinations read afresh every chunk: the volume by velocity, the sounding oscillators' pitch.
CQ7_INLINE void cq7voice::liveTargets(float* w)
{
    w[kDstVolume] *= velocityScale;

    // A silent oscillator reads neither its pitch nor its sub-oscillator's.
    for (int k = 0; k < 3; ++k)
        if (playingOscs & (1u << k))
            w[kDstO1Pitch + kOscDestinations * k] = oscp(k);
}

// The sixteen matrix slots, then the fixed modulations; the slots' amounts for the next chunk.
CQ7_INLINE void cq7voice::applyMatrix(float* w)
{
    for (int k = 0; k < slotRoutes; ++k)
    {
        const Route& r = slotRoute[k];
        const float amount = clampf(4.0f * slotAmount[r.slot] + r.amount, -2.0f, 2.0f);
        if (amount != 0.0f)
            w[r.destination] += amount * src[r.source];
    }
    for (int k = 0; k < routes; ++k)
        w[route[k].destination] += route[k].amount * src[route[k].source];
    for (int k = 0; k < routedCount; ++k)
        w[routed[k]] = finite(w[routed[k]]);
    for (int k = 0; k < 4; ++k)
        slotAmount[k] = w[kDstM1Amount + k];
}

// The routings outside the matrix: unison, the overall pitch, the filter envelopes, the
// modulators' inputs and the cutoffs' keytrack.
CQ7_INLINE void cq7voice::applyRoutings(float* w)
{
    if (uni != 0.0f)
    {
        w[kDstPitch] += src[kSrcUniDetune] * 0.008828f;
        w[kDstF1Pan] += 2.0f * src[kSrcUniSpread];
        w[kDstF2Pan] += 2.0f * src[kSrcUniSpread];
    }
    if (w[kDstPitch] != 0.0f)
        for (int k = 0; k < 3; ++k)
            w[kDstO1Pitch + kOscDestinations * k] += w[kDstPitch];

    if (envelopeOn[0])
        w[kDstF1Cutoff] += src[kSrcFilterEnv] * 4.0f * envelopeAmount[0];
    if (envelopeOn[1])
        w[kDstF2Cutoff] += src[kSrcFilterEnv] * 4.0f * envelopeAmount[1];

    for (int k = 0; k < 3; ++k)
        speedIn[k] = w[kDstLFO1Speed + k];
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 4; ++j)
            envIn[k][j] = w[kDstFEAttack + kEnvDestinations * k + j];
    w[kDstF1Cutoff] += cutoffKeytrack[0];
    w[kDstF2Cutoff] += cutoffKeytrack[1];
}

// The chunk's gain ramp from the last chunk's amplitude to this one's, which it answers.
CQ7_INLINE float cq7voice::amplitudeRamp(const float* w, float* gainRamp)
{
    float a = 2.0f * w[kDstVolume] * src[kSrcAmpEnv];
    a = a > 0.0f ? a : 0.0f;
    const bool jump = firstChunk && !(w[kDstAEAttack] > 0.0f);
    const float step = jump ? 0.0f : (a - prevAmp) / float(kChunk);
    float level = jump ? a : prevAmp;
    // A held level (the usual sustain) needs no running sum.
    if (step == 0.0f)
    {
        for (int i = 0; i < kChunk; ++i)
            gainRamp[i] = level;
        return a;
    }
    // The gain ramp before the audio: its running sum, kept as it always was, then overlaps
    // the oscillators and filters, and the output products vectorise.
    for (int i = 0; i < kChunk; ++i)
    {
        level += step;
        gainRamp[i] = level;
    }
    return a;
}

CQ7_INLINE void cq7voice::renderOscillators(float* w)
{
    if (firstChunk)
        for (int k = 0; k < 3; ++k)
            osc[k].initpw(int32_t(b(kRowOsc1Startphase + kOscRows * k)), w[kDstO1Wave + kOscDestinations * k],
                          w[kDstO1Pitch + kOscDestinations * k]);

    // Oscillator 2 after 3, whose edges it may sync to. Chunks that read no other's output
    // and leave none of their own go together, all of them or none.
    static constexpr int kOrder[3] = {0, 2, 1};
    const float* params[3] = {&w[kDstO1Pitch], &w[kDstO2Pitch], &w[kDstO3Pitch]};
    const float* subs[3] = {&w[kDstO1SubDiv], &w[kDstO2SubDiv], nullptr};
    cq7osc* quiet[3];
    float* outs[3];
    int count = 0;
    // A steady chunk after one that rendered them together renders them so again (a chunk
    // that is not steady answers afresh): the values are the same, and what that answer read
    // of the oscillators changes only at a note's start or in a chunk not together (a sync
    // follower never is: its leader leaves marks); only the rate may have been set since.
    bool together = plainTogether;
    if (together)
    {
        for (int k : kOrder)
            if (!(idleOscs & (1u << k)))
            {
                quiet[count] = &osc[k];
                outs[count++] = obuf[k];
            }
        together = count == 0 || quiet[0]->stepRate == glb->rateCount;
    }
    if (!together)
    {
        count = 0;
        together = true;
        for (int k : kOrder)
            if (!(idleOscs & (1u << k)))
            {
                if (!osc[k].quietPlain(params[k], subs[k]))
                {
                    together = false;
                    break;
                }
                quiet[count] = &osc[k];
                outs[count++] = obuf[k];
            }
    }
    plainTogether = together;
    if (together)
    {
        if (count > 0)
            cq7onPath([&](auto path) { cq7osc::plainWaves<decltype(path)::value>(quiet, outs, count); });
    }
    else
    {
        if (!(idleOscs & 1u))
            osc[0].process16(obuf[0], &w[kDstO1Pitch], &w[kDstO1SubDiv]);
        if (!(idleOscs & 4u))
            osc[2].process16(obuf[2], &w[kDstO3Pitch], nullptr);
        if (!(idleOscs & 2u))
            osc[1].process16(obuf[1], &w[kDstO2Pitch], &w[kDstO2SubDiv]);
    }
    // Noise that nothing hears leaves the shared register alone: its draws are arbitrary, and
    // most sounds never mix it in.
    const bool heard = w[kDstNoiseLevel] > 0.0f || noiseFm;
    if (heard)
        noise.process16(nbuf, v(kRowNoiseColour));
}

// After the first filter: its drive, and the serial routing into the second.
template <cq7isa kPath> CQ7_INLINE void cq7voice::between16Steps()
{
    float* p = filterIn[0];
    float* q = filterIn[1];
    if (work[kDstF1Drive] > 0.0f)
        driveSteps(p, work[kDstF1Drive], driveCurve[0], fuzzMean[0]);
    if (serial)
    {
        const float level1 = filterLevel[0];
        for (int i = 0; i < kChunk; ++i)
            q[i] += level1 * p[i];
    }
}

// After the second filter: its drive, panning and the gain ramp into the voice's output.
template <cq7isa kPath> CQ7_INLINE void cq7voice::end16Steps(float* left, float* right, bool add)
{
    const float* w = work;
    float* p = filterIn[0];
    float* q = filterIn[1];
    if (w[kDstF2Drive] > 0.0f)
        driveSteps(q, w[kDstF2Drive], driveCurve[1], fuzzMean[1]);

    const float gl1 = panGain[0];
    const float gr1 = panGain[1];
    const float gl2 = panGain[2];
    const float gr2 = panGain[3];

    float* __restrict toL = left != nullptr ? left : outL;
    float* __restrict toR = right != nullptr ? right : outR;
    // Nothing non-finite leaves a voice, whatever the sound held.
    if (add && left != nullptr && right != nullptr)
        for (int i = 0; i < kChunk; ++i)
        {
            toL[i] += finite((p[i] * gl1 + q[i] * gl2) * ramp[i]);
            toR[i] += finite((p[i] * gr1 + q[i] * gr2) * ramp[i]);
        }
    else
        for (int i = 0; i < kChunk; ++i)
        {
            toL[i] = finite((p[i] * gl1 + q[i] * gl2) * ramp[i]);
            toR[i] = finite((p[i] * gr1 + q[i] * gr2) * ramp[i]);
        }
    prevAmp = amp;
    firstChunk = 0;
}

#define CQ7_VOICE_STEPS(path)                                                                                \
    template <> int cq7voice::begin16On<path>()                                                              \
    {                                                                                                        \
        return begin16Steps<path>();                                                                         \
    }                                                                                                        \
    template <> void cq7voice::between16On<path>()                                                           \
    {                                                                                                        \
        between16Steps<path>();                                                                              \
    }                                                                                                        \
    template <> void cq7voice::end16On<path>(float* left, float* right, bool add)                            \
    {                                                                                                        \
        end16Steps<path>(left, right, add);                                                                  \
    }
CQ7_VOICE_STEPS(kIsaBaseline)
CQ7_AVX2_BEGIN
CQ7_VOICE_STEPS(kIsaAvx2)
CQ7_AVX2_END
CQ7_AVX512_BEGIN
CQ7_VOICE_STEPS(kIsaAvx512)
CQ7_AVX512_END
#undef CQ7_VOICE_STEPS

int cq7voice::begin16()
{
    return cq7onPath([&](auto path) { return this->template begin16On<decltype(path)::value>(); });
}

void cq7voice::between16()
{
    cq7onPath([&](auto path) { this->template between16On<decltype(path)::value>(); });
}

void cq7voice::end16(float* left, float* right, bool add)
{
    cq7onPath([&](auto path) { this->template end16On<decltype(path)::value>(left, right, add); });
}

void cq7voice::process(float* left, float* right, int count, int add)
{
    if (left == nullptr || right == nullptr || count <= 0)
        return;
    if (glb != nullptr)
    {
        const double next = glb->samplePosition + double(kChunk) - double(readPos);
        glb->chunkPosition = float(next);
        glb->chunkCounter = cq7glb::counterAt(next);
    }

    const auto emit = [&](int at, int from, int n)
    {
        for (int i = 0; i < n; ++i)
        {
            left[at + i] = add ? left[at + i] + outL[from + i] : outL[from + i];
            right[at + i] = add ? right[at + i] + outR[from + i] : outR[from + i];
        }
    };

    int done = 0;
    if (readPos < uint64_t(kChunk))
    {
        const int left16 = kChunk - int(readPos);
        const int n = count < left16 ? count : left16;
        emit(0, int(readPos), n);
        readPos += uint64_t(n);
        done = n;
    }
    while (count - done >= kChunk)
    {
        if (!process16())
            return settleLfos(false);
        emit(done, 0, kChunk);
        done += kChunk;
        if (glb != nullptr)
        {
            glb->chunkPosition += float(kChunk);
            glb->chunkCounter = int32_t(uint32_t(glb->chunkCounter) + uint32_t(kChunk));
        }
    }
    if (done < count)
    {
        if (!process16())
            return settleLfos(false);
        const int n = count - done;
        emit(done, 0, n);
        readPos = uint64_t(n);
    }
    settleLfos(false);
}
