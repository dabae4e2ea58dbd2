// Real plug-ins loaded from disk through the hosting library: this product's own module,
// and, where it is installed, a VST 2.4 instrument nobody here wrote. Each renders a note
// through the routing objects, takes its programs and bank out to files and back, and opens
// its editor in an X window.

#include "cvst2host.h"
#include "xserver.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// The host and the routing object must agree on this length. Forty blocks of it make 10240
// samples, about 0.23 seconds at 44100.
constexpr long kBlock = 256;

// The sum of squares: 0 for silence and never negative, so positive and negative samples cannot
// cancel out. Halving the volume makes it a quarter.
double energy(const float* samples, long count)
{
    double sum = 0.0;
    for (long i = 0; i < count; ++i)
        sum += double(samples[i]) * samples[i];
    return sum;
}

// What a program sounds like to the host: its parameter values. (A chunk may also carry
// where the program sits, which a preset read into another place rightly does not copy.)
std::vector<float> valuesOf(CVst2Plugin& plugin)
{
    std::vector<float> values;
    // Reads the program that is current, so callers select the program first.
    for (long i = 0; i < plugin.GetNumParameters(); ++i)
        values.push_back(plugin.GetParameter(i));
    return values;
}

// Plug-ins that keep their state as text round it a little on the way.
void expectSameValues(const std::vector<float>& actual, const std::vector<float>& expected, const char* what)
{
    // The loop indexes both vectors by the size of the first, so unequal sizes must stop here. The
    // ASSERT leaves only this helper; the caller goes on.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5) << what << ", parameter " << i;
}

// The helpers return void because ASSERT macros leave with a plain return. Each is the last
// statement of its test, so nothing runs after a fatal failure in it.
void playsANoteThroughTheRoutingObjects(const char* path)
{
    CVst2Host host;
    host.SetBufferSize(kBlock);
    host.SetSampleRate(44100.0f);
    CVst2Plugin* plugin = host.LoadPlugin(path);
    ASSERT_NE(plugin, nullptr) << path;
    ASSERT_EQ(plugin->GetState(), IPlugin::kInitialized);
    EXPECT_TRUE(plugin->IsInstrument());
    EXPECT_TRUE(plugin->WantsMidi());
    long inputs = 0, outputs = 0;
    plugin->GetChannels(inputs, outputs);
    ASSERT_GE(outputs, 2);

    IRoutingObject sink;
    // The sink gets one channel for each output of the plug-in, so the channels past the first
    // pair can be measured too.
    sink.SetChannelCounts(outputs, 0);
    ASSERT_TRUE(sink.CreateMyOutputs(kBlock));
    // Two volumes multiply: the connection's 0.5 holds for all channels, and channel 1 gets
    // another 0.5. A rendered sample of 0.8 comes out as 0.4 on channel 0 and 0.2 on channel 1.
    ASSERT_TRUE(plugin->SetOutput(&sink, 0.5f, "main"));
    ASSERT_TRUE(sink.SetInputChannelVolume(0.5f, 1));

    // The note on is queued before the first block, and no note off follows, so it is held through
    // all the blocks.
    host.ProcessEvents({SMidiMsg{{0x90, 60, 110, 0}, 0, -1}});
    double heard[2] = {};
    std::vector<double> elsewhere(size_t(outputs), 0.0);
    for (int block = 0; block < 40; ++block)
    {
        float** rendered = plugin->Process();
        ASSERT_NE(rendered, nullptr);
        // Mixing comes after Process, since it takes up the block that the plug-in has just
        // rendered.
        sink.MixInputs(kBlock);
        float** mixed = sink.GetOutputBuffers();
        for (long i = 0; i < kBlock; ++i)
        {
            ASSERT_FLOAT_EQ(mixed[0][i], rendered[0][i] * 0.5f);
            ASSERT_FLOAT_EQ(mixed[1][i], rendered[1][i] * 0.5f * 0.5f);
        }
        heard[0] += energy(mixed[0], kBlock);
        heard[1] += energy(mixed[1], kBlock);
        for (long c = 2; c < outputs; ++c)
            elsewhere[size_t(c)] += energy(mixed[c], kBlock);
    }
    // Channel 1 has half the amplitude and so about a quarter of the energy for equal signals,
    // which is why its limit is lower.
    EXPECT_GT(heard[0], 1e-4) << "the note sounds on the first pair";
    EXPECT_GT(heard[1], 1e-5);
    // The limit is relative to the first channel, so it holds for loud and quiet plug-ins alike
    // and leaves room for tiny rounding noise.
    for (long c = 2; c < outputs; ++c)
        EXPECT_LT(elsewhere[size_t(c)], heard[0] * 1e-9) << "and on no other output, channel " << c;
}

void programsAndBankGoToFilesAndBack(const char* path)
{
    const fs::path folder = fs::temp_directory_path() / ("morva-hosted-" + std::to_string(getpid()));
    fs::create_directories(folder);
    CVst2Host host;
    host.SetBufferSize(kBlock);
    host.SetSampleRate(44100.0f);
    CVst2Plugin* plugin = host.LoadPlugin(path);
    ASSERT_NE(plugin, nullptr);
    // The steps below use programs 0, 1 and 2, so at least three are needed.
    ASSERT_GT(plugin->GetNumPrograms(), 2);

    plugin->SetProgram(1);
    const std::vector<float> program1 = valuesOf(*plugin);
    // Copied into a string, so later calls on the plug-in cannot change what is compared.
    const std::string name1 = plugin->GetProgramNameByIndex(1);
    const std::string preset = (folder / "one.fxp").string();
    // 56 bytes are the bare preset header, so a larger result shows that data follows it.
    ASSERT_GT(plugin->SavePreset(preset.c_str()), 56);
    const std::string bank = (folder / "all.fxb").string();
    ASSERT_TRUE(plugin->WriteBank(bank.c_str()));
    EXPECT_EQ(plugin->GetProgram(), 1);
    EXPECT_EQ(long(fs::file_size(bank)), plugin->GetBankSize());

    // The preset of program 1 is read while program 2 is current. It must overwrite program 2's
    // values and name and leave the selection where it is.
    plugin->SetProgram(2);
    ASSERT_TRUE(plugin->ReadPreset(preset.c_str()));
    EXPECT_EQ(plugin->GetProgram(), 2);
    expectSameValues(valuesOf(*plugin), program1, "program 1's preset read into program 2");
    EXPECT_EQ(std::string(plugin->GetProgramNameByIndex(2)), name1);

    // A second instance of the same plug-in reads the bank. Only programs 0 and 1 are compared,
    // because program 2 of the first instance was overwritten after the bank had been written.
    CVst2Plugin* other = host.LoadPlugin(path);
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(other->ReadBank(bank.c_str()));
    plugin->SetProgram(0);
    other->SetProgram(0);
    expectSameValues(valuesOf(*other), valuesOf(*plugin), "the bank brought program 0 over");
    EXPECT_EQ(std::string(other->GetProgramNameByIndex(1)), std::string(plugin->GetProgramNameByIndex(1)));
    fs::remove_all(folder);
}

void opensItsEditorInAnXWindow(const char* path)
{
    // Declared first, so the server outlives the host and the plug-in. Without a server the skip
    // returns from this helper and the test counts as skipped.
    VSTGUI::harness::XServer server;
    if (!server.available())
        GTEST_SKIP() << server.reason();
    CVst2Host host;
    host.SetBufferSize(kBlock);
    host.SetSampleRate(44100.0f);
    CVst2Plugin* plugin = host.LoadPlugin(path);
    ASSERT_NE(plugin, nullptr);
    if (!plugin->HasEditor())
        GTEST_SKIP() << path << " reports no editor; the test plug-in's shows the call sequence";

    // With a null name xcb takes the display from the DISPLAY variable. It returns an object even
    // when it cannot connect, so the error has to be asked for and not tested as null.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(connection));
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 800, 600, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_map_window(connection, window);
    // xcb holds requests back in a buffer. Without the flush the window might not exist on the
    // server yet when the plug-in, on a connection of its own, creates a child in it.
    xcb_flush(connection);

    long x = 0, y = 0, width = 0, height = 0;
    // The window id itself is passed in the pointer's place; it is not the address of anything.
    EXPECT_TRUE(plugin->OpenEditor(reinterpret_cast<void*>(uintptr_t(window))));
    EXPECT_TRUE(plugin->GetEditorSize(x, y, width, height));
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    // The editor's window is a child of the one it was given.
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
    // The reply is memory that the caller must release with free, as is done once the children are
    // counted.
    ASSERT_NE(tree, nullptr);
    EXPECT_GE(xcb_query_tree_children_length(tree), 1);
    std::free(tree);
    // A few idle turns give the open editor time to handle its events before it is closed.
    for (int i = 0; i < 5; ++i)
        plugin->Idle();
    // The editor closes first, then the plug-in goes, and the parent window last. Destroying the
    // parent earlier would take the editor's child window away while the plug-in still used it.
    plugin->CloseEditor();
    host.Reset();
    xcb_destroy_window(connection, window);
    xcb_disconnect(connection);
}
} // namespace

#ifdef MORVA_MODULE_PATH
// These tests are built only when the build defines the module's path. Unlike the foreign plug-in
// it is not allowed to be missing: a failed load fails the test.
TEST(HostedMorva, PlaysANoteThroughTheRoutingObjects)
{
    playsANoteThroughTheRoutingObjects(MORVA_MODULE_PATH);
}

TEST(HostedMorva, ProgramsAndBankGoToFilesAndBack)
{
    programsAndBankGoToFilesAndBack(MORVA_MODULE_PATH);
}

TEST(HostedMorva, OpensItsEditorInAnXWindow)
{
    opensItsEditorInAnXWindow(MORVA_MODULE_PATH);
}
#endif

#ifdef FOREIGN_PLUGIN_PATH
namespace
{
// Asked when the tests run, not when they are built, since the plug-in may be installed or removed
// in between.
bool foreignPluginMissing()
{
    return !fs::exists(FOREIGN_PLUGIN_PATH);
}
} // namespace

// This must be a macro: FAIL and GTEST_SKIP return from the function they stand in, and from a
// helper function the test would simply go on. With CI set in the environment a missing plug-in is
// a failure; elsewhere the test is skipped.
#define SKIP_WITHOUT_FOREIGN_PLUGIN()                                                                           \
    if (foreignPluginMissing())                                                                                 \
    {                                                                                                           \
        if (std::getenv("CI"))                                                                                  \
            FAIL() << FOREIGN_PLUGIN_PATH << " is missing: tools/install-deps installs it";                     \
        GTEST_SKIP() << FOREIGN_PLUGIN_PATH << " is not installed (tools/install-deps installs it)";            \
    }

// The check comes before the helper, whose ASSERT on LoadPlugin would otherwise turn a plug-in
// that is not installed into a failure.
TEST(HostedForeignPlugin, PlaysANoteThroughTheRoutingObjects)
{
    SKIP_WITHOUT_FOREIGN_PLUGIN();
    playsANoteThroughTheRoutingObjects(FOREIGN_PLUGIN_PATH);
}

TEST(HostedForeignPlugin, ProgramsAndBankGoToFilesAndBack)
{
    SKIP_WITHOUT_FOREIGN_PLUGIN();
    programsAndBankGoToFilesAndBack(FOREIGN_PLUGIN_PATH);
}

TEST(HostedForeignPlugin, OpensItsEditorInAnXWindow)
{
    SKIP_WITHOUT_FOREIGN_PLUGIN();
    opensItsEditorInAnXWindow(FOREIGN_PLUGIN_PATH);
}
#endif
