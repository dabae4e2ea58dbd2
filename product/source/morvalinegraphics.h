#pragma once

#include <cstdint>

class Morva;

// One curve of a shape display: a pulse, random levels, LFO steps or a point table, run over
// the display at a rate, with a start phase, a delay and a fade.
struct WAVEDISPLAY
{
    enum Mode : uint8_t
    {
        kPulse = 0,
        kRandom = 1,
        kTable = 2,
        kSteps = 3,
    };
    static constexpr int kMaxSteps = 16;

    Mode mode = kPulse;
    // kTable: 2^n + 1 points.
    const int8_t* points = nullptr;
    uint8_t n = 4;
    uint8_t startPhase = 0;
    float rate = 0;
    uint8_t delay = 0;
    uint8_t fade = 64;
    uint8_t width = 0;
    // kSteps: the levels, -1..+1, and how many of them make one cycle.
    float steps[kMaxSteps] = {};
    uint8_t stepCount = 1;
    // When above 0: this many whole cycles over the buffer, whatever the rate.
    uint8_t cycles = 0;
    // When 0 or more: where the first point lies in the cycle, in 1024ths, instead of the start
    // phase's eighths.
    float startAt = -1;
};

// Fills the point buffers of the editor's shape displays from the current sound of a part:
// the oscillators' and LFOs' shapes, the filters' responses and the equalizer's curve. The
// shapes are drawn in the phase, width and level the engine plays them; the responses come
// from the engine's own coefficients at the instance's rate. Main thread only.
class MorvaLineGraphics
{
public:
    explicit MorvaLineGraphics(Morva* plugIn) : plugIn(plugIn) {}
    virtual ~MorvaLineGraphics() = default;
    MorvaLineGraphics(const MorvaLineGraphics&) = delete;
    MorvaLineGraphics& operator=(const MorvaLineGraphics&) = delete;

    // One point per column; a row that has no curve leaves the buffer as it is.
    virtual void drawShape(float* points, int32_t count, int32_t part, int64_t row);
    virtual void showWaveform(float* points, int32_t count, const WAVEDISPLAY& display);
    virtual void showNoise(float* points, int32_t count);
    virtual void showOsc(float* points, int32_t count, int32_t part, int64_t first);
    virtual void showLFO(float* points, int32_t count, int32_t part, int64_t first);
    // The schematic filter curve and the comb have no caller: the engine draws both.
    virtual void showFilterResponse(float* points, int32_t count, int32_t part, int64_t row);
    virtual void showComb(float* points, int32_t count, int32_t part, int64_t row);
    // The point table at a 10-bit position, linearly between its points.
    static int8_t lookupTable(const int8_t* points, int32_t position, int32_t shift);
    // The whole cycles an oscillator's picture shows at a display rate: one more for each
    // octave up, from one at the lowest pitches to six, so high pitches stay readable.
    static int oscillatorCycles(float rate);
    virtual uint8_t getCachedValue(int32_t part, int64_t row);

    // The sine, triangle and rising ramp tables in a row, each its size exponent and then its
    // 2^n + 1 points; null past the last.
    static const int8_t* getShapeTable(int32_t k);

private:
    Morva* plugIn;
};

// The drawing case of the oscillators' shapes 0 to 3 and of the LFOs' shapes 0 to 7.
extern const uint8_t kOscShapes[4];
extern const uint8_t kLFOShapes[8];
// Filter type to the kind of the schematic curve; the program migration reads it too.
extern const uint8_t kFilterTypes[12];
extern const int8_t gNewLFOShape[];
extern const WAVEDISPLAY gNoise;
