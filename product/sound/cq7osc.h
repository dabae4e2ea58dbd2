#pragma once

#include "cq7glb.h"
#include "cq7isa.h"

#include <cstdint>

// One oscillator of a voice: a band-limited pulse, saw, triangle or sine, or one of the
// wavetables, with frequency modulation, hard sync to oscillator 3 (oscillator 2 only), a
// square sub-oscillator and a brilliance control. Renders 16 samples per call.
//
// Edge positions run on a timeline in 1/256 samples that advances 4096 per pulse chunk. They
// are 64-bit: at the lowest pitch a period is 131 s, which at 96 kHz and above no longer fits
// the differences of a 32-bit timeline.
class alignas(64) cq7osc
{
public:
    // Shapes as setshape takes them.
    static constexpr uint32_t kOff = 0;
    static constexpr uint32_t kPulse = 1;
    static constexpr uint32_t kSaw = 2;
    static constexpr uint32_t kTriangle = 3;
    static constexpr uint32_t kSine = 4;
    static constexpr uint32_t kFirstWavetable = 5;
    static constexpr uint32_t kLastWavetable = 72;

    cq7osc();
    explicit cq7osc(cq7glb* shared);

    void setglb(cq7glb* shared) { glb = shared; }
    // Shapes above kLastWavetable play silence.
    void setshape(uint32_t newShape, bool limit);
    void setBrilliance(float b);
    void initpw(int32_t startphase, float width, float pitch);
    // params: pitch, FM amount, wave. sub: division and level, or null.
    void process16(float* out, const float* params, const float* sub);
    // Whether process16 would render this chunk as a plain wave whose cycle ends nobody hears
    // (no marks, no sub-oscillator); a voice renders such chunks together with plainWaves,
    // whose table reads then overlap.
    bool quietPlain(const float* params, const float* sub) const;
    // process16 of oscillators whose quietPlain holds, in turn.
    template <cq7isa kPath>
    static void plainWaves(cq7osc* const* oscs, float* const* outs, int count);

    // What a plain chunk reads and writes (quietPlain, plainWaves) comes first, in 64 bytes:
    // one cache line of the class, aligned to them, so that many voices' chunks touch few lines.
    // The band-limited table and the step of the last plain chunk's pitch, table set and
    // rate (NaN: none).
    const float* stepTable = nullptr;
    const float* const* stepSet = nullptr;
    const float* const* waveSet = nullptr;
    cq7glb* glb = nullptr;
    uint32_t phase = 0;
    float lastSample = 0.0f;
    float brilliance = 0.0f;
    float stepPitch = __builtin_nanf("");
    uint32_t stepRate = 0;
    uint32_t stepIncrement = 0;
    float subLevel = 0.0f;
    uint8_t shape = 0;
    uint8_t sync = 0;
    // Whether a sync follower reads the edges this oscillator leaves in the shared marks; a
    // voice clears it where none does, and the oscillator then leaves the marks alone.
    uint8_t marksHeard = 1;

    // Set by the voice: a 16-sample buffer with step 1 or a control value with step 0.
    const float* fmSource = nullptr;
    uint32_t fmStep = 0;

    // The pulse's schedule. edgeDirection is the direction of the next edge (+1 it rises);
    // periodStart is where the next period begins once the current one has risen.
    int64_t nextEdge = 0;
    int64_t periodStart = 0;
    int64_t nextFall = 0;
    int32_t edgeDirection = 1;
    float lastPeriod = 0.0f;
    // What is left of a period below 1/256 sample, carried on so the pitch does not drift.
    double periodRemainder = 0.0;
    float integrator = -0.125f;
    float fmAccumulator = 0.0f;

    int32_t wavetable = 0;
    uint32_t waveLimit = 63;
    int64_t chunkPosition = 0;

    int32_t subCountdown = 0;
    int32_t subDivision = 0;
    int32_t subSign = -1;
    int32_t subHalf = 0;
    float subIntegrator = 0.125f;
    float subEdges[32] = {};
    float edges[16 + 8] = {};

    int32_t brillianceThreshold = 0;
    const cq7tables* tables = nullptr;

private:
    template <bool kFM, bool kSync>
    void pulseChunk(float* out, float pitch, float width, float amount);
    void pulse(float* out, float pitch, float width);
    void pulseFM(float* out, float pitch, float width, float amount);
    void pulseSync(float* out, float pitch, float width);
    void pulseSyncFM(float* out, float pitch, float width, float amount);
    void runEdges(int64_t until, double period, float width);
    void beginPeriod(int64_t at, double period, float width);
    void startPulseAt(double cycleFraction, float width, float pitch);

    template <bool kFM>
    void waveChunk(float* out, float pitch, float amount);
    // Whether a plain chunk at this pitch takes the table and step of the last one.
    bool stepKept(float pitch) const;
    void takeStep(float pitch, float depth, bool kept);
    template <cq7isa kPath>
    void plainWave(float* out);
    void cycleEnds(uint32_t wraps, uint32_t start, uint32_t increment);
    void processWave(float* out, float pitch);
    void processWaveFM(float* out, float pitch, float amount);

    template <bool kFM>
    void wavetableChunk(float* out, float pitch, float wave, float amount);
    void processWT2(float* out, float pitch, float wave);
    void processWT2FM(float* out, float pitch, float wave, float amount);

    void setedge(int32_t position, float direction);
    void subsyncedge(int32_t position);
    void addsub(float* out);
    void clearMarks();
    bool syncing() const;
    // Whether a cycle's end changes anything: the marks a follower reads, the sub-oscillator.
    bool edgesHeard() const;
};

// In line: a voice asks it of every sounding oscillator every chunk.
inline bool cq7osc::quietPlain(const float* params, const float* sub) const
{
    if (shape < kSaw || shape > kSine || (sub != nullptr && sub[1] > 0.0f) || (!sync && marksHeard))
        return false;
    if (params[1] > 0.0f && fmSource != nullptr)
        return false;
    const float p = params[0];
    const float pitch = p > -1.0f ? (p < 1.0f ? p : 1.0f) : -1.0f;
    return pitch == stepPitch && waveSet == stepSet && glb->rateCount == stepRate &&
           !(sync != 0 && glb->syncMarkCount > 0);
}
