/*
 * Provides the host side for tests of the instrument: a callback that answers from a settable
 * record, and a fixture that opens the instrument in a temporary home. SetUp publishes the record
 * through a global pointer before it constructs the instrument, because the callback has no other
 * way to reach it. A test then calls start() once and render() as often as it needs, which passes
 * MIDI and audio through the plug-in interface. TearDown undoes this in reverse, so one fixture at
 * a time can be live.
 */
#pragma once

#include "morva.h"
#include "signalmeasure.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// The host the instrument talks to in these tests: it answers time info from a record the
// test sets (or none), the capabilities the test lists, and counts what it was asked.
struct TestHost
{
    VstTimeInfo time{};
    bool hasTime = true;
    std::vector<std::string> capabilities;
    // The counters are atomic so that calls from different threads are not lost.
    std::atomic<int> displayUpdates{0};
    std::atomic<int> vendorCalls{0};
    VstInt32 lastVendorIndex = 0;
};

// Null outside a running fixture. The callback then still answers the version, but no time.
inline TestHost* gTestHost = nullptr;

inline VstIntPtr testHostCallback(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float)
{
    TestHost* host = gTestHost;
    switch (opcode)
    {
    case audioMasterVersion:
        return 2400;
    case audioMasterGetTime:
        // Hands out the address of the record itself, so a change a test makes to time is seen
        // without another call.
        return host && host->hasTime ? reinterpret_cast<VstIntPtr>(&host->time) : 0;
    case audioMasterUpdateDisplay:
        if (host)
            ++host->displayUpdates;
        return 1;
    case audioMasterVendorSpecific:
        if (host)
        {
            ++host->vendorCalls;
            host->lastVendorIndex = index;
        }
        return 1;
    default:
        return 0;
    }
}

// Answers capability questions by exact text from the test's list and leaves all else to
// testHostCallback.
inline VstIntPtr canDoHostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                   void* ptr, float opt)
{
    if (opcode == audioMasterCanDo && gTestHost && ptr)
    {
        for (const std::string& capability : gTestHost->capabilities)
            if (capability == static_cast<const char*>(ptr))
                return 1;
        return 0;
    }
    return testHostCallback(effect, opcode, index, value, ptr, opt);
}

// One instrument in a home of its own, opened and started as a host would.
class MorvaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A writable array, since mkdtemp replaces the six X in place.
        char pattern[] = "/tmp/morva-instrument-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        // The search paths must point into the temporary home before the instrument is
        // constructed, or it could pick up the user's own data.
        setenv("XDG_DATA_HOME", (root / "user").c_str(), 1);
        setenv("XDG_DATA_DIRS", (root / "machine").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        host.time.sampleRate = 48000.0;
        host.time.tempo = 120.0;
        host.time.flags = kVstTempoValid;
        gTestHost = &host;
        morva = std::make_unique<Morva>(canDoHostCallback);
    }
    void TearDown() override
    {
        // The instrument goes first, while the host record and its directory still exist for calls
        // made during destruction.
        morva.reset();
        gTestHost = nullptr;
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_DATA_DIRS");
        unsetenv("XDG_CONFIG_HOME");
        std::filesystem::remove_all(root);
    }

    // Kept apart from SetUp so that a test can change the host record or capabilities first. Rate
    // and block size are given before processing is switched on, as VST hosts do.
    void start(float rate = 48000.0f, VstInt32 block = 256)
    {
        morva->dispatcher(effOpen, 0, 0, nullptr, 0.0f);
        morva->dispatcher(effSetSampleRate, 0, 0, nullptr, rate);
        morva->dispatcher(effSetBlockSize, 0, block, nullptr, 0.0f);
        morva->dispatcher(effMainsChanged, 0, 1, nullptr, 0.0f);
    }

    // Sends events through the host's road (the dispatcher) and renders one block.
    std::vector<std::vector<float>> render(VstInt32 frames, const std::vector<VstMidiEvent>& midi = {})
    {
        if (!midi.empty())
            sendMidi(midi);
        // The buffers start at zero and there are always eight, one for each output pointer handed
        // over. No inputs are passed.
        std::vector<std::vector<float>> outputs(8, std::vector<float>(size_t(frames)));
        float* pointers[8];
        for (int i = 0; i < 8; ++i)
            pointers[i] = outputs[size_t(i)].data();
        morva->getAeffect()->processReplacing(morva->getAeffect(), nullptr, pointers, frames);
        return outputs;
    }

    void sendMidi(const std::vector<VstMidiEvent>& midi)
    {
        // VstEvents is declared with room for two pointers only, so longer lists need the extra
        // space behind it.
        std::vector<char> storage(sizeof(VstEvents) + midi.size() * sizeof(VstEvent*));
        auto* events = reinterpret_cast<VstEvents*>(storage.data());
        events->numEvents = VstInt32(midi.size());
        // The event list holds pointers into these copies, which live until the dispatcher
        // returns. The vector must not grow once the pointers are taken.
        std::vector<VstMidiEvent> copies = midi;
        for (size_t i = 0; i < copies.size(); ++i)
            events->events[i] = reinterpret_cast<VstEvent*>(&copies[i]);
        morva->dispatcher(effProcessEvents, 0, 0, events, 0.0f);
    }

    // delta is the frame within the next block at which the event takes effect.
    static VstMidiEvent midi(uint8_t status, uint8_t data1, uint8_t data2, VstInt32 delta = 0)
    {
        VstMidiEvent event{};
        event.type = kVstMidiType;
        event.byteSize = sizeof event;
        event.deltaFrames = delta;
        event.midiData[0] = char(status);
        event.midiData[1] = char(data1);
        event.midiData[2] = char(data2);
        return event;
    }

    std::filesystem::path root;
    TestHost host;
    // Declared after host, so it is destroyed before it even if TearDown has not run.
    std::unique_ptr<Morva> morva;
};
