// A hosted plug-in driven through the library: MIDI lists, rendering in place and through
// channel maps, its editor, parameters, programs and MIDI program names.

#include "cvst2host.h"
#include "hostfixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Each test gets a fresh host whose buffer size and rate are set before LoadPlugin, since a
// plug-in loaded without them is not initialized and could not render. The fixture member is
// declared before host, so it is destroyed after it and the probe outlives the plug-in. The tests
// use plugin as a plain pointer and never delete it.
class HostedFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests may use
        // plugin without checking it again.
        ASSERT_TRUE(fixture.Ready());
        host.SetBufferSize(64);
        host.SetSampleRate(44100.0f);
        plugin = host.LoadPlugin(fixture.Path());
        ASSERT_NE(plugin, nullptr);
        // The tests compare event totals, so anything counted during loading is dropped here.
        fixture.Probe().events = 0;
    }

    HeldFixture fixture{HOST_FIXTURE_NORMAL_PATH};
    CVst2Host host;
    CVst2Plugin* plugin = nullptr;
};

// The fourth MIDI byte and the field after it stay 0. A destination of -1 reaches the plug-in
// whatever its master index; another number must equal that index.
SMidiMsg message(unsigned char status, unsigned char data1, unsigned char data2, int64_t destination)
{
    SMidiMsg midi{{status, data1, data2, 0}, 0, destination};
    return midi;
}
} // namespace

TEST_F(HostedFixture, SendsTheMessagesAddressedToIt)
{
    plugin->SetMasterIndex(3);
    // With master index 3 the messages for -1 and 3 arrive and the one for 5 does not, so the
    // count is 2 and the last note seen is 61.
    host.ProcessEvents({message(0x90, 60, 100, -1), message(0x90, 61, 100, 3), message(0x90, 62, 100, 5)});
    EXPECT_EQ(fixture.Probe().events, 2);
    EXPECT_EQ(fixture.Probe().lastMidi[1], 61);

    std::vector<SMidiMsg> flood(400, message(0xB0, 1, 2, -1));
    plugin->ProcessEvents(flood);
    // Of the 400 messages the last 100 are dropped and not sent in a second list, which brings the
    // total to 302.
    EXPECT_EQ(fixture.Probe().events, 2 + 300) << "one list holds 300 events";

    // Each raw event takes two unsigned longs, so event i starts at raw[2 * i]. Only its first
    // four bytes are filled; the rest stay zero.
    std::vector<unsigned long> raw(2 * 400, 0);
    std::vector<unsigned long> offsets(400, 0);
    for (size_t i = 0; i < 400; ++i)
    {
        const unsigned char bytes[4] = {0x80, 60, 0, 0};
        std::memcpy(&raw[2 * i], bytes, sizeof(bytes));
        // This needs a 64-bit unsigned long. The high word is noise: event 299, the last one
        // delivered, must report 299 and not the whole value.
        offsets[i] = (0xABCDull << 32) | i; // only the low word is the offset
    }
    plugin->ProcessEvents(400, raw.data(), offsets.data());
    EXPECT_EQ(fixture.Probe().events, 302 + 300);
    EXPECT_EQ(fixture.Probe().lastDelta, 299);
    // This single event lifts the total from 602 to 603, and the two empty calls below must leave
    // it there.
    plugin->ProcessEvents(1, raw.data());
    EXPECT_EQ(fixture.Probe().lastDelta, 0) << "no offsets: frame 0";
    plugin->ProcessEvents(0, raw.data());
    plugin->ProcessEvents(std::vector<SMidiMsg>{});
    EXPECT_EQ(fixture.Probe().events, 603) << "an empty list is not sent";
}

TEST_F(HostedFixture, RoutesMidiChannelsOnlyWithinSixteen)
{
    EXPECT_TRUE(plugin->RouteMidiToPlugin(2, 5, true));
    EXPECT_TRUE(plugin->IsMidiRoutedToPlugin(2, 5));
    // Channels run from 0 to 15. Each pair has one end just outside, so both ends are checked,
    // above as well as below.
    for (auto [from, to] : {std::pair{16L, 0L}, {0L, 16L}, {-1L, 0L}})
    {
        EXPECT_FALSE(plugin->RouteMidiToPlugin(from, to, true));
        EXPECT_FALSE(plugin->IsMidiRoutedToPlugin(from, to));
    }
    // Scanning all 256 pairs shows that no route is on by default and that the refused calls did
    // not set some other pair.
    for (long from = 0; from < 16; ++from)
        for (long to = 0; to < 16; ++to)
            EXPECT_EQ(plugin->IsMidiRoutedToPlugin(from, to), from == 2 && to == 5);
}

TEST_F(HostedFixture, RendersInPlaceWithinItsBlock)
{
    long outputs = 0;
    float** buffers = plugin->Process(64, outputs);
    ASSERT_NE(buffers, nullptr);
    EXPECT_EQ(outputs, 2);
    EXPECT_EQ(buffers[0][10], 0.0f);
    // No event has come before this, so the first block was silent. The note makes the plug-in add
    // 0.5 to its input: 0 + 0.5 here, then 0.5 + 0.5 = 1.0 in the next block.
    host.ProcessEvents({message(0x90, 60, 100, -1)});
    // The block size is 64, so a request for 1000 frames must be cut to the 64 that the buffers
    // hold.
    buffers = plugin->Process(1000, outputs); // no further than the buffers reach
    for (long i = 0; i < 64; ++i)
        ASSERT_EQ(buffers[1][i], 0.5f);
    buffers = plugin->Process();
    EXPECT_EQ(buffers[0][63], 1.0f) << "its input is what its buffers held";
}

TEST_F(HostedFixture, RendersThroughChannelMapsOnlyWhenEveryChannelIsThere)
{
    // The maps hold indices into channels: inputs 0 and 1 read a and b, outputs 2 and 3 write c
    // and d. No note was sent, so the 0.25 comes through unchanged.
    std::vector<float> a(16, 0.25f), b(16, 0.25f), c(16, 0.0f), d(16, 0.0f);
    float* channels[] = {a.data(), b.data(), c.data(), d.data()};
    const long inputs[] = {0, 1};
    const long outputs[] = {2, 3};
    EXPECT_TRUE(plugin->Process(channels, 16, 2, inputs, 2, outputs));
    EXPECT_EQ(c[15], 0.25f);
    EXPECT_EQ(d[0], 0.25f);

    const long negative[] = {0, -1};
    // The plug-in has two inputs, so a map naming only one is refused instead of leaving the
    // second without a buffer.
    EXPECT_FALSE(plugin->Process(channels, 16, 1, inputs, 2, outputs)) << "a short input map";
    EXPECT_FALSE(plugin->Process(channels, 16, 2, inputs, 2, negative)) << "a negative entry";
    EXPECT_FALSE(plugin->Process(nullptr, 16, 2, inputs, 2, outputs));
    EXPECT_FALSE(plugin->Process(channels, 16, 2, nullptr, 2, outputs));
}

TEST_F(HostedFixture, OpensItsEditorInTheGivenWindow)
{
    // The id is made up. The test only compares the value that the plug-in received, so no such
    // window has to exist.
    void* window = reinterpret_cast<void*>(uintptr_t(0x2a00007));
    bool resizable = false;
    // The start values differ from the expected ones; x and y begin at -1 so that a 0 afterwards
    // proves they were written.
    long titleHeight = 0, x = -1, y = -1, width = 0, height = 0;
    ASSERT_TRUE(plugin->OpenEditor(window, resizable, titleHeight, x, y, width, height));
    EXPECT_EQ(fixture.Probe().editorWindow, window) << "the window id itself goes to the plug-in";
    EXPECT_TRUE(resizable);
    EXPECT_EQ(titleHeight, 40);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(width, 300);
    EXPECT_EQ(height, 200);
    plugin->Idle();
    plugin->CloseEditor();
    EXPECT_EQ(fixture.Probe().editorOpens, 1);
    EXPECT_EQ(fixture.Probe().editorIdles, 1);
    EXPECT_EQ(fixture.Probe().editorCloses, 1);
}

TEST_F(HostedFixture, AnswersParametersProgramsAndMidiProgramNames)
{
    EXPECT_STREQ(plugin->GetParameterName(4), "Param 4");
    EXPECT_STREQ(plugin->GetParameterLabel(4), "dB");
    plugin->SetParameter(4, 0.5f);
    EXPECT_FLOAT_EQ(plugin->GetParameter(4), 0.5f);
    EXPECT_STREQ(plugin->GetParameterDisplay(4), "50");
    // There are ten parameters, 0 to 9, and these two indices lie just outside. The write is
    // ignored, and the read answers -1.0f, not the 0.75f.
    for (long outside : {-1L, 10L})
    {
        plugin->SetParameter(outside, 0.75f);
        EXPECT_EQ(plugin->GetParameter(outside), -1.0f);
        EXPECT_STREQ(plugin->GetParameterName(outside), "");
    }

    plugin->SetProgram(2);
    EXPECT_EQ(plugin->GetProgram(), 2);
    // The programs are 0 to 3, so 4 is the first index refused and the current program stays 2.
    plugin->SetProgram(4);
    EXPECT_EQ(plugin->GetProgram(), 2) << "no program 4";
    EXPECT_STREQ(plugin->GetProgramNameByIndex(1), "Program 1");
    EXPECT_STREQ(plugin->GetProgramNameByIndex(9), "");

    EXPECT_EQ(plugin->GetNumMidiPrograms(), 3);
    EXPECT_EQ(plugin->GetNumMidiCategories(), 2);
    EXPECT_STREQ(plugin->GetMidiCategory(1), "Cat 1");
    // The fields are joined by " ; ". The third goes from 11 to 12 as the index goes from 1 to 2,
    // and a missing category shows as "-".
    EXPECT_STREQ(plugin->GetMidiProgram(1), " Cat 1 ; ? ; 11 ; 2 ; Midi 1 ");
    EXPECT_STREQ(plugin->GetMidiProgram(2), " - ; ? ; 12 ; 2 ; Midi 2 ") << "its category does not exist";

    // This object never loaded a library, so every call has to answer for itself, with -1, an
    // empty string, false or null, and not reach for an effect.
    CVst2Plugin unloaded;
    EXPECT_EQ(unloaded.GetProgram(), -1);
    EXPECT_EQ(unloaded.GetNumMidiPrograms(), -1);
    EXPECT_STREQ(unloaded.GetMidiProgram(0), "");
    EXPECT_FALSE(unloaded.HasEditor());
    EXPECT_FALSE(unloaded.Initialize(64, 44100.0f));
    long outputs = 5;
    EXPECT_EQ(unloaded.Process(64, outputs), nullptr);
}
