// Host threads reading the instrument's chunks while its audio thread plays, through the
// built Morva.so: each read is whole and one program's, and no block goes silent for it.

#include <gtest/gtest.h>

#include "aeffectx.h"
#include "modulehome.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr VstInt32 kBlock = 256;
constexpr float kRate = 48000.0f;
constexpr size_t kBlockHeader = 60;

// A host whose callback any thread may enter: it records nothing and answers from constants.
VstIntPtr quietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    static VstTimeInfo time = []
    {
        VstTimeInfo info{};
        info.sampleRate = kRate;
        info.tempo = 120.0;
        info.timeSigNumerator = 4;
        info.timeSigDenominator = 4;
        info.flags = kVstTempoValid | kVstTransportPlaying;
        return info;
    }();
    if (opcode == audioMasterVersion)
        return 2400;
    if (opcode == audioMasterGetTime)
        return reinterpret_cast<VstIntPtr>(&time);
    return 0;
}

class Module
{
public:
    Module()
    {
        handle = dlopen(MORVA_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        using Entry = AEffect* (*)(audioMasterCallback);
        if (auto entry = handle ? reinterpret_cast<Entry>(dlsym(handle, "VSTPluginMain")) : nullptr)
            effect = entry(quietHost);
        if (!effect)
            return;
        dispatch(effOpen);
        dispatch(effSetSampleRate, 0, 0, nullptr, kRate);
        dispatch(effSetBlockSize, 0, kBlock);
        dispatch(effMainsChanged, 0, 1);
        outputs.assign(size_t(effect->numOutputs), std::vector<float>(kBlock));
        for (auto& channel : outputs)
            pointers.push_back(channel.data());
    }
    ~Module()
    {
        if (effect)
        {
            dispatch(effMainsChanged, 0, 0);
            dispatch(effClose);
        }
        if (handle)
            dlclose(handle);
    }
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                       float opt = 0.0f)
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }
    std::vector<uint8_t> chunk(bool program)
    {
        void* data = nullptr;
        const auto length = static_cast<size_t>(dispatch(effGetChunk, program ? 1 : 0, 0, &data));
        const auto* bytes = static_cast<const uint8_t*>(data);
        return bytes ? std::vector<uint8_t>(bytes, bytes + length) : std::vector<uint8_t>();
    }
    // One block on the audio thread, after the given MIDI bytes; answers whether every
    // output stayed all zeros.
    bool play(const std::vector<uint8_t>& midi)
    {
        VstMidiEvent event{};
        event.type = kVstMidiType;
        event.byteSize = sizeof event;
        std::copy_n(midi.begin(), std::min<size_t>(midi.size(), 4), event.midiData);
        VstEvents events{};
        events.numEvents = midi.empty() ? 0 : 1;
        events.events[0] = reinterpret_cast<VstEvent*>(&event);
        dispatch(effProcessEvents, 0, 0, &events);
        effect->processReplacing(effect, nullptr, pointers.data(), kBlock);
        return std::all_of(outputs.begin(), outputs.end(),
                           [](const std::vector<float>& channel)
                           { return std::all_of(channel.begin(), channel.end(), [](float x) { return x == 0.0f; }); });
    }

    void* handle = nullptr;
    AEffect* effect = nullptr;
    std::vector<std::vector<float>> outputs;
    std::vector<float*> pointers;
};

class MorvaState : public ModuleHomeTest
{
protected:
    // The audio thread plays blocks in real time for about a second, each after the MIDI bytes
    // `midi` gives for its number, while two host threads run `read` over and over. Answers how
    // many blocks were all zeros.
    template <typename Midi, typename Read> size_t playWhileTwoRead(Module& module, Midi midi, Read read)
    {
        std::atomic<bool> playing{true};
        std::atomic<bool> stopping{false};
        size_t silent = 0;
        std::thread audio(
            [&]
            {
                using Clock = std::chrono::steady_clock;
                const auto period = std::chrono::duration_cast<Clock::duration>(
                    std::chrono::duration<double>(double(kBlock) / kRate));
                auto due = Clock::now();
                for (int block = 0; playing.load(); ++block)
                {
                    silent += module.play(midi(block));
                    due += period;
                    std::this_thread::sleep_until(due);
                }
            });
        std::vector<std::thread> readers;
        for (int reader = 0; reader < 2; ++reader)
            readers.emplace_back(
                [&]
                {
                    // For a second, and at least twice each, so the two overlap.
                    for (int own = 0; !stopping.load() || own < 2; ++own)
                        read();
                });
        std::this_thread::sleep_for(std::chrono::seconds(1));
        stopping = true;
        for (std::thread& reader : readers)
            reader.join();
        playing = false;
        audio.join();
        return silent;
    }
};

// An autosave beside the window: two threads read program and bank chunks while a note
// sounds, and every copy is what a single reader got before.
TEST_F(MorvaState, TwoThreadsReadWholeChunksWhileItPlays)
{
    Module module;
    ASSERT_NE(module.effect, nullptr);
    ASSERT_FALSE(module.play({0x90, 60, 100})) << "the note sounds";
    const std::vector<uint8_t> program = module.chunk(true);
    const std::vector<uint8_t> bank = module.chunk(false);
    ASSERT_EQ(program.size(), 4 * size_t(module.effect->numParams) + 1);
    std::atomic<int> reads{0};
    std::atomic<int> wrong{0};
    const size_t silent = playWhileTwoRead(
        module, [](int) { return std::vector<uint8_t>(); },
        [&]
        {
            const bool asProgram = reads.fetch_add(1) % 2 == 0;
            wrong += module.chunk(asProgram) != (asProgram ? program : bank);
        });
    EXPECT_EQ(wrong.load(), 0) << "of " << reads.load() << " reads";
    EXPECT_EQ(silent, 0u);
}

// Program changes arrive with every block while two threads read the current program: each
// chunk holds one program's values whole, the values of the program it names.
TEST_F(MorvaState, ReadsUnderProgramChangesGiveOneWholeProgram)
{
    Module module;
    ASSERT_NE(module.effect, nullptr);
    const std::vector<uint8_t> bank = module.chunk(false);
    const size_t values = 4 * size_t(module.effect->numParams);
    const size_t programs = size_t(module.effect->numPrograms);
    ASSERT_GE(bank.size(), programs * (kBlockHeader + values));
    auto valuesOf = [&](size_t number)
    {
        const auto begin = bank.begin() + std::ptrdiff_t(number * (kBlockHeader + values) + kBlockHeader);
        return std::vector<uint8_t>(begin, begin + std::ptrdiff_t(values));
    };
    // The test cycles through programs whose values differ from each other.
    constexpr uint8_t kPrograms[] = {0, 17, 46, 55, 90};
    for (uint8_t a : kPrograms)
        for (uint8_t b : kPrograms)
            ASSERT_TRUE(a == b || valuesOf(a) != valuesOf(b)) << int(a) << " and " << int(b);

    std::atomic<int> reads{0};
    std::atomic<int> torn{0};
    playWhileTwoRead(
        module,
        [&](int block) {
            return std::vector<uint8_t>{0xC0, kPrograms[size_t(block) % std::size(kPrograms)]};
        },
        [&]
        {
            const std::vector<uint8_t> chunk = module.chunk(true);
            ++reads;
            const bool whole = chunk.size() == values + 1 && chunk.back() < programs &&
                               std::equal(chunk.begin(), chunk.end() - 1, valuesOf(chunk.back()).begin());
            torn += !whole;
        });
    EXPECT_EQ(torn.load(), 0) << "of " << reads.load() << " reads";
    EXPECT_GT(reads.load(), 20);
}
} // namespace
