#pragma once

#include "cq7env.h"
#include "cq7filter.h"
#include "cq7isa.h"
#include "cq7lfo.h"
#include "cq7noise.h"
#include "cq7osc.h"
#include "morvaparameterrows.h"

#include <cstdint>
#include <iterator>
#include <memory>

class cq7glb;
struct cq7tables;

// One synthesis voice: three oscillators, noise, ring modulation, two filters with drive,
// four envelopes, three LFOs, four modifiers and a 16-slot modulation matrix with nine fixed
// routings. Modulation runs once per 16-sample chunk, the audio per sample.
//
// Row values and bytes of a damaged sound are taken clean here (NaN as 0, values to 0..1,
// bytes to 127), and a selector byte outside its list (source, destination, FM source, shape)
// selects nothing.
class alignas(64) cq7voice
{
public:
    static constexpr int kChunk = 16;
    static constexpr int kSources = 40;
    static constexpr int kDestinations = kNumModDestinations;
    static constexpr uint32_t kFreeKey = 0xFFFFFFFFu;
    static constexpr uint8_t kFreePart = 255;

    // Source numbers. Sustain Ctrl (17) and Ctrl Delay (24) are left undriven and read 0.
    static constexpr int kSrcLfo1 = 1;
    static constexpr int kSrcLfo1Wheel = 2;
    static constexpr int kSrcLfo2 = 3;
    static constexpr int kSrcLfo2Press = 4;
    static constexpr int kSrcLfo3 = 5;
    static constexpr int kSrcFilterEnv = 6;
    static constexpr int kSrcAmpEnv = 7;
    static constexpr int kSrcKeytrack = 10;
    static constexpr int kSrcVelocity = 11;
    static constexpr int kSrcRelVelocity = 12;
    static constexpr int kSrcPressure = 13;
    static constexpr int kSrcPolyPressure = 14;
    static constexpr int kSrcPitchbend = 15;
    static constexpr int kSrcModwheel = 16;
    static constexpr int kSrcLastController = 23;
    static constexpr int kSrcModifier1 = 25;
    static constexpr int kSrcMinimum = 29;
    static constexpr int kSrcMaximum = 30;
    static constexpr int kSrcVoiceNum = 31;
    static constexpr int kSrcUnison = 36;
    static constexpr int kSrcUniDetune = 37;
    static constexpr int kSrcUniSpread = 38;
    static constexpr int kLastSelectableSource = 38;

    cq7voice();

    // message: the engine's four-byte MIDI message. bytes and sound: the part's byte copy and
    // sound array (kNumPartParameters rows). partSources: the part's controller sources by
    // source number (at least 24 floats), or null. counter: the part's note counter.
    void trigger(const uint8_t* message, uint8_t* bytes, const float* sound, float startPitch,
                 const float* partSources, uint64_t counter);
    void retrigger(const uint8_t* message, uint64_t counter);
    void release(const uint8_t* message);
    void release(int velocity);
    void setuni(int index, int count);
    void update(int any);
    // add 1 adds into left and right, 0 overwrites them.
    void process(float* left, float* right, int count, int add);
    // Also gives the filters comb lines of the voice's own where none were lent.
    void setglb(cq7glb* shared);
    // The two filters' comb lines (2 × cq7filter::kCombSize floats), lent by an owner that
    // keeps them apart from the voices, so that what every chunk reads lies close together.
    void setCombLines(float* lines);
    void setIndex(uint64_t counter);

    void vstart();
    void calcmd();
    void modify();
    const float* fmsrc(uint32_t number, uint32_t& step);
    void drive(float* buffer, float amount);
    void drive2(float* buffer, float amount, uint32_t curve, float& mean);
    void extcpy();
    // 0 when the voice has ended.
    int process16();
    // process16 in the steps around its two filters, for a caller that runs the filters of
    // several voices side by side: begin16 up to the first filter's input in filterIn[0] (0
    // when the voice has ended, else kBegun, with kBetween where between16 has work: a drive
    // after the first filter, or the serial routing), between16 from its output to the
    // second's input in filterIn[1], end16 from there to outL and outR, or to left and right
    // (16 samples each) where the caller takes the whole chunk at once, written there or
    // (add) added.
    // These take the path cq7isaPath names; the On forms are compiled for the path kPath.
    static constexpr int kBegun = 1;
    static constexpr int kBetween = 2;
    int begin16();
    void between16();
    void end16(float* left = nullptr, float* right = nullptr, bool add = false);
    template <cq7isa kPath> int begin16On();
    template <cq7isa kPath> void between16On();
    template <cq7isa kPath> void end16On(float* left, float* right, bool add);
    float oscp(int k) const;
    // At the end of a span: the LFOs that only counted chunks stepped on, their part-wide slots
    // written. Deferred (the groups, which write the slots after the span): only those that
    // counted kCountedAtMost chunks step on, the rest keep counting over the spans to come,
    // their slots left to the caller.
    static constexpr uint32_t kCountedAtMost = 64;
    void settleLfos(bool deferred);
    // Whether the chunks may draw from a random register until the sound or the notes
    // change: the noise heard (mixed in, routed to its level, or a source of FM), or an LFO
    // of a random shape.
    bool mayDrawRandom() const;

    // The members in the order a chunk reads them, so that 256 voices' chunks touch as few
    // cache lines as they can: what every chunk reads and writes first, lines aligned; then
    // what only some sounds read (routes, modifiers, noise, input, the output kept between
    // spans); last what only a note's start or a change of the sound reads.
    const float* sound = nullptr;
    uint8_t* bytes = nullptr;
    cq7glb* glb = nullptr;
    const cq7tables* tables = nullptr;
    int32_t state = 0;
    uint8_t note = 0;
    uint8_t velocity = 0;
    uint8_t part = kFreePart;
    uint8_t firstChunk = 0;
    int32_t gliding = 0;
    // Kept by the voice groups over a span: kSpanStepped where a chunk began in it, with the
    // LFOs that only counted their chunks when it began (bits 0 to 2).
    static constexpr uint8_t kSpanStepped = 0x80;
    uint8_t spanLfos = 0;
    // Whether the last chunk rendered its oscillators together, an answer a steady chunk
    // takes (renderOscillators).
    uint8_t plainTogether = 0;
    uint64_t readPos = kChunk;

    float pitch = 0.0f;
    float gliss = 0.0f;
    float prevAmp = 0.0f;
    float uni = 0.0f;
    float amp = 0.0f;
    float steadyBend = 0.0f;

    // The working values (smooth): taken from the targets (base) at the first chunk, then
    // gliding toward them, settled once a chunk moved none of them (until calcmd).
    static constexpr uint8_t kSmoothStart = 0;
    static constexpr uint8_t kSmoothGliding = 1;
    static constexpr uint8_t kSmoothSettled = 2;
    uint8_t smoothing = kSmoothStart;
    // Whether the next chunk may take the working values and gain ramp of the last one, as
    // long as the pitch bend stays at steadyBend (begin16); checked once a steady chunk found
    // the modulators' inputs as the ones at rest were left.
    static constexpr uint8_t kSteadyUnchecked = 1;
    static constexpr uint8_t kSteadyChecked = 2;
    uint8_t steady = 0;
    // The modulators a chunk leaves untouched (updateSources): bit k of unheardLfos while no
    // route, modifier or FM reads LFO k; of lazyLfos while LFO k only counts its chunks
    // (lfoCounted) at the speed lazySpeed; of restingEnvs while envelope k rests at the decay
    // and sustain inputs restIn.
    // Bit k while oscillator k plays a shape (playingOscs), or is off with nothing to do
    // (idleOscs), from the note's start.
    uint8_t playingOscs = 0;
    uint8_t idleOscs = 0;
    // Bit k while filter k is off (it passes its input through), from the note's start; and
    // whether an oscillator or filter takes the noise as its FM source.
    uint8_t filtersOff = 0;
    uint8_t noiseFm = 0;
    uint8_t unheardLfos = 0;
    uint8_t lazyLfos = 0;
    uint8_t restingEnvs = 0;
    // LFO k's part-wide slot (lfo[k].index), -1 for none.
    int8_t lfoSlot[3] = {-1, -1, -1};
    uint32_t lfoCounted[3] = {};
    float lazySpeed[3] = {};
    float speedIn[3] = {};
    float slotAmount[4] = {};

    // What the chunk reads of the sound's rows, taken by calcmd, which the engine calls
    // whenever a row of the sound changes: the selectors as routes in the order they apply,
    // the rest as the values and factors each chunk would compute from the rows.
    struct Route
    {
        uint8_t source;
        uint8_t destination;
        uint8_t slot;  // of the first four matrix slots, whose amounts are modulated
        float amount;  // 2 × the amount row's table value
    };
    struct Modifier
    {
        uint8_t sourceA;  // kNoSource for none
        uint8_t sourceB;  // kNoSource for the constant
        uint8_t operand;
        float constant;
    };
    static constexpr uint8_t kNoSource = 255;
    static constexpr int kMaxRoutes = 16 + int(std::size(kFixedModulations));
    int slotRoutes = 0;
    int routes = 0;
    int routedCount = 0;
    // Whether a route or a modifier reads a modifier; when none does, what they would
    // compute is never heard and is left out.
    uint8_t modifiersHeard = 0;
    uint8_t serial = 0;
    uint8_t driveCurve[2] = {};
    uint8_t input = 0;
    uint8_t inputChannels = 0;
    uint8_t envelopeOn[2] = {};
    float oscBase[3] = {};
    float oscKeytrack[3] = {};
    float oscBend[3] = {};
    float oscDetune[3] = {};
    float velocityScale = 1.0f;
    float envelopeAmount[2] = {};
    float cutoffKeytrack[2] = {};
    float unisonDetune = 0.0f;
    float unisonSpread = 0.0f;
    float filterLevel[2] = {};
    // Read only while an envelope rests, a glide runs, the Fuzz curve plays or a note is
    // looked for.
    float restIn[4][2] = {};
    float target = 0.0f;
    // The Fuzz curve's slow average of each filter path.
    float fuzzMean[2] = {};
    uint32_t key = kFreeKey;

    alignas(64) float envIn[4][4] = {};
    float src[kSources] = {};
    float smooth[kDestinations] = {};
    // The chunk as it passes from begin16 to end16: the destinations' values, the filters'
    // inputs (filtered in place), the gain ramp and the amplitude it ends on (amp).
    float work[kDestinations] = {};
    // The gains of the working values: each filter's mixer gains of the three oscillators, the
    // ring and the noise (or input), bit s where source s has a gain; the pans of the output.
    float mixGain[2][5] = {};
    uint8_t mixGained[2] = {};
    float panGain[4] = {};
    alignas(64) float ramp[kChunk] = {};
    float filterIn[2][kChunk] = {};
    float obuf[3][kChunk] = {};

    alignas(64) cq7lfo lfo[3];
    alignas(64) cq7env env[4]; // filter, amplitude, 3, 4
    alignas(64) cq7osc osc[3];
    alignas(64) cq7filter filter[2]{cq7filter(nullptr), cq7filter(nullptr)};

    alignas(64) float nbuf[kChunk] = {};
    float extbuf[2][kChunk] = {};
    cq7noise noise;
    Route slotRoute[4] = {};
    Route route[kMaxRoutes] = {};
    Modifier modifier[4] = {};
    alignas(64) float outL[kChunk] = {};
    float outR[kChunk] = {};

    float base[kDestinations] = {};
    // The destinations the routes reach, once each: the only values a chunk's modulation can
    // take beyond the finite (the targets are made finite when taken).
    uint8_t routed[kMaxRoutes] = {};
    uint64_t counter = 0;
    // The arpeggiator's glide flag per part (4 bytes); null where there is none.
    const uint8_t* arpglide = nullptr;

private:
    // The steps of process16, in order, compiled into each path's begin16, between16 and end16.
    template <cq7isa kPath> int begin16Steps();
    template <cq7isa kPath> void between16Steps();
    template <cq7isa kPath> void end16Steps(float* left, float* right, bool add);
    int begun() const;
    void glidePitch();
    template <cq7isa kPath> void smoothTargets(float* w);
    bool updateSources(bool checked);
    void liveTargets(float* w);
    void applyMatrix(float* w);
    void applyRoutings(float* w);
    float amplitudeRamp(const float* w, float* gainRamp);
    void renderOscillators(float* w);
    void gainsOf(const float* working);
    template <cq7isa kPath> void mix();
    void driveSteps(float* buffer, float amount, uint32_t curve, float& mean);

    std::unique_ptr<float[]> ownCombLines;

    float v(int row) const;
    uint32_t b(int row) const;
    float bal(int row) const;
    void startLfos();
    bool fmAmountMayRise(int k) const;
    uint8_t steadyEnvs() const;
    void hearLfos();
    void wakeLfo(int k);
    void readRows();
};
