// Plug-ins loaded from disk by the host's list: what is taken for a plug-in and what is
// refused, the bundle form, and the list's own operations.

#include "cvst2host.h"
#include "hostfixtures.h"
#include "iparameterlistener.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// Stands in for the main host and counts the parameter changes sent to it. The automation test
// expects the count to stay 0.
struct CountingMainHost : IMainHost
{
    void SetHostParameter(long, float) override { ++parameters; }
    void UpdateParameters() override {}
    int parameters = 0;
};

// Keeps only the latest change. The index starts at -1, which no real parameter has, so a listener
// that was not called can be told from one that was.
struct RecordingListener : IParameterListener
{
    void ParameterChanged(long index, float value) override
    {
        lastIndex = index;
        lastValue = value;
    }
    long lastIndex = -1;
    float lastValue = 0.0f;
};

// Every scratch folder of the run lies in one, removed when the run ends.
struct ScratchRoot
{
    // The process id in the name keeps test runs that go on at the same time out of each other's
    // folders.
    const fs::path path = fs::temp_directory_path() / ("morva-hosting-" + std::to_string(getpid()));
    ~ScratchRoot()
    {
        // The overload with an error code reports a failed removal instead of throwing it, and an
        // exception leaving a destructor would end the process.
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

// Returns an empty folder: whatever an earlier call left under the same name is removed first. Two
// tests that need their files at the same time must use different names.
fs::path scratchFolder(const char* name)
{
    // Built on the first call and destroyed at normal program exit, which is when the whole tree
    // is removed.
    static const ScratchRoot root;
    const fs::path folder = root.path / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}
} // namespace

TEST(HostedPluginLoad, TakesAPluginWithItsNamesPortsAndCounts)
{
    HeldFixture fixture(HOST_FIXTURE_NORMAL_PATH);
    ASSERT_TRUE(fixture.Ready());
    CVst2Host host;
    CVst2Plugin* plugin = host.LoadPlugin(fixture.Path());
    ASSERT_NE(plugin, nullptr);
    // No buffer size or rate was given to the host, so loading stops at kLoaded. The names, counts
    // and ports below must be readable in that state.
    EXPECT_EQ(plugin->GetState(), IPlugin::kLoaded);
    EXPECT_STREQ(plugin->GetName(), "Host Fixture");
    EXPECT_STREQ(plugin->GetVendorString(), "Fixture Works");
    EXPECT_STREQ(plugin->GetProductString(), "Fixture Product");
    // CCONST packs the four characters with the first in the highest byte, so this is 0x68466978.
    EXPECT_EQ(plugin->GetUniqueID(), CCONST('h', 'F', 'i', 'x'));
    EXPECT_EQ(plugin->GetVersion(), 0x10203);
    EXPECT_EQ(plugin->GetNumParameters(), 10);
    EXPECT_EQ(plugin->GetNumPrograms(), 4);
    EXPECT_FALSE(plugin->IsInstrument());
    EXPECT_TRUE(plugin->HasEditor());
    EXPECT_TRUE(plugin->WantsMidi()) << "it asked for MIDI while its entry ran";
    long inputs = 0, outputs = 0;
    EXPECT_TRUE(plugin->GetChannels(inputs, outputs));
    EXPECT_EQ(inputs, 2);
    EXPECT_EQ(outputs, 2);
    ASSERT_EQ(plugin->GetInputPorts().size(), 1u);
    ASSERT_EQ(plugin->GetOutputPorts().size(), 1u);
    EXPECT_EQ(plugin->GetInputPorts()[0].channels, 2);
    EXPECT_STREQ(plugin->GetOutputPorts()[0].properties.label, "Out");

    EXPECT_EQ(host.GetPluginCount(), 1);
    EXPECT_EQ(host.GetEffectIndex(plugin->GetAEffect()), 0);
    EXPECT_EQ(host.GetEffectIndex(nullptr), -1);
    EXPECT_EQ(CVst2Host::GetLastLoadedPlugin(), plugin);
    EXPECT_EQ(fixture.Probe().opens, 0) << "not initialized without a buffer size and rate";

    // The plug-in pointer is dead after this call; the checks below ask only the host and the
    // fixture's probe.
    EXPECT_TRUE(host.ClosePlugin(plugin));
    EXPECT_EQ(CVst2Host::GetLastLoadedPlugin(), nullptr) << "no pointer to a closed plug-in stays";
    EXPECT_EQ(fixture.Probe().live, 0) << "closed before its library went";
    EXPECT_EQ(host.GetPluginCount(), 0);
}

TEST(HostedPluginLoad, RefusesWhatIsNoPluginAndSurvivesIt)
{
    const fs::path folder = scratchFolder("refused");
    std::ofstream(folder / "text.so") << "not a library";
    fs::create_directories(folder / "Empty.vst");
    // This names the same module that loads well by its absolute path, so only the form of the
    // path can cause the refusal.
    const std::string relative = fs::relative(HOST_FIXTURE_NORMAL_PATH, fs::current_path()).string();

    const struct
    {
        std::string path;
        const char* what;
    } cases[] = {
        {HOST_FIXTURE_NULL_PATH, "an entry that answers null"},
        {HOST_FIXTURE_BAD_MAGIC_PATH, "an entry that answers a bad magic"},
        {HOST_FIXTURE_ABSURD_COUNTS_PATH, "absurd counts"},
        {HOST_FIXTURE_THROWS_PATH, "an entry that throws"},
        {"/lib/x86_64-linux-gnu/libm.so.6", "a library that is not a plug-in"},
        {(folder / "text.so").string(), "a file that is not a library"},
        {(folder / "missing.so").string(), "a missing path"},
        {relative, "a relative path, which the loader would search for"},
        {folder.string(), "a folder that is no bundle"},
        {(folder / "Empty.vst").string(), "a bundle without its module"},
        {"", "an empty path"},
    };
    // Holding this module gives access to its probe, so the count of live effects can be read
    // after the refused loads.
    HeldFixture absurd(HOST_FIXTURE_ABSURD_COUNTS_PATH);
    ASSERT_TRUE(absurd.Ready());
    CVst2Host host;
    // Each path is tried twice: through the host, which answers only null, and on a plug-in object
    // directly, which also keeps the reason as text. After a refusal that object must hold no
    // effect.
    for (const auto& refused : cases)
    {
        EXPECT_EQ(host.LoadPlugin(refused.path.c_str()), nullptr) << refused.what;
        CVst2Plugin plugin;
        EXPECT_FALSE(plugin.Load(refused.path.c_str(), &host)) << refused.what;
        EXPECT_FALSE(plugin.GetLoadError().empty()) << refused.what;
        EXPECT_EQ(plugin.GetAEffect(), nullptr) << refused.what;
    }
    // Null is tried apart from the table because a std::string cannot be made from a null pointer.
    EXPECT_EQ(host.LoadPlugin(nullptr), nullptr);
    // None of the twelve refused loads, eleven from the table and the null one, may leave an entry
    // in the list.
    EXPECT_EQ(host.GetPluginCount(), 0);

    EXPECT_EQ(absurd.Probe().live, 0) << "a real plug-in with impossible counts is closed, not leaked";
    fs::remove_all(folder);
}

TEST(HostedPluginLoad, TakesTheOlderEntryTheBundleFormAndNamesTheUnnamed)
{
    CVst2Host host;
    CVst2Plugin* legacy = host.LoadPlugin(HOST_FIXTURE_MAIN_ENTRY_PATH);
    ASSERT_NE(legacy, nullptr) << "an entry named main";
    CVst2Plugin* unnamed = host.LoadPlugin(HOST_FIXTURE_NO_NAME_PATH);
    ASSERT_NE(unnamed, nullptr);
    // A plug-in that reports no name still gets a text to show, the constant kUnnamedEffect.
    EXPECT_STREQ(unnamed->GetName(), CVst2Plugin::kUnnamedEffect);

    const fs::path folder = scratchFolder("bundle");
    // In a bundle the module lies under Contents/x86_64-linux and has the bundle's own stem:
    // Fixture.vst holds Fixture.so.
    const fs::path modules = folder / "Fixture.vst" / "Contents" / "x86_64-linux";
    fs::create_directories(modules);
    fs::copy_file(HOST_FIXTURE_NORMAL_PATH, modules / "Fixture.so");
    CVst2Plugin* bundled = host.LoadPlugin((folder / "Fixture.vst").c_str());
    ASSERT_NE(bundled, nullptr);
    EXPECT_STREQ(bundled->GetName(), "Host Fixture");
    // Loading a module whose bundle is already loaded adds another entry and does not return the
    // first, so the count is 4: legacy, unnamed, bundled and this one.
    EXPECT_NE(host.LoadPlugin((modules / "Fixture.so").c_str()), nullptr) << "its module by itself";
    EXPECT_EQ(host.GetPluginCount(), 4);
    // Reset closes all the listed plug-ins, so legacy, unnamed and bundled must not be used after
    // it.
    host.Reset();
    EXPECT_EQ(host.GetPluginCount(), 0);
    EXPECT_EQ(CVst2Host::GetLastLoadedPlugin(), nullptr);
    fs::remove_all(folder);
}

TEST(HostedPluginLoad, InitializesWithTheHostsSizeAndRateAndIdlesWhenAsked)
{
    HeldFixture fixture(HOST_FIXTURE_NORMAL_PATH);
    ASSERT_TRUE(fixture.Ready());
    CVst2Host host;
    // Both values have to be set before LoadPlugin, which then takes the plug-in straight to
    // kInitialized and passes them on.
    host.SetBufferSize(256);
    host.SetSampleRate(48000.0f);
    CVst2Plugin* plugin = host.LoadPlugin(fixture.Path());
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->GetState(), IPlugin::kInitialized);
    EXPECT_EQ(fixture.Probe().opens, 1);
    EXPECT_EQ(fixture.Probe().sampleRate, 48000.0f);
    EXPECT_EQ(fixture.Probe().blockSize, 256);
    EXPECT_EQ(fixture.Probe().mains, 1);
    EXPECT_EQ(plugin->GetBlockSize(), 256);
    EXPECT_EQ(plugin->GetBufferCount(), 2);

    // A second Initialize changes the block size from 256 to 128 but must not open the effect
    // again, so the open count stays 1.
    ASSERT_TRUE(plugin->Initialize(128, 44100.0f));
    EXPECT_EQ(fixture.Probe().opens, 1) << "opened once";
    EXPECT_EQ(plugin->GetBlockSize(), 128);
    // A block size or a sample rate of zero is refused, each tried with the other value valid.
    EXPECT_FALSE(plugin->Initialize(0, 44100.0f));
    EXPECT_FALSE(plugin->Initialize(128, 0.0f));

    // The count is read first because only the one idle call caused by host.Process matters here,
    // not those made before it.
    const int idles = fixture.Probe().idles;
    host.Process();
    EXPECT_EQ(fixture.Probe().idles, idles + 1) << "it asked for idle time while its entry ran";

    EXPECT_FALSE(host.ClosePlugin(nullptr));
    // A plug-in that is not in this host's list is refused like null, and the listed one stays.
    CVst2Plugin stranger;
    EXPECT_FALSE(host.ClosePlugin(&stranger));
    EXPECT_EQ(host.GetPluginCount(), 1);
}

TEST(HostedPluginLoad, TempoAndTimeInfoOfTheHost)
{
    CVst2Host host;
    host.SetTempo(90.0f);
    EXPECT_EQ(host.GetDefaultTimeInfo().tempo, 90.0);
    EXPECT_TRUE(host.GetDefaultTimeInfo().flags & kVstTempoValid);
    // A tempo of 0 clears the valid flag but leaves the last good tempo, 90, in place.
    host.SetTempo(0.0f);
    EXPECT_FALSE(host.GetDefaultTimeInfo().flags & kVstTempoValid);
    EXPECT_EQ(host.GetDefaultTimeInfo().tempo, 90.0);
    host.SetSampleRate(96000.0f);
    // InitTimeInfo goes back to fixed defaults: the rate becomes 44100 even though 96000 was set
    // just before.
    host.InitTimeInfo();
    EXPECT_EQ(host.GetDefaultTimeInfo().tempo, 120.0);
    EXPECT_EQ(host.GetDefaultTimeInfo().sampleRate, 44100.0);
    // The whole flags word is compared, so an extra or missing bit fails the test.
    EXPECT_EQ(host.GetDefaultTimeInfo().flags, 0x402);
}

TEST(HostedPluginLoad, AutomationOfAListedPluginReachesItsListenerOnly)
{
    CVst2Host host;
    CountingMainHost main;
    host.SetMainHost(&main);
    CVst2Plugin* plugin = host.LoadPlugin(HOST_FIXTURE_NORMAL_PATH);
    ASSERT_NE(plugin, nullptr);
    RecordingListener listener;
    plugin->SetParameterListener(&listener);
    bool handled = false;
    // During this call the plug-in automates its parameter 3 to 0.25, and the change must reach
    // the listener before the call returns. The answer 78 shows that the arguments arrived.
    EXPECT_EQ(plugin->VendorSpecific(handled, 77, 1, nullptr, 0.0f), 78);
    EXPECT_TRUE(handled);
    EXPECT_EQ(listener.lastIndex, 3);
    EXPECT_FLOAT_EQ(listener.lastValue, 0.25f);
    EXPECT_EQ(main.parameters, 0) << "its parameter 3 is not the embedded instrument's";
    // main is declared after host and so is destroyed first; detaching it keeps the host from
    // holding a pointer to a dead object.
    host.SetMainHost(nullptr);

    CVst2Plugin unloaded;
    // handled is still true from the earlier call, so the false below proves that the unloaded
    // plug-in wrote it.
    EXPECT_EQ(unloaded.VendorSpecific(handled, 1, 1, nullptr, 0.0f), 0);
    EXPECT_FALSE(handled);
}
