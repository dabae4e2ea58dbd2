// Drives the built Morva.so from outside, through the entry a host uses.

#include "allocationcounter.h"
#include "vst2host.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace
{
// The module makes its library folders and reads its preferences in a home of the test's own.
class MorvaModule : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/morva-module-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        home = pattern;
        for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS"})
            setenv(variable, (home / variable).c_str(), 1);
        ASSERT_TRUE(host.load(MORVA_MODULE_PATH)) << host.getError();
    }
    void TearDown() override
    {
        host.unload();
        for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS"})
            unsetenv(variable);
        std::filesystem::remove_all(home);
    }
    std::filesystem::path home;
    Vst2Host host;
};
} // namespace

TEST_F(MorvaModule, ExportsBothEntryNames)
{
    EXPECT_TRUE(host.hasEntry("VSTPluginMain"));
    EXPECT_TRUE(host.hasEntry("main"));
    EXPECT_FALSE(host.hasEntry("createEffectInstance")) << "only the entries are exported";
}

TEST_F(MorvaModule, HostSeesTheInstrumentsIdentity)
{
    AEffect* effect = host.getEffect();
    EXPECT_EQ(effect->magic, kEffectMagic);
    EXPECT_EQ(effect->numInputs, 0);
    EXPECT_EQ(effect->numOutputs, 8);
    EXPECT_EQ(effect->numPrograms, 128);
    EXPECT_EQ(effect->version, 0x10800);
    EXPECT_EQ(effect->flags & 0x130, 0x130) << "an instrument, replacing, with programs as chunks";
    EXPECT_EQ(host.getString(effGetEffectName), "Morva");
    EXPECT_EQ(host.getString(effGetProductString), "Morva");
    EXPECT_EQ(host.getString(effGetVendorString), "Corvane");
    EXPECT_EQ(host.dispatch(effGetVendorVersion), 0x10800);
    EXPECT_EQ(host.dispatch(effGetVstVersion), 2400);
    EXPECT_EQ(host.dispatch(effGetPlugCategory), kPlugCategSynth);
    EXPECT_EQ(host.canDo("receiveVstMidiEvent"), 1);
    EXPECT_EQ(host.canDo("receiveVstTimeInfo"), 1);
    EXPECT_EQ(host.canDo("offline"), -1);
}

TEST_F(MorvaModule, OpensProcessesAndCloses)
{
    host.start(48000.0f, 256);
    host.sendMidi({Vst2Host::midiEvent(0x90, 60, 100)});
    auto outputs = host.process(256);
    ASSERT_EQ(outputs.size(), 8u);
    for (const auto& channel : outputs)
    {
        ASSERT_EQ(channel.size(), 256u);
        for (float sample : channel)
            ASSERT_EQ(sample, 0.0f);
    }
    host.stop();
    host.unload();
    EXPECT_EQ(host.getEffect(), nullptr);
}

TEST_F(MorvaModule, OddHostCallsAreRefusedHarmlessly)
{
    AEffect* effect = host.getEffect();
    EXPECT_EQ(host.dispatch(9999), 0);
    EXPECT_EQ(host.dispatch(-3), 0);
    EXPECT_EQ(host.dispatch(effGetEffectName, 0, 0, nullptr), 0);
    EXPECT_EQ(host.dispatch(effCanDo, 0, 0, nullptr), 0);
    EXPECT_EQ(host.dispatch(effProcessEvents, 0, 0, nullptr), 0);
    EXPECT_EQ(host.dispatch(effSetChunk, 0, 100, nullptr), 0);

    host.dispatch(effSetProgram, 0, 128);
    host.dispatch(effSetProgram, 0, -1);
    EXPECT_EQ(host.dispatch(effGetProgram), 0);

    effect->setParameter(effect, 5000, 0.5f);
    EXPECT_EQ(effect->getParameter(effect, -1), 0.0f);
    effect->processReplacing(effect, nullptr, nullptr, 64);
    EXPECT_EQ(effect->magic, kEffectMagic);
}

TEST_F(MorvaModule, AudioThreadCallsDoNotAllocate)
{
    host.start(44100.0f, 128);
    AEffect* effect = host.getEffect();
    std::vector<std::vector<float>> buffers(8, std::vector<float>(128));
    std::vector<float*> outputs;
    for (auto& buffer : buffers)
        outputs.push_back(buffer.data());
    VstMidiEvent note = Vst2Host::midiEvent(0x90, 64, 90, 17);
    VstEvents events{};
    events.numEvents = 1;
    events.events[0] = reinterpret_cast<VstEvent*>(&note);

    size_t allocations = 0;
    {
        AllocationScope scope;
        for (int block = 0; block < 16; ++block)
        {
            effect->dispatcher(effect, effProcessEvents, 0, 0, &events, 0.0f);
            effect->processReplacing(effect, nullptr, outputs.data(), 128);
            effect->setParameter(effect, 0, 0.5f);
        }
        allocations = scope.count();
    }
    EXPECT_EQ(allocations, 0u);
    host.stop();
}
