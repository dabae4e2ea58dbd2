// Every sample rate a host may run the instrument at, through the built Morva.so: effects
// and equalizer at their extremes, and random programs, stay finite and bounded.

#include "modulehome.h"
#include "vst2host.h"

#include <gtest/gtest.h>

#include "morvaparameterrows.h"
#include "morvaparametertables.h"
#include "morvavocabulary.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr float kRates[] = {8000.0f, 11025.0f, 22050.0f, 44100.0f, 96000.0f, 192000.0f, 384000.0f};
// Rates no host should ask for, which the instrument must survive all the same.
constexpr float kLowRates[] = {1000.0f, 4000.0f, 7999.0f};
constexpr VstInt32 kFrames = 1024;
// Far above what a sound reaches (a resonant effect at full feedback, a full equalizer
// boost), far below where a filter that runs away ends up within a fraction of a second.
constexpr float kBound = 1e4f;

// One instance at one rate, with the rows it sets and the notes it plays.
class RatedInstance
{
public:
    explicit RatedInstance(float rate) : rate(rate)
    {
        loaded = host.load(MORVA_MODULE_PATH);
        if (loaded)
            host.start(rate, kFrames);
    }
    ~RatedInstance()
    {
        if (loaded)
            host.stop();
    }

    void set(int64_t part, int64_t row, float normalized)
    {
        AEffect* effect = host.getEffect();
        effect->setParameter(effect, VstInt32(part * kNumPartParameters + row), normalized);
    }
    static float normalOf(int64_t row, float real)
    {
        const StaticParameterType& type = kProgramPartParameter[row];
        return (real - type.minValue) / (type.maxValue - type.minValue);
    }

    // Notes on a channel (5: every part) for about `seconds`, then all notes off. Answers
    // the largest magnitude on any output, or infinity for a sample that is not finite.
    float play(double seconds, int channel, std::initializer_list<unsigned char> notes)
    {
        const auto status = static_cast<unsigned char>(channel - 1);
        std::vector<VstMidiEvent> on;
        for (unsigned char note : notes)
            on.push_back(Vst2Host::midiEvent(0x90 | status, note, 127));
        host.sendMidi(on);
        float peak = 0.0f;
        const int blocks = std::max(1, int(std::lround(seconds * rate / kFrames)));
        for (int block = 0; block < blocks; ++block)
            for (const std::vector<float>& channelSamples : host.process(kFrames))
                for (float sample : channelSamples)
                    peak = std::isfinite(sample) ? std::max(peak, std::fabs(sample))
                                                 : std::numeric_limits<float>::infinity();
        host.sendMidi({Vst2Host::midiEvent(0xB0 | status, 123, 0)});
        return peak;
    }
    // A chord from the lowest note on every part, for one block.
    float playChord() { return play(0.0, 5, {0, 36, 79}); }

    float rate;
    bool loaded = false;
    Vst2Host host;
};

class MorvaRates : public ModuleHomeTest
{
protected:
    // Runs `check` for every rate, each instance on a thread of its own as hosts run them.
    template <typename Check, size_t N = std::size(kRates)>
    void atEveryRate(Check check, const float (&rates)[N] = kRates)
    {
        std::vector<std::unique_ptr<RatedInstance>> instances;
        for (float rate : rates)
        {
            instances.push_back(std::make_unique<RatedInstance>(rate));
            ASSERT_TRUE(instances.back()->loaded) << instances.back()->host.getError();
        }
        std::vector<std::string> failures(instances.size());
        std::vector<std::thread> threads;
        for (size_t i = 0; i < instances.size(); ++i)
            threads.emplace_back([&, i] { failures[i] = check(*instances[i]); });
        for (std::thread& thread : threads)
            thread.join();
        for (size_t i = 0; i < instances.size(); ++i)
            EXPECT_EQ(failures[i], "") << rates[i] << " Hz";
    }
};

// What the rows of an effect slot or the equalizer are set to: all at their lowest, all at
// their highest, and the two alternations of both.
enum class Pattern
{
    kLowest,
    kHighest,
    kEvenHigh,
    kOddHigh,
};

float valueOf(Pattern pattern, int64_t k)
{
    switch (pattern)
    {
    case Pattern::kLowest:
        return 0.0f;
    case Pattern::kHighest:
        return 1.0f;
    case Pattern::kEvenHigh:
        return k % 2 == 0 ? 1.0f : 0.0f;
    case Pattern::kOddHigh:
        return k % 2 == 1 ? 1.0f : 0.0f;
    }
    return 0.0f;
}

constexpr Pattern kPatterns[] = {Pattern::kLowest, Pattern::kHighest, Pattern::kEvenHigh, Pattern::kOddHigh};

std::string describe(const char* what, int kind, Pattern pattern, float peak)
{
    return std::string(what) + " " + std::to_string(kind) + ", pattern " + std::to_string(int(pattern)) +
           ": peak " + std::to_string(peak) + "; ";
}
} // namespace

TEST_F(MorvaRates, EveryEffectAndTheEqualizerAtTheirExtremesStayBounded)
{
    atEveryRate(
        [](RatedInstance& instance)
        {
            std::string failures;
            // The first slot of every part plays the kind, wet only.
            for (int kind = 0; kind < kNumFXKinds; ++kind)
                for (Pattern pattern : kPatterns)
                {
                    for (int64_t part = 0; part < kNumParts; ++part)
                    {
                        instance.set(part, kRowFX2Active, 0.0f);
                        instance.set(part, kRowFX1Active, 1.0f);
                        instance.set(part, kRowFX1Type, RatedInstance::normalOf(kRowFX1Type, float(kind)));
                        instance.set(part, kRowFX1Mix, 1.0f);
                        for (int64_t row = kRowFX1Mix + 1; row < kRowFX1Active + kFXRows; ++row)
                            instance.set(part, row, valueOf(pattern, row - kRowFX1Type));
                    }
                    if (const float peak = instance.play(0.05, 5, {0, 36, 79}); !(peak <= kBound))
                        failures += describe("effect kind", kind, pattern, peak);
                }
            for (int64_t part = 0; part < kNumParts; ++part)
                instance.set(part, kRowFX1Active, 0.0f);

            // Every band at one end of its range, at the three qualities and gains where
            // their coefficients are hardest to hold. Poles just outside the unit circle
            // take a few thousand samples to show.
            struct EqCase
            {
                float frequency, quality, gain;
            };
            for (EqCase c : {EqCase{0, 0, 0}, EqCase{0, 0, 1}, EqCase{0, 0.5f, 0.86f}, EqCase{0, 0.5f, 1},
                             EqCase{0, 1, 0}, EqCase{0, 1, 0.86f}, EqCase{0, 1, 1}, EqCase{1, 0, 1},
                             EqCase{1, 1, 0}, EqCase{1, 1, 1}})
            {
                for (int64_t part = 0; part < kNumParts; ++part)
                {
                    instance.set(part, kRowEQActive, 1.0f);
                    for (int64_t band = 0; band < 4; ++band)
                    {
                        const int64_t first = kRowEQLowFrequency + band * kEQBandRows;
                        instance.set(part, first, c.frequency);
                        instance.set(part, first + 1, c.quality);
                        instance.set(part, first + 2, c.gain);
                    }
                }
                if (const float peak = instance.play(0.2, 1, {0}); !(peak <= kBound))
                    failures += "equalizer at frequency " + std::to_string(c.frequency) + ", quality " +
                                std::to_string(c.quality) + ", gain " + std::to_string(c.gain) + ": peak " +
                                std::to_string(peak) + "; ";
            }
            return failures;
        });
}

namespace
{
// Programs of random values in every row: answers what went out of bounds.
std::string playRandomPrograms(RatedInstance& instance, int programs)
{
    std::mt19937 random(uint32_t(instance.rate));
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const auto count = size_t(instance.host.getEffect()->numParams);
    int failed = 0;
    float worst = 0.0f;
    for (int program = 0; program < programs; ++program)
    {
        // A program chunk: every value big-endian, then the program number.
        std::vector<uint8_t> chunk;
        for (size_t i = 0; i < count; ++i)
        {
            const float value = unit(random);
            uint32_t bits = 0;
            std::memcpy(&bits, &value, sizeof bits);
            for (int shift = 24; shift >= 0; shift -= 8)
                chunk.push_back(uint8_t(bits >> shift));
        }
        chunk.push_back(0);
        if (instance.host.dispatch(effSetChunk, 1, VstIntPtr(chunk.size()), chunk.data()) != 1)
            return std::string("a program chunk was refused");
        const float peak = instance.playChord();
        if (!(peak <= kBound))
            ++failed;
        worst = std::max(worst, peak);
    }
    return failed == 0 ? std::string()
                       : std::to_string(failed) + " programs out of bounds, the worst at " + std::to_string(worst);
}
} // namespace

TEST_F(MorvaRates, RandomProgramsStayBounded)
{
    atEveryRate([](RatedInstance& instance) { return playRandomPrograms(instance, 200); });
}

// A rate below what the filters are designed for is not taken: the output stays finite and
// bounded, whatever the program.
TEST_F(MorvaRates, RatesBelowTheLowestStayBounded)
{
    atEveryRate([](RatedInstance& instance) { return playRandomPrograms(instance, 100); }, kLowRates);
}
