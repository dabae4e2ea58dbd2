// The in-process host's audioMaster: which host a call reaches, and what it answers.

#include "cvst2host.h"
#include "recordingeffect.h"
#include "vst2adapter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

using Steinberg::IPtr;

namespace
{
// The false tells IPtr to take over the reference the new object is born with. Adding another
// would keep the adapter alive for good, and the tests rely on its destruction.
IPtr<VST2Adapter> makeAdapter()
{
    return IPtr<VST2Adapter>(new VST2Adapter(), false);
}

// Goes through the static callback that a plug-in is given, so the host has to be found from the
// effect. The tests of one host's answers call the member directly instead.
VstIntPtr call(AEffect* effect, VstInt32 opcode, VstInt32 index = 0, void* ptr = nullptr, float opt = 0.0f)
{
    return CVst2Host::AudioMasterCallback(effect, opcode, index, 0, ptr, opt);
}

struct CountingMainHost : IMainHost
{
    void SetHostParameter(long, float) override { ++parameters; }
    void UpdateParameters() override { ++updates; }
    int parameters = 0;
    int updates = 0;
};
} // namespace

TEST(CVst2Host, AnswersTheDefaultRecordBeforeProcessing)
{
    CVst2Host host;
    auto* info = reinterpret_cast<VstTimeInfo*>(
        host.OnAudioMasterCallback(nullptr, audioMasterGetTime, 0, 0, nullptr, 0.0f));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->sampleRate, 44100.0);
    EXPECT_EQ(info->tempo, 120.0);
    EXPECT_EQ(info->timeSigNumerator, 4);
    EXPECT_EQ(info->timeSigDenominator, 4);
    EXPECT_EQ(info->smpteFrameRate, 25);
    EXPECT_EQ(info->flags, 0x402);
    EXPECT_EQ(info->samplePos, 0.0);

    host.SetSampleRate(48000.0f);
    // Read through the pointer obtained earlier: the host must change its record in place, since a
    // plug-in may look at it again.
    EXPECT_EQ(info->sampleRate, 48000.0) << "the default record follows the rate the adapter sets";
}

TEST(CVst2Host, AnswersVersionProductStringAndNothingElse)
{
    CVst2Host host;
    EXPECT_EQ(host.OnAudioMasterCallback(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f), 2400);

    char text[20];
    // The fill pattern shows how far the host writes: 15 characters and the ending zero fill bytes
    // 0 to 15, and byte 16 must be untouched.
    std::memset(text, 0xAA, sizeof(text));
    EXPECT_EQ(host.OnAudioMasterCallback(nullptr, audioMasterGetProductString, 0, 0, text, 0.0f), 0);
    EXPECT_STREQ(text, "QuzVst3Vst2Host");
    EXPECT_EQ(static_cast<unsigned char>(text[16]), 0xAA) << "exactly 16 bytes are written";

    // These are asked without a buffer, so the host must answer 0 and not write through the null
    // pointer.
    for (VstInt32 opcode : std::initializer_list<VstInt32>{
             audioMasterCurrentId, audioMasterIdle, audioMasterWantMidi, audioMasterNeedIdle,
             audioMasterGetSampleRate, audioMasterGetBlockSize, audioMasterCanDo, audioMasterGetVendorString,
             audioMasterGetDirectory, audioMasterSizeWindow, 1000})
        EXPECT_EQ(host.OnAudioMasterCallback(nullptr, opcode, 0, 0, nullptr, 0.0f), 0) << "opcode " << opcode;
    EXPECT_EQ(host.OnAudioMasterCallback(nullptr, audioMasterUpdateDisplay, 0, 0, nullptr, 0.0f), 0)
        << "no display to update without a main host";
}

TEST(CVst2Host, UpdateDisplayReachesTheMainHostOnce)
{
    CVst2Host host;
    CountingMainHost main;
    host.SetMainHost(&main);
    EXPECT_EQ(host.OnAudioMasterCallback(nullptr, audioMasterUpdateDisplay, 0, 0, nullptr, 0.0f), 1);
    EXPECT_EQ(main.updates, 1);
    // Automation is passed on to the main host, yet the answer stays 0, unlike that of a display
    // update.
    EXPECT_EQ(host.OnAudioMasterCallback(nullptr, audioMasterAutomate, 2, 0, nullptr, 0.5f), 0);
    EXPECT_EQ(main.parameters, 1);
    // main is destroyed before host, being declared after it, so the host must let go of it first.
    host.SetMainHost(nullptr);
}

TEST(CVst2Host, EachObjectReachesItsOwnHostWhicheverIsActive)
{
    IPtr<VST2Adapter> first = makeAdapter();
    IPtr<VST2Adapter> second = makeAdapter();
    ASSERT_TRUE(first->getPlugInObject() && second->getPlugInObject());
    AEffect* secondEffect = second->getPlugInObject()->getAeffect();

    first->getHost().SetAsActiveGlobalVst2Host();
    EXPECT_EQ(CVst2Host::GetActiveHost(), &first->getHost());
    auto* info = reinterpret_cast<VstTimeInfo*>(call(secondEffect, audioMasterGetTime));
    // The effect decides, not the active host: the first host is active, but the second one's
    // effect gets the second one's record.
    EXPECT_EQ(info, &second->getHost().GetDefaultTimeInfo());

    const auto hosts = CVst2Host::GetHosts();
    ASSERT_GE(hosts.size(), 2u);
    // Counted from the end, so hosts constructed earlier do not matter.
    EXPECT_EQ(hosts[hosts.size() - 2], &first->getHost()) << "in order of construction";
    EXPECT_EQ(hosts.back(), &second->getHost());
}

TEST(CVst2Host, DestroyingTheActiveHostLeavesNoneActive)
{
    IPtr<VST2Adapter> adapter = makeAdapter();
    CVst2Host* host = &adapter->getHost();
    host->SetAsActiveGlobalVst2Host();
    // Drops the last reference and so destroys the adapter with its host. From here on the old
    // pointer is only compared, never followed.
    adapter = nullptr;
    EXPECT_EQ(CVst2Host::GetActiveHost(), nullptr);
    for (CVst2Host* live : CVst2Host::GetHosts())
        EXPECT_NE(live, host);

    AEffect stranger{};
    // With no owner and no active host even the version question, normally 2400, is answered with
    // 0.
    EXPECT_EQ(call(&stranger, audioMasterVersion), 0) << "an effect no host owns, and no active host";
    EXPECT_EQ(call(nullptr, audioMasterGetTime), 0);
}

// The object asks for the time while it is built, before its effect names its host.
TEST(CVst2Host, ConstructionCallsFindTheirHostWhileAnotherThreadMovesTheActiveOne)
{
    IPtr<VST2Adapter> other = makeAdapter();
    std::atomic<bool> stop{false};
    // Keeps making the other host active, so a construction call that went to the active host
    // would sooner or later get the other one's record.
    std::thread mover(
        [&]
        {
            while (!stop.load())
                other->getHost().SetAsActiveGlobalVst2Host();
        });
    for (int i = 0; i < 20; ++i)
    {
        IPtr<VST2Adapter> made = makeAdapter();
        // The effect notes the time record it was given while being built. It must belong to the
        // host of the adapter just made.
        EXPECT_EQ(RecordingEffect::timeAtConstruction.load(), &made->getHost().GetDefaultTimeInfo());
    }
    // The thread uses stop and other by reference, so it has to be stopped and joined before they
    // go out of scope.
    stop = true;
    mover.join();
}

// One thread keeps asking for the time of a lasting effect while hosts are added and removed
// around it. The lookup must find the same host each time, even as the list changes under it.
TEST(CVst2Host, InstancesComeAndGoWhileCallbacksRun)
{
    IPtr<VST2Adapter> steady = makeAdapter();
    AEffect* effect = steady->getPlugInObject()->getAeffect();
    std::atomic<bool> stop{false};
    std::thread caller(
        [&]
        {
            while (!stop.load())
                EXPECT_EQ(call(effect, audioMasterGetTime),
                          reinterpret_cast<VstIntPtr>(&steady->getHost().GetDefaultTimeInfo()));
        });
    for (int i = 0; i < 50; ++i)
        makeAdapter();
    stop = true;
    caller.join();
}
