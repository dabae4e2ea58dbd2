// The programs that play random values (random and sample-and-hold LFOs, LFOs without a start
// phase, noise, random arpeggio steps) sound the same to the bit from every fresh instance of
// the module from disk, whatever the process played before or plays beside it.

#include "modulehome.h"
#include "vst2host.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr float kRate = 48000.0f;
constexpr VstInt32 kBlock = 512;
constexpr int kBlocks = 120; // 1.3 s, a few gusts and sequencer steps

const char* const kRandomPrograms[] = {"Wind Machine", "Ghost Note Seq", "Sample and Hold", "Random Seq",
                                       "Radio Tuning", "Deep Space",     "Robot Voice",     "Tine Tremolo"};

class MorvaRandom : public ModuleHomeTest
{
protected:
    std::unique_ptr<Vst2Host> open()
    {
        auto host = std::make_unique<Vst2Host>();
        EXPECT_TRUE(host->load(MORVA_MODULE_PATH)) << host->getError();
        host->start(kRate, kBlock);
        return host;
    }
};

int programNamed(Vst2Host& host, const std::string& name)
{
    for (int program = 0; program < 128; ++program)
        if (host.getString(effGetProgramNameIndexed, program) == name)
            return program;
    return -1;
}

// A program chosen, a chord on every active part held for most of the render, block by block.
struct Playing
{
    Vst2Host& host;
    std::vector<float> out;
    int block = 0;

    Playing(Vst2Host& h, int program) : host(h) { host.dispatch(effSetProgram, 0, program); }
    void step()
    {
        if (block == 0)
            host.sendMidi({Vst2Host::midiEvent(0x94, 48, 100), Vst2Host::midiEvent(0x94, 60, 90),
                           Vst2Host::midiEvent(0x94, 67, 80)});
        if (block == kBlocks * 3 / 4)
            host.sendMidi({Vst2Host::midiEvent(0x84, 48, 0), Vst2Host::midiEvent(0x84, 60, 0),
                           Vst2Host::midiEvent(0x84, 67, 0)});
        for (const auto& channel : host.process(kBlock))
            out.insert(out.end(), channel.begin(), channel.end());
        ++block;
    }
    std::vector<float> all()
    {
        while (block < kBlocks)
            step();
        return out;
    }
};

float peak(const std::vector<float>& samples)
{
    float most = 0.0f;
    for (float sample : samples)
        most = std::max(most, sample < 0.0f ? -sample : sample);
    return most;
}
} // namespace

// A fresh instance plays a program as the first instance did, after that one has gone on to
// play every other program of the list, and also while it still plays the same program beside
// it, block for block.
TEST_F(MorvaRandom, AFreshInstancePlaysAsTheFirstWhateverElsePlays)
{
    auto first = open();
    std::vector<int> programs;
    for (const char* name : kRandomPrograms)
    {
        programs.push_back(programNamed(*first, name));
        ASSERT_GE(programs.back(), 0) << name;
    }
    std::vector<std::vector<float>> expected;
    for (int program : programs)
    {
        auto fresh = open();
        expected.push_back(Playing(*fresh, program).all());
        EXPECT_GT(peak(expected.back()), 0.01f) << kRandomPrograms[expected.size() - 1] << " is heard";
        // The first instance keeps drawing: every program of the list, one after another.
        Playing(*first, program).all();
    }
    for (size_t i = 0; i < programs.size(); ++i)
    {
        auto later = open();
        EXPECT_TRUE(Playing(*later, programs[i]).all() == expected[i])
            << kRandomPrograms[i] << " after the process played the others";
        auto one = open();
        auto other = open();
        Playing a(*one, programs[i]), b(*other, programs[i]);
        for (int block = 0; block < kBlocks; ++block)
        {
            a.step();
            b.step();
        }
        EXPECT_TRUE(a.out == expected[i]) << kRandomPrograms[i] << " beside another instance";
        EXPECT_TRUE(b.out == expected[i]) << kRandomPrograms[i] << " beside another instance";
    }
}
