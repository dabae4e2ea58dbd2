// Calls an effect makes back to its host: the opcode and arguments the host sees, and what
// each helper answers when there is no host at all.

#include "recordingeffect.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace
{

// Keeps its log in the record's user field, so no state is global.
struct HostRecorder
{
    // Entries from an effect can go into this same log, which makes the order between virtuals and
    // host calls visible.
    CallLog log;
    // Returned for every opcode, so a test that needs another answer has to set it before the
    // call.
    VstIntPtr answer = 0;
};

// A host callback is a plain function pointer and cannot capture anything, so the recorder is
// found through the effect's record. The user field must be set before the first host call; as
// tests can set it only after construction, the effect's constructor must not call the host.
VstIntPtr recordingHost(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    auto* host = static_cast<HostRecorder*>(e->user);
    host->log.add({"host" + std::to_string(opcode), index, value, ptr, opt});
    return host->answer;
}

// Builds the same entry that recordingHost logs, including the name made from "host" and the
// opcode number, so the two can be compared as a whole.
Call hostCall(VstInt32 opcode, VstIntPtr index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.f)
{
    return {"host" + std::to_string(opcode), index, value, ptr, opt};
}

// Only its address matters: it is the host's answer to the time request, and the helper has to
// return that same pointer.
VstTimeInfo hostTime{};

} // namespace

// Each case runs one helper against a host with a set answer, then compares both directions: what
// the host received and what the helper made of the reply.
TEST(HostCalls, EachHelperSendsItsOpcodeAndArguments)
{
    char text[64] = "";
    VstEvents events{};
    struct Case
    {
        const char* what;
        // Wraps helpers with different result types behind one signature by turning each result
        // into a VstIntPtr. Some lambdas capture text and events by reference, so both must
        // outlive the table.
        std::function<VstIntPtr(AudioEffectX&)> call;
        Call expected;
        VstIntPtr hostAnswer;
        VstIntPtr answer;
    };
    // Mostly the host's answer comes back unchanged, and the exceptions are the cases to watch.
    // canHostDo turns -1 into 0, getMasterVersion turns 0 into 1, and a sample rate of 0 or a
    // block size of -1 is ignored, leaving the defaults 44100 and 1024. sizeWindow sends its width
    // as index and its height as value.
    const Case cases[] = {
        {"getTimeInfo", [](AudioEffectX& fx) { return reinterpret_cast<VstIntPtr>(fx.getTimeInfo(0x602)); },
         hostCall(audioMasterGetTime, 0, 0x602), reinterpret_cast<VstIntPtr>(&hostTime),
         reinterpret_cast<VstIntPtr>(&hostTime)},
        {"canHostDo yes", [&](AudioEffectX& fx) { return VstIntPtr(fx.canHostDo(text)); },
         hostCall(audioMasterCanDo, 0, 0, text), 1, 1},
        {"canHostDo no", [&](AudioEffectX& fx) { return VstIntPtr(fx.canHostDo(text)); },
         hostCall(audioMasterCanDo, 0, 0, text), -1, 0},
        {"updateDisplay", [](AudioEffectX& fx) { return VstIntPtr(fx.updateDisplay()); },
         hostCall(audioMasterUpdateDisplay), 1, 1},
        {"beginEdit", [](AudioEffectX& fx) { return VstIntPtr(fx.beginEdit(5)); },
         hostCall(audioMasterBeginEdit, 5), 1, 1},
        {"endEdit", [](AudioEffectX& fx) { return VstIntPtr(fx.endEdit(6)); },
         hostCall(audioMasterEndEdit, 6), 0, 0},
        {"sizeWindow", [](AudioEffectX& fx) { return VstIntPtr(fx.sizeWindow(640, 480)); },
         hostCall(audioMasterSizeWindow, 640, 480), 1, 1},
        {"ioChanged", [](AudioEffectX& fx) { return VstIntPtr(fx.ioChanged()); },
         hostCall(audioMasterIOChanged), 1, 1},
        {"getDirectory", [](AudioEffectX& fx) { return reinterpret_cast<VstIntPtr>(fx.getDirectory()); },
         hostCall(audioMasterGetDirectory), 0x1234, 0x1234},
        {"sendVstEventsToHost", [&](AudioEffectX& fx) { return VstIntPtr(fx.sendVstEventsToHost(&events)); },
         hostCall(audioMasterProcessEvents, 0, 0, &events), 1, 1},
        {"getHostVendorString", [&](AudioEffectX& fx) { return VstIntPtr(fx.getHostVendorString(text)); },
         hostCall(audioMasterGetVendorString, 0, 0, text), 1, 1},
        {"getHostProductString", [&](AudioEffectX& fx) { return VstIntPtr(fx.getHostProductString(text)); },
         hostCall(audioMasterGetProductString, 0, 0, text), 1, 1},
        {"getHostVendorVersion", [](AudioEffectX& fx) { return VstIntPtr(fx.getHostVendorVersion()); },
         hostCall(audioMasterGetVendorVersion), 7300, 7300},
        {"hostVendorSpecific",
         [&](AudioEffectX& fx) { return fx.hostVendorSpecific(33445567, 9, text, 0.5f); },
         hostCall(audioMasterVendorSpecific, 33445567, 9, text, 0.5f), 3, 3},
        {"getHostLanguage", [](AudioEffectX& fx) { return VstIntPtr(fx.getHostLanguage()); },
         hostCall(audioMasterGetLanguage), kVstLangGerman, kVstLangGerman},
        {"getCurrentProcessLevel", [](AudioEffectX& fx) { return VstIntPtr(fx.getCurrentProcessLevel()); },
         hostCall(audioMasterGetCurrentProcessLevel), kVstProcessLevelRealtime, kVstProcessLevelRealtime},
        {"getAutomationState", [](AudioEffectX& fx) { return VstIntPtr(fx.getAutomationState()); },
         hostCall(audioMasterGetAutomationState), kVstAutomationRead, kVstAutomationRead},
        {"getInputLatency", [](AudioEffectX& fx) { return VstIntPtr(fx.getInputLatency()); },
         hostCall(audioMasterGetInputLatency), 64, 64},
        {"getOutputLatency", [](AudioEffectX& fx) { return VstIntPtr(fx.getOutputLatency()); },
         hostCall(audioMasterGetOutputLatency), 128, 128},
        {"getMasterVersion", [](AudioEffectX& fx) { return VstIntPtr(fx.getMasterVersion()); },
         hostCall(audioMasterVersion), 2400, 2400},
        {"getMasterVersion, host answers 0",
         [](AudioEffectX& fx) { return VstIntPtr(fx.getMasterVersion()); }, hostCall(audioMasterVersion), 0,
         1},
        {"getCurrentUniqueId", [](AudioEffectX& fx) { return VstIntPtr(fx.getCurrentUniqueId()); },
         hostCall(audioMasterCurrentId), 0x4D727661, 0x4D727661},
        {"masterIdle",
         [](AudioEffectX& fx)
         {
             // masterIdle returns nothing, so the 0 below only satisfies the signature; the real
             // check is the logged host call.
             fx.masterIdle();
             return VstIntPtr(0);
         },
         hostCall(audioMasterIdle), 0, 0},
        {"updateSampleRate", [](AudioEffectX& fx) { return VstIntPtr(fx.updateSampleRate()); },
         hostCall(audioMasterGetSampleRate), 48000, 48000},
        {"updateSampleRate, host answers 0",
         [](AudioEffectX& fx) { return VstIntPtr(fx.updateSampleRate()); },
         hostCall(audioMasterGetSampleRate), 0, 44100},
        {"updateBlockSize", [](AudioEffectX& fx) { return VstIntPtr(fx.updateBlockSize()); },
         hostCall(audioMasterGetBlockSize), 256, 256},
        {"updateBlockSize, host answers -1", [](AudioEffectX& fx) { return VstIntPtr(fx.updateBlockSize()); },
         hostCall(audioMasterGetBlockSize), -1, 1024},
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        HostRecorder host;
        host.answer = c.hostAnswer;
        PlainEffect effect(recordingHost);
        // Has to come before the helper runs, because recordingHost dereferences this field.
        effect.getAeffect()->user = &host;
        EXPECT_EQ(c.call(effect), c.answer);
        // Exactly one entry also rules out a helper that asks the host twice; stopping here keeps
        // calls[0] within bounds.
        ASSERT_EQ(host.log.calls.size(), 1u);
        EXPECT_EQ(host.log.calls[0], c.expected);
    }
}

TEST(HostCalls, SetParameterAutomatedSetsFirstThenTellsTheHost)
{
    HostRecorder host;
    // Effect and host write into one log, so the positions 0 and 1 below show which happened
    // first. By the time the host hears of the change, the effect already holds the new value.
    RecordingEffect effect(host.log, recordingHost);
    effect.getAeffect()->user = &host;

    effect.setParameterAutomated(1, 0.25f);
    ASSERT_EQ(host.log.calls.size(), 2u);
    EXPECT_EQ(host.log.calls[0], (Call{"setParameter", 1, 0, nullptr, 0.25f}));
    EXPECT_EQ(host.log.calls[1], hostCall(audioMasterAutomate, 1, 0, nullptr, 0.25f));
}

TEST(HostCalls, WithoutAHostEveryHelperAnswersNeutrally)
{
    CallLog log;
    // A recording effect rather than a plain one, so that the final count also covers virtuals
    // called by mistake along the way.
    RecordingEffect effect(log);
    char text[64] = "junk";
    VstEvents events{};

    EXPECT_EQ(effect.getTimeInfo(kVstTempoValid), nullptr);
    EXPECT_EQ(effect.canHostDo(text), 0);
    EXPECT_FALSE(effect.updateDisplay());
    EXPECT_FALSE(effect.beginEdit(0));
    EXPECT_FALSE(effect.endEdit(0));
    EXPECT_FALSE(effect.sizeWindow(1, 1));
    EXPECT_FALSE(effect.ioChanged());
    EXPECT_EQ(effect.getDirectory(), nullptr);
    EXPECT_FALSE(effect.sendVstEventsToHost(&events));
    EXPECT_FALSE(effect.getHostVendorString(text));
    EXPECT_STREQ(text, "");
    // Filled again because the vendor call emptied it; the product call must clear the text by
    // itself.
    std::strcpy(text, "junk");
    EXPECT_FALSE(effect.getHostProductString(text));
    EXPECT_STREQ(text, "");
    EXPECT_EQ(effect.getHostVendorVersion(), 0);
    EXPECT_EQ(effect.hostVendorSpecific(1, 2, text, 3.f), 0);
    // 1 and not 0, the same fallback as for a host that answers 0.
    EXPECT_EQ(effect.getMasterVersion(), 1);
    EXPECT_EQ(effect.getCurrentUniqueId(), 0);
    // There is no result to compare; the call only has to return without a callback to go to.
    effect.masterIdle();
    EXPECT_EQ(effect.updateSampleRate(), 44100.0);
    EXPECT_EQ(effect.updateBlockSize(), 1024);

    effect.setParameterAutomated(0, 0.5f);
    // The parameter is still set when nobody can be told. A count of one also shows that
    // updateSampleRate and updateBlockSize did not call the setters, which would have been logged.
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_EQ(log.calls[0].name, "setParameter");
}

TEST(HostCalls, NullTextsNeverReachTheHost)
{
    HostRecorder host;
    // With a host that says yes to everything, an answer of 0 or false can only mean that the
    // helper stopped by itself.
    host.answer = 1;
    PlainEffect effect(recordingHost);
    effect.getAeffect()->user = &host;

    EXPECT_EQ(effect.canHostDo(nullptr), 0);
    EXPECT_FALSE(effect.getHostVendorString(nullptr));
    EXPECT_FALSE(effect.getHostProductString(nullptr));
    EXPECT_FALSE(effect.sendVstEventsToHost(nullptr));
    EXPECT_TRUE(host.log.calls.empty());
}
