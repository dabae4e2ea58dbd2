// Loads a VST 2.4 instrument that was built against another copy of the interface, so a
// fault in our declarations of the records shows up as a wrong answer or a crash here.

#include "vst2host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace
{
const char* kForeignPlugin = "/usr/lib/vst/amsynth_vst.so";
}

TEST(ForeignPlugin, LoadsAndPlaysThroughOurInterface)
{
    // A missing plug-in fails the test wherever CI is set in the environment, even to an empty
    // value, and skips it elsewhere. Without this split, a build machine that lost the package
    // would stay green while checking nothing.
    if (!std::filesystem::exists(kForeignPlugin))
    {
        if (std::getenv("CI"))
            FAIL() << kForeignPlugin << " is missing: tools/install-deps installs it";
        GTEST_SKIP() << kForeignPlugin << " is not installed (tools/install-deps installs it)";
    }

    Vst2Host host;
    ASSERT_TRUE(host.load(kForeignPlugin)) << host.getError();
    AEffect* effect = host.getEffect();
    EXPECT_EQ(effect->magic, kEffectMagic);
    EXPECT_TRUE(effect->flags & effFlagsIsSynth);
    EXPECT_TRUE(effect->flags & effFlagsCanReplacing);
    EXPECT_EQ(effect->numInputs, 0);
    EXPECT_EQ(effect->numOutputs, 2);
    EXPECT_GT(effect->numParams, 0);
    EXPECT_GT(effect->numPrograms, 0);
    EXPECT_FALSE(host.getString(effGetEffectName).empty());
    EXPECT_FALSE(host.getString(effGetParamName, 0).empty());

    host.start(44100.0f, 512);
    // The note-on (channel 1, key 69, velocity 110) goes out before the first block, so the 20
    // blocks after it, 10240 samples or about 0.23 s, can carry its sound.
    host.sendMidi({Vst2Host::midiEvent(0x90, 69, 110)});

    double energy = 0.0;
    for (int block = 0; block < 20; ++block)
    {
        auto outputs = host.process(512);
        ASSERT_EQ(outputs.size(), 2u);
        for (const auto& channel : outputs)
        {
            for (float sample : channel)
            {
                ASSERT_TRUE(std::isfinite(sample));
                // Squares are summed over both channels, 20480 samples in all. The limit of 1e-3
                // below therefore asks for an RMS level of only about 2.2e-4.
                energy += static_cast<double>(sample) * sample;
            }
        }
    }
    EXPECT_GT(energy, 1e-3) << "a note through our event and time records must sound";
    EXPECT_NE(host.getCalls().size(), 0u);
    host.stop();
    host.unload();
}
