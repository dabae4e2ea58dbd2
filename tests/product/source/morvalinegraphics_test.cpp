#include "cq7filter.h"
#include "cq7glb.h"
#include "cq7lfo.h"
#include "cq7tables.h"
#include "morvalinegraphics.h"
#include "morvatestsupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// The display step per point in 1024ths of a cycle, as the renderer runs a rate over a buffer.
double displayStep(double rate, int count)
{
    return (rate * 128.0 + 128.0) / (count + 1);
}

double wrapPhase(double p)
{
    return p - 2.0 * std::floor((p + 1.0) * 0.5);
}

class MorvaLineGraphicsTest : public MorvaTest
{
protected:
    void set(int64_t row, float real, int32_t part = 0) { morva->setValueRealFromGUI(part, row, real); }
    std::vector<float> draw(int64_t row, int count, int32_t part = 0)
    {
        std::vector<float> points(size_t(count), 9.0f);
        morva->drawShape(points.data(), count, part, row);
        return points;
    }
};
} // namespace

TEST_F(MorvaLineGraphicsTest, RowsWithoutACurveLeaveTheBufferAlone)
{
    for (int64_t row : {0, 1, 53, 83, 128, 175, 211, 227, 444, 458, -1, 100000})
    {
        const std::vector<float> points = draw(row, 64);
        for (float p : points)
            ASSERT_EQ(p, 9.0f) << "row " << row;
    }
    // No points, or no buffer, draw nothing.
    float one = 9.0f;
    morva->drawShape(&one, 0, 0, kRowOsc1Shape);
    morva->drawShape(nullptr, 64, 0, kRowOsc1Shape);
    EXPECT_EQ(one, 9.0f);
    // Every curve row draws, on any part number given.
    for (int64_t row : std::initializer_list<int64_t>{
             kRowOsc1Active, kRowOsc2Wave, kRowOsc3Brilliance, kRowLFO1Shape, kRowLFO2Fade, kRowLFO3Keytrack,
             kRowF1Active, kRowF2Type + 20, kRowEQActive, kRowEQHighGain})
        for (int32_t part : {0, 3, 7, -2})
        {
            const std::vector<float> points = draw(row, 33, part);
            for (float p : points)
                ASSERT_TRUE(p >= -1.0f && p <= 1.0f) << "row " << row << " part " << part << ": " << p;
        }
}

// The LFO curves against the engine's LFO at the phases the display stands for: the start
// phase the engine itself takes from the row, then the display's step per point.
TEST_F(MorvaLineGraphicsTest, LFOShapesAreWhatTheEnginesLFOPlays)
{
    constexpr int kCount = 127;
    constexpr float kSpeed = 7; // one cycle over 128 points
    const auto glb = std::make_unique<cq7glb>();
    glb->setRate(44100.0f);
    struct Case
    {
        uint32_t shape;
        double tolerance;
    } cases[] = {
        {cq7lfo::kSine, 0.1}, {cq7lfo::kTriangle, 0.03}, {cq7lfo::kSquare, 0.01}, {cq7lfo::kSaw, 0.03}};
    for (const Case& c : cases)
        for (int startphase : {1, 40, 100})
        {
            SCOPED_TRACE(testing::Message() << "shape " << c.shape << " startphase " << startphase);
            set(kRowLFO2Shape, float(c.shape));
            set(kRowLFO2Speed, kSpeed);
            set(kRowLFO2Startphase, float(startphase));
            set(kRowLFO2Fade, 64);
            set(kRowLFO2Delay, 0);
            const std::vector<float> points = draw(kRowLFO2Speed, kCount);

            uint8_t bytes[12] = {};
            float values[12] = {};
            bytes[cq7lfo::kShapeRow] = uint8_t(c.shape);
            bytes[cq7lfo::kStartphaseRow] = uint8_t(startphase);
            bytes[cq7lfo::kFadeRow] = 64;
            values[cq7lfo::kStartphaseRow] = float(startphase) / 128.0f;
            values[cq7lfo::kFadeRow] = 0.5f;
            cq7lfo lfo(glb.get());
            lfo.start(bytes, values, -1, 0.5f);
            const double start = lfo.phase;
            lfo.increment = 0.0;
            auto engineAt = [&](double p)
            {
                lfo.phase = wrapPhase(p);
                return lfo.process(0.5f);
            };
            const double step = 2.0 * displayStep(kSpeed, kCount) / 1024.0;
            for (int i = 0; i < kCount; ++i)
            {
                const double p = start + i * step;
                // Not at the jumps of the square and the saw.
                if (std::fabs(engineAt(p + step) - engineAt(p - step)) > 0.5)
                    continue;
                EXPECT_NEAR(points[size_t(i)], engineAt(p), c.tolerance) << "point " << i;
            }
        }
}

TEST_F(MorvaLineGraphicsTest, LFO3StepsAreDrawnAsItsStepsPlay)
{
    constexpr int kCount = 127;
    set(kRowLFO3Shape, float(cq7lfo::kStep));
    set(kRowLFO3Speed, 7);
    set(kRowLFO3Startphase, 1);
    set(kRowLFO3Fade, 64);
    set(kRowLFO3StepCount, 3);
    const float levels[4] = {0, 32, 127, 96};
    for (int k = 0; k < 4; ++k)
        set(kRowLFO3Step1 + k, levels[k]);
    const std::vector<float> points = draw(kRowLFO3Shape, kCount);
    for (int i = 0; i < kCount; ++i)
    {
        const double r = 8.0 + i * displayStep(7, kCount);
        const int k = int(std::fmod(r, 1024.0) / 256.0);
        EXPECT_FLOAT_EQ(points[size_t(i)], levels[k] / 64.0f - 1.0f) << i;
    }
}

TEST_F(MorvaLineGraphicsTest, FadeAndDelayShapeTheAmplitude)
{
    constexpr int kCount = 256;
    set(kRowLFO1Shape, float(cq7lfo::kSquare));
    set(kRowLFO1Speed, 7);
    set(kRowLFO1Startphase, 1);
    struct Case
    {
        int fade;
        int delay;
        int quietUntil; // points before are 0 (fade in) or full (fade out)
        int settledBy;  // points from here are full (fade in) or 0 (fade out)
    } cases[] = {{64, 0, 0, 0}, {64, 64, 64, 64}, {0, 0, 0, 10}, {65, 0, 0, 2}, {0, 127, 127, 137}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "fade " << c.fade << " delay " << c.delay);
        set(kRowLFO1Fade, float(c.fade));
        set(kRowLFO1Delay, float(c.delay));
        const std::vector<float> points = draw(kRowLFO1Shape, kCount);
        const bool fadeIn = c.fade > 63;
        for (int i = 0; i < c.quietUntil; ++i)
            EXPECT_NEAR(std::fabs(points[size_t(i)]), fadeIn ? 0.0f : 1.0f, 1e-4f) << i;
        for (int i = c.settledBy; i < kCount; ++i)
            EXPECT_NEAR(std::fabs(points[size_t(i)]), fadeIn ? 1.0f : 0.0f, 1e-4f) << i;
    }
    // The slowest fade in (127) is still under way at the display's end.
    set(kRowLFO1Fade, 127);
    set(kRowLFO1Delay, 0);
    const std::vector<float> slow = draw(kRowLFO1Shape, kCount);
    EXPECT_GT(std::fabs(slow[kCount - 1]), 0.0f);
    EXPECT_LT(std::fabs(slow[kCount - 1]), 0.5f);
}

// The oscillator curves against the engine's own naive shape tables, at the start phase the
// oscillator takes from the row.
TEST_F(MorvaLineGraphicsTest, OscillatorShapesAreWhatTheOscillatorPlays)
{
    constexpr int kCount = 300;
    const cq7tables& t = getTables();
    struct Case
    {
        int shape;
        const float* table;
        float peak;
        double tolerance;
    } cases[] = {
        {1, t.SawTable[0], 0.1f, 0.03}, {2, t.TriTable[0], 0.315f, 0.05}, {3, t.SineTable, 0.25f, 0.08}};
    for (int64_t first : {kRowOsc1Octave, kRowOsc2Octave, kRowOsc3Octave})
        for (const Case& c : cases)
            for (int startphase : {1, 64, 127})
            {
                SCOPED_TRACE(testing::Message()
                             << "osc row " << first << " shape " << c.shape << " startphase " << startphase);
                const int64_t base = first - kRowOsc1Octave;
                set(kRowOsc1Shape + base, float(c.shape));
                set(kRowOsc1Startphase + base, float(startphase));
                set(kRowOsc1Octave + base, 64);
                set(kRowOsc1Semitone + base, 64);
                set(kRowOsc1Detune + base, 64);
                const std::vector<float> points = draw(kRowOsc1Wave + base, kCount);
                // Centred pitch rows: two whole cycles over the buffer.
                const double step = 2.0 / kCount;
                const double start = double(startphase - 1) * 34087042.0 * 0x1p-32;
                for (int i = 0; i < kCount; ++i)
                {
                    const double cycle = std::fmod(start + i * step, 1.0);
                    const int at = int(cycle * kWaveTableSize);
                    if (c.shape == 1 && (at < 24 || at > kWaveTableSize - 24))
                        continue; // the saw's jump
                    EXPECT_NEAR(points[size_t(i)], c.table[at] / c.peak, c.tolerance) << "point " << i;
                }
            }
}

// An oscillator's picture ends where a cycle ends, one cycle more an octave up and never a
// picket fence: a saw's jumps, counted from its start at phase 0, are its whole cycles.
TEST_F(MorvaLineGraphicsTest, OscillatorPicturesShowWholeCyclesAtEveryOctave)
{
    constexpr int kCount = 240;
    set(kRowOsc1Shape, 1);
    set(kRowOsc1Startphase, 0);
    set(kRowOsc1Semitone, 64);
    set(kRowOsc1Detune, 64);
    const struct
    {
        float octave;
        int cycles;
    } cases[] = {{16, 1}, {40, 1}, {52, 1}, {64, 2}, {76, 3}, {88, 4}, {100, 5}, {112, 6}};
    for (const auto& c : cases)
    {
        set(kRowOsc1Octave, c.octave);
        const std::vector<float> points = draw(kRowOsc1Shape, kCount);
        int jumps = 0;
        for (size_t i = 1; i < points.size(); ++i)
            jumps += points[i] < points[i - 1] - 0.5f ? 1 : 0;
        // The last cycle's jump would come at the point after the buffer.
        EXPECT_EQ(jumps + 1, c.cycles) << "octave row " << c.octave;
        EXPECT_GT(points.back(), 0.5f) << "octave row " << c.octave << ": the picture ends at the cycle's end";
    }
}

TEST_F(MorvaLineGraphicsTest, PulseWidthIsTheWidthThatPlays)
{
    // Two cycles over 2048 points: the pulse's high part in the first 1024 is its duty cycle.
    constexpr int kCount = 2048;
    set(kRowOsc2Shape, 0);
    set(kRowOsc2Startphase, 0);
    for (int wave : {0, 20, 64, 100, 127})
    {
        set(kRowOsc2Wave, float(wave));
        const std::vector<float> points = draw(kRowOsc2Shape, kCount);
        int high = 0;
        for (int i = 0; i < 1024; ++i)
            high += points[size_t(i)] > 0.0f ? 1 : 0;
        const double v = wave / 128.0;
        const double duty = v >= 0.99 ? 0.5 : std::max(0.5 * v * v, 1.0 / 256.0);
        EXPECT_NEAR(high / 1024.0, duty, 1.0 / 256.0) << "wave " << wave;
    }
}

TEST_F(MorvaLineGraphicsTest, WavetablesShowTheirWavesAndHalfwayBlends)
{
    // Two cycles over 128 points: a point on every eighth of the 128 levels.
    constexpr int kCount = 128;
    set(kRowOsc1Startphase, 0);
    const int table = 5;
    set(kRowOsc1Shape, float(4 + table));
    struct Case
    {
        int wave;
        int first;
        int second;
    } cases[] = {{127, 63, 63}, {21, 10, 11}, {0, 0, 0}, {126, 63, 63}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.wave);
        set(kRowOsc1Wave, float(c.wave));
        const std::vector<float> points = draw(kRowOsc1Wave, kCount);
        const float* a = getWave(table, c.first);
        const float* b = getWave(table, c.second);
        const double step = 2.0 * 1024.0 / kCount;
        for (int i = 0; i < kCount; ++i)
        {
            const double r = std::fmod(i * step, 1024.0);
            const int j = int(r / 8.0);
            if (std::fmod(r, 8.0) != 0.0)
                continue; // between two points
            const float expected =
                std::clamp(127.0f * 0.5f * (a[(j + 3) % 128] + b[(j + 3) % 128]), -127.0f, 127.0f);
            EXPECT_NEAR(points[size_t(i)], (std::trunc(expected) + 1.0f) / 127.0f, 1.5f / 127.0f) << i;
        }
    }
}

// The filter curve against the impulse response of the voice's filter at the instance's rate.
TEST_F(MorvaLineGraphicsTest, FilterCurveIsTheMeasuredResponseAtTheInstancesRate)
{
    constexpr int kCount = 200;
    constexpr float kImpulse = 1e-4f;
    for (float rate : {44100.0f, 96000.0f})
    {
        morva.reset();
        morva = std::make_unique<Morva>(canDoHostCallback);
        start(rate);
        for (int type : {0, 1, 3, 6})
            for (int filter : {0, 1})
            {
                SCOPED_TRACE(testing::Message()
                             << "rate " << rate << " type " << type << " filter " << filter);
                const int64_t typeRow = filter == 0 ? kRowF1Type : kRowF2Type;
                const int cutoff = 70, resonance = 90;
                set(typeRow, float(type));
                set(typeRow + (kRowF1Cutoff - kRowF1Type), float(cutoff));
                set(typeRow + (kRowF1Resonance - kRowF1Type), float(resonance));
                // The engine, resumed, takes the changes at the start of a block.
                render(16);
                const std::vector<float> curve = draw(typeRow + 3, kCount);

                const auto glb = std::make_unique<cq7glb>();
                const auto voiceFilter = std::make_unique<cq7filter>();
                glb->setRate(rate);
                voiceFilter->setglb(glb.get());
                uint8_t bytes[2] = {1, uint8_t(type)};
                voiceFilter->init(bytes + 1);
                std::vector<float> impulse(1 << 16, 0.0f), h(impulse.size());
                impulse[0] = kImpulse;
                for (size_t at = 0; at < h.size(); at += 16)
                {
                    float params[3] = {2.0f * float(cutoff) / 128.0f - 1.0f, getTables().Qtable[resonance],
                                       0.0f};
                    voiceFilter->process16(&impulse[at], &h[at], params);
                }
                int compared = 0;
                for (int k = 5; k < kCount; k += 13)
                {
                    const double hz = 5.0 * std::exp2(10.965784 * k / kCount);
                    const float y = curve[size_t(k)];
                    if (y <= 0.0f || y >= 1.0f)
                        continue; // beyond what the display shows
                    const double measured = dB(std::abs(dft(h, hz, rate)) / kImpulse);
                    EXPECT_NEAR(40.0 * (y - 0.5), measured, 0.1) << hz << " Hz";
                    ++compared;
                }
                EXPECT_GT(compared, 8);
            }
    }
}

TEST_F(MorvaLineGraphicsTest, CombTeethStayWithinTheDisplay)
{
    set(kRowF1Type, 8);
    set(kRowF1Cutoff, 32);
    set(kRowF1Resonance, 127);
    const std::vector<float> curve = draw(kRowF1Type, 400);
    float low = 1, high = 0;
    for (float y : curve)
    {
        ASSERT_TRUE(y >= 0.0f && y <= 1.0f) << y;
        low = std::min(low, y);
        high = std::max(high, y);
    }
    EXPECT_GT(high - low, 0.2f) << "teeth, not a flat line";
}

TEST(MorvaLineGraphicsTables, TablesAndTheirLookup)
{
    ASSERT_NE(MorvaLineGraphics::getShapeTable(0), nullptr);
    EXPECT_EQ(MorvaLineGraphics::getShapeTable(0)[0], 4);
    EXPECT_EQ(MorvaLineGraphics::getShapeTable(1)[0], 2);
    EXPECT_EQ(MorvaLineGraphics::getShapeTable(1)[2], 127);
    EXPECT_EQ(MorvaLineGraphics::getShapeTable(2)[1], -127);
    EXPECT_EQ(MorvaLineGraphics::getShapeTable(2)[17], 127);
    EXPECT_EQ(MorvaLineGraphics::getShapeTable(3), nullptr);
    EXPECT_EQ(MorvaLineGraphics::getShapeTable(8), nullptr);
    // On a point the lookup is the point; halfway it is the middle.
    const int8_t* triangle = MorvaLineGraphics::getShapeTable(1) + 1;
    EXPECT_EQ(MorvaLineGraphics::lookupTable(triangle, 256, 8), 127);
    EXPECT_EQ(MorvaLineGraphics::lookupTable(triangle, 128, 8), 63);
    EXPECT_EQ(MorvaLineGraphics::lookupTable(triangle, 768, 8), -127);
    EXPECT_EQ(MorvaLineGraphics::lookupTable(triangle, 1023, 8), -1);
}

TEST(MorvaLineGraphicsTables, NoiseAndDegenerateRatesStayInRange)
{
    MorvaLineGraphics graphics(nullptr);
    std::vector<float> points(500, 9.0f);
    graphics.showNoise(points.data(), int32_t(points.size()));
    for (float p : points)
        ASSERT_TRUE(p >= -1.0f && p <= 1.0f) << p;
    for (float rate : {0.0f, -1e9f, 1e30f, NAN, INFINITY})
    {
        WAVEDISPLAY display;
        display.mode = WAVEDISPLAY::kTable;
        display.points = MorvaLineGraphics::getShapeTable(0) + 1;
        display.rate = rate;
        display.startPhase = 255;
        graphics.showWaveform(points.data(), int32_t(points.size()), display);
        for (float p : points)
            ASSERT_TRUE(p >= -1.0f && p <= 1.0f) << "rate " << rate << ": " << p;
    }
}

// The editor draws while the audio thread plays and takes automation of the very rows drawn.
TEST_F(MorvaLineGraphicsTest, CurvesDrawWhileTheAudioThreadChangesTheirRows)
{
    start(48000.0f, 128);
    set(kRowEQActive, 1);
    std::atomic<bool> running{true};
    std::thread audio(
        [&]
        {
            std::vector<std::vector<float>> buffers(8, std::vector<float>(128));
            float* pointers[8];
            for (int i = 0; i < 8; ++i)
                pointers[i] = buffers[size_t(i)].data();
            AEffect* effect = morva->getAeffect();
            for (int block = 0; running.load(); ++block)
            {
                const float x = float(block % 100) / 100.0f;
                for (int64_t row : {int64_t(kRowEQLowGain), int64_t(kRowF1Cutoff), int64_t(kRowF1Type)})
                    effect->setParameter(effect, VstInt32(row), x);
                effect->processReplacing(effect, nullptr, pointers, 128);
            }
        });
    for (int i = 0; i < 50; ++i)
        for (int64_t row : {int64_t(kRowEQLowGain), int64_t(kRowF1Cutoff)})
            for (float point : draw(row, 200))
                ASSERT_TRUE(std::isfinite(point));
    running = false;
    audio.join();
}
