/*
 * Checks how opcodes sent to an effect turn into calls of its virtuals, and what number goes back
 * to the host. Tables of host calls are replayed against a RecordingEffect or RecordingEditor,
 * whose CallLog then shows which virtual ran and with what arguments; a PlainEffect stands in
 * where the base class's own behaviour is the subject. Accepted calls must leave exactly one log
 * entry, refused ones none and an answer of 0. The later tests cover the AEffect record the host
 * reads, the packing of four-character codes, and the life of an attached editor.
 */
#include "recordingeffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>

namespace
{

// Goes through the function pointer in the C record, the way a host does, so the step from record
// to C++ object is tested too. The effects in these tests live on the stack, so effClose must not
// be sent this way: that entry deletes the object.
VstIntPtr dispatch(AudioEffect& effect, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                   void* ptr = nullptr, float opt = 0.f)
{
    AEffect* e = effect.getAeffect();
    return e->dispatcher(e, opcode, index, value, ptr, opt);
}

// Two to the power of 40 has its low 32 bits all zero. An effect that merely cut it to VstInt32
// would see 0, a valid program index, and call the virtual, so a range check has to come before
// the cast. The shift needs a VstIntPtr of 64 bits.
constexpr VstIntPtr kHuge = VstIntPtr(1) << 40;
// Every ordered comparison with NaN is false, so a test such as rate <= 0 does not catch it.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Infinity is greater than zero and so passes a plain sign check; it needs a test for finiteness.
constexpr float kInf = std::numeric_limits<float>::infinity();

// One target for each kind of pointer a host passes. The recorder logs addresses, and since each
// target has its own, a pointer sent to the wrong argument makes the comparison fail.
struct Buffers
{
    char text[256] = "keep";
    VstEvents events{};
    VstPinProperties pin{};
    VstParameterProperties parameter{};
    MidiProgramName midiName{};
    MidiProgramCategory midiCategory{};
    MidiKeyName keyName{};
    VstPatchChunkInfo patchInfo{};
    // The one pointer here that the recorder's getChunk writes through; a route compares the
    // address of this variable, not what is stored in it.
    void* chunkPtr = nullptr;
    char chunkIn[8] = {};
};

// One host call and what the effect must make of it.
struct Route
{
    VstInt32 opcode;
    VstInt32 index;
    VstIntPtr value;
    void* ptr;
    float opt;
    // Numbers stand in the order in which the recorder logs the virtual's arguments, not in host
    // order: effSetProgram carries 3 in value, and it is expected in the first slot.
    Call expected;
    // What the dispatcher itself returns. For virtuals without a result it is the dispatcher's own
    // choice: 0 after open, but 1 after close and after setBlockSizeAndSampleRate.
    VstIntPtr answer;
};

} // namespace

TEST(Dispatcher, RoutesEachOpcodeToItsVirtualWithTheHostsArguments)
{
    Buffers b;
    // Take {effSetChunk, 1, 8, b.chunkIn}: index 1 becomes isPreset, value 8 becomes the size, the
    // recorder logs {"setChunk", 8, 1, b.chunkIn} and its 1 comes back. effGetProgramNameIndexed
    // swaps likewise, with value 7 as the category and index 3 as the program. Two rows fix
    // accepted edge cases: a chunk of size 0 with a null pointer, and category -1.
    const Route routes[] = {
        {effOpen, 0, 0, nullptr, 0, {"open"}, 0},
        {effClose, 0, 0, nullptr, 0, {"close"}, 1},
        {effSetProgram, 0, 3, nullptr, 0, {"setProgram", 3}, 0},
        {effGetProgram, 0, 0, nullptr, 0, {"getProgram"}, 2},
        {effSetProgramName, 0, 0, b.text, 0, {"setProgramName", 0, 0, b.text}, 0},
        {effGetProgramName, 0, 0, b.text, 0, {"getProgramName", 0, 0, b.text}, 0},
        {effGetParamLabel, 2, 0, b.text, 0, {"getParameterLabel", 2, 0, b.text}, 0},
        {effGetParamDisplay, 1, 0, b.text, 0, {"getParameterDisplay", 1, 0, b.text}, 0},
        {effGetParamName, 0, 0, b.text, 0, {"getParameterName", 0, 0, b.text}, 0},
        {effSetSampleRate, 0, 0, nullptr, 48000.f, {"setSampleRate", 0, 0, nullptr, 48000.f}, 0},
        {effSetBlockSize, 0, 512, nullptr, 0, {"setBlockSize", 512}, 0},
        {effMainsChanged, 0, 1, nullptr, 0, {"resume"}, 0},
        {effMainsChanged, 0, 0, nullptr, 0, {"suspend"}, 0},
        {effGetChunk, 1, 0, &b.chunkPtr, 0, {"getChunk", 1, 0, &b.chunkPtr}, 5},
        {effGetChunk, 0, 0, &b.chunkPtr, 0, {"getChunk", 0, 0, &b.chunkPtr}, 5},
        {effSetChunk, 1, 8, b.chunkIn, 0, {"setChunk", 8, 1, b.chunkIn}, 1},
        {effSetChunk, 0, 0, nullptr, 0, {"setChunk", 0, 0, nullptr}, 1},
        {effProcessEvents, 0, 0, &b.events, 0, {"processEvents", 0, 0, &b.events}, 1},
        {effCanBeAutomated, 1, 0, nullptr, 0, {"canParameterBeAutomated", 1}, 1},
        {effString2Parameter, 2, 0, b.text, 0, {"string2parameter", 2, 0, b.text}, 1},
        {effGetParameterProperties, 0, 0, &b.parameter, 0, {"getParameterProperties", 0, 0, &b.parameter}, 1},
        {effGetProgramNameIndexed, 3, 7, b.text, 0, {"getProgramNameIndexed", 7, 3, b.text}, 1},
        {effGetProgramNameIndexed, 0, -1, b.text, 0, {"getProgramNameIndexed", -1, 0, b.text}, 1},
        {effGetInputProperties, 1, 0, &b.pin, 0, {"getInputProperties", 1, 0, &b.pin}, 1},
        {effGetOutputProperties, 1, 0, &b.pin, 0, {"getOutputProperties", 1, 0, &b.pin}, 1},
        {effSetBlockSizeAndSampleRate,
         0,
         256,
         nullptr,
         96000.f,
         {"setBlockSizeAndSampleRate", 256, 0, nullptr, 96000.f},
         1},
        {effSetBypass, 0, 1, nullptr, 0, {"setBypass", 1}, 1},
        {effGetEffectName, 0, 0, b.text, 0, {"getEffectName", 0, 0, b.text}, 1},
        {effGetVendorString, 0, 0, b.text, 0, {"getVendorString", 0, 0, b.text}, 1},
        {effGetProductString, 0, 0, b.text, 0, {"getProductString", 0, 0, b.text}, 1},
        {effGetVendorVersion, 0, 0, nullptr, 0, {"getVendorVersion"}, 0x10800},
        {effVendorSpecific,
         33445566,
         kHuge,
         b.text,
         0.5f,
         {"vendorSpecific", 33445566, kHuge, b.text, 0.5f},
         77},
        {effCanDo, 0, 0, b.text, 0, {"canDo", 0, 0, b.text}, -1},
        {effGetTailSize, 0, 0, nullptr, 0, {"getGetTailSize"}, 1},
        {effGetMidiProgramName, 15, 0, &b.midiName, 0, {"getMidiProgramName", 15, 0, &b.midiName}, 128},
        {effGetCurrentMidiProgram, 0, 0, &b.midiName, 0, {"getCurrentMidiProgram", 0, 0, &b.midiName}, 5},
        {effGetMidiProgramCategory,
         3,
         0,
         &b.midiCategory,
         0,
         {"getMidiProgramCategory", 3, 0, &b.midiCategory},
         3},
        {effHasMidiProgramsChanged, 4, 0, nullptr, 0, {"hasMidiProgramsChanged", 4}, 1},
        {effGetMidiKeyName, 5, 0, &b.keyName, 0, {"getMidiKeyName", 5, 0, &b.keyName}, 1},
        {effBeginSetProgram, 0, 0, nullptr, 0, {"beginSetProgram"}, 1},
        {effEndSetProgram, 0, 0, nullptr, 0, {"endSetProgram"}, 1},
        {effStartProcess, 0, 0, nullptr, 0, {"startProcess"}, 1},
        {effStopProcess, 0, 0, nullptr, 0, {"stopProcess"}, 1},
        {effSetTotalSampleToProcess, 0, 1000, nullptr, 0, {"setTotalSampleToProcess", 1000}, 1000},
        {effSetPanLaw, 0, kEqualPowerPanLaw, nullptr, 0.707f, {"setPanLaw", 1, 0, nullptr, 0.707f}, 1},
        {effBeginLoadBank, 0, 0, &b.patchInfo, 0, {"beginLoadBank", 0, 0, &b.patchInfo}, -1},
        {effBeginLoadProgram, 0, 0, &b.patchInfo, 0, {"beginLoadProgram", 0, 0, &b.patchInfo}, 1},
        {effSetProcessPrecision, 0, kVstProcessPrecision64, nullptr, 0, {"setProcessPrecision", 1}, 1},
        {effGetNumMidiInputChannels, 0, 0, nullptr, 0, {"getNumMidiInputChannels"}, 16},
        {effGetNumMidiOutputChannels, 0, 0, nullptr, 0, {"getNumMidiOutputChannels"}, 4},
    };

    for (const Route& r : routes)
    {
        SCOPED_TRACE("opcode " + std::to_string(r.opcode) + " -> " + r.expected.name);
        // A new log and effect for each row keep one route's calls and state out of the next.
        CallLog log;
        RecordingEffect effect(log);
        // Straight to the member: through the C entry, effClose would also delete the object.
        EXPECT_EQ(effect.dispatcher(r.opcode, r.index, r.value, r.ptr, r.opt), r.answer);
        // Must be an ASSERT: with an empty log, calls[0] on the next line would be out of bounds.
        // A failure here leaves the whole test, so later rows are not run.
        ASSERT_EQ(log.calls.size(), 1u);
        EXPECT_EQ(log.calls[0], r.expected);
    }
}

// The counterpart of the routing test: a refusal means answer 0, no virtual called and the
// caller's text left as it was. All three are checked, since an answer of 0 is also what several
// successful calls give.
TEST(Dispatcher, RefusesBadHostInputWithoutCallingAnything)
{
    Buffers b;
    // A real record with a count of -1, so that the count, and not a null pointer, has to be the
    // reason for refusing it.
    VstEvents negativeCount{};
    negativeCount.numEvents = -1;
    struct Refusal
    {
        const char* what;
        VstInt32 opcode;
        VstInt32 index;
        VstIntPtr value;
        void* ptr;
        float opt;
    };
    // Indices are tried just outside their range: programs run 0 to 3, parameters 0 to 2, pins 0
    // to 1 and MIDI channels 0 to 15. A row with a bad argument keeps its other arguments
    // acceptable, so it points at one check. The closing rows send opcodes that have no virtual to
    // reach, including numbers outside the opcode range.
    const Refusal refusals[] = {
        {"program below range", effSetProgram, 0, -1, nullptr, 0},
        {"program = count", effSetProgram, 0, RecordingEffect::kPrograms, nullptr, 0},
        {"program beyond 32 bits", effSetProgram, 0, kHuge, nullptr, 0},
        {"set program name, null", effSetProgramName, 0, 0, nullptr, 0},
        {"get program name, null", effGetProgramName, 0, 0, nullptr, 0},
        {"label, index -1", effGetParamLabel, -1, 0, b.text, 0},
        {"display, index = count", effGetParamDisplay, RecordingEffect::kParams, 0, b.text, 0},
        {"name, index = count", effGetParamName, RecordingEffect::kParams, 0, b.text, 0},
        {"display, null", effGetParamDisplay, 0, 0, nullptr, 0},
        {"sample rate NaN", effSetSampleRate, 0, 0, nullptr, kNaN},
        {"sample rate inf", effSetSampleRate, 0, 0, nullptr, kInf},
        {"sample rate 0", effSetSampleRate, 0, 0, nullptr, 0.f},
        {"sample rate < 0", effSetSampleRate, 0, 0, nullptr, -44100.f},
        {"block size 0", effSetBlockSize, 0, 0, nullptr, 0},
        {"block size < 0", effSetBlockSize, 0, -64, nullptr, 0},
        {"block size beyond 32 bits", effSetBlockSize, 0, kHuge, nullptr, 0},
        {"get chunk, null", effGetChunk, 0, 0, nullptr, 0},
        {"set chunk, size < 0", effSetChunk, 0, -1, b.chunkIn, 0},
        {"set chunk, size with null", effSetChunk, 0, 8, nullptr, 0},
        {"set chunk, size beyond 32 bits", effSetChunk, 0, kHuge, b.chunkIn, 0},
        {"events, null", effProcessEvents, 0, 0, nullptr, 0},
        {"events, negative count", effProcessEvents, 0, 0, &negativeCount, 0},
        {"automatable, index -1", effCanBeAutomated, -1, 0, nullptr, 0},
        {"automatable, index = count", effCanBeAutomated, RecordingEffect::kParams, 0, nullptr, 0},
        {"string2parameter, index = count", effString2Parameter, RecordingEffect::kParams, 0, b.text, 0},
        {"string2parameter, null", effString2Parameter, 0, 0, nullptr, 0},
        {"properties, index = count", effGetParameterProperties, RecordingEffect::kParams, 0, &b.parameter,
         0},
        {"properties, null", effGetParameterProperties, 0, 0, nullptr, 0},
        {"name indexed, index = count", effGetProgramNameIndexed, RecordingEffect::kPrograms, 0, b.text, 0},
        {"name indexed, index -1", effGetProgramNameIndexed, -1, 0, b.text, 0},
        {"name indexed, category beyond 32 bits", effGetProgramNameIndexed, 0, kHuge, b.text, 0},
        {"name indexed, null", effGetProgramNameIndexed, 0, 0, nullptr, 0},
        {"input pin = count", effGetInputProperties, 2, 0, &b.pin, 0},
        {"input pin -1", effGetInputProperties, -1, 0, &b.pin, 0},
        {"input pin, null", effGetInputProperties, 0, 0, nullptr, 0},
        {"output pin = count", effGetOutputProperties, 2, 0, &b.pin, 0},
        {"output pin, null", effGetOutputProperties, 0, 0, nullptr, 0},
        {"block size and rate, bad size", effSetBlockSizeAndSampleRate, 0, 0, nullptr, 44100.f},
        {"block size and rate, NaN rate", effSetBlockSizeAndSampleRate, 0, 512, nullptr, kNaN},
        {"effect name, null", effGetEffectName, 0, 0, nullptr, 0},
        {"vendor, null", effGetVendorString, 0, 0, nullptr, 0},
        {"product, null", effGetProductString, 0, 0, nullptr, 0},
        {"canDo, null", effCanDo, 0, 0, nullptr, 0},
        {"MIDI name, channel 16", effGetMidiProgramName, 16, 0, &b.midiName, 0},
        {"MIDI name, channel -1", effGetMidiProgramName, -1, 0, &b.midiName, 0},
        {"MIDI name, null", effGetMidiProgramName, 0, 0, nullptr, 0},
        {"current MIDI program, null", effGetCurrentMidiProgram, 0, 0, nullptr, 0},
        {"current MIDI program, channel 16", effGetCurrentMidiProgram, 16, 0, &b.midiName, 0},
        {"MIDI category, null", effGetMidiProgramCategory, 0, 0, nullptr, 0},
        {"MIDI changed, channel 16", effHasMidiProgramsChanged, 16, 0, nullptr, 0},
        {"key name, null", effGetMidiKeyName, 0, 0, nullptr, 0},
        {"key name, channel 99", effGetMidiKeyName, 99, 0, &b.keyName, 0},
        {"load bank, null", effBeginLoadBank, 0, 0, nullptr, 0},
        {"load program, null", effBeginLoadProgram, 0, 0, nullptr, 0},
        {"total samples beyond 32 bits", effSetTotalSampleToProcess, 0, kHuge, nullptr, 0},
        {"pan law beyond 32 bits", effSetPanLaw, 0, kHuge, nullptr, 0},
        {"precision beyond 32 bits", effSetProcessPrecision, 0, kHuge, nullptr, 0},
        {"deprecated effGetVu", effGetVu, 0, 0, nullptr, 0},
        {"deprecated effIdentify", effIdentify, 0, 0, nullptr, 0},
        {"deprecated effIdle", effIdle, 0, 0, nullptr, 0},
        {"speaker arrangement", effGetSpeakerArrangement, 0, 0, b.text, 0},
        {"beyond the last opcode", effGetNumMidiOutputChannels + 1, 0, 0, b.text, 0},
        {"far beyond", 100000, 1, 1, b.text, 1.f},
        {"negative opcode", -1, 0, 0, b.text, 0},
    };

    for (const Refusal& r : refusals)
    {
        SCOPED_TRACE(r.what);
        CallLog log;
        RecordingEffect effect(log);
        // The buffer is shared by all rows, so it is refilled each time; otherwise one row that
        // wrote to it would make the following rows fail as well.
        std::strcpy(b.text, "keep");
        EXPECT_EQ(dispatch(effect, r.opcode, r.index, r.value, r.ptr, r.opt), 0);
        // The streamed message is evaluated only when the check fails, that is when the log has an
        // entry, so calls[0] is not read from an empty vector.
        EXPECT_TRUE(log.calls.empty()) << log.calls[0];
        EXPECT_STREQ(b.text, "keep");
    }
}

TEST(Dispatcher, GetChunkAnswersASizeOnlyWithData)
{
    CallLog log;
    RecordingEffect effect(log);
    void* data = reinterpret_cast<void*>(0x1); // garbage the host left in its variable

    // 5 is the size of the recorder's chunk array, and the pointer handed out is that array
    // itself, not a copy.
    EXPECT_EQ(dispatch(effect, effGetChunk, 0, 0, &data), 5);
    EXPECT_EQ(data, effect.chunk);

    // The recorder's getChunk still returns 5 with a null pointer, so the 0 expected below has to
    // come from the dispatcher looking at the pointer as well as at the size.
    effect.chunkToAnswer = nullptr;
    // Set to garbage again because the first call replaced it; the null found afterwards was then
    // written during this call.
    data = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(dispatch(effect, effGetChunk, 0, 0, &data), 0);
    EXPECT_EQ(data, nullptr);
}

// PlainEffect overrides nothing but processReplacing, so these answers come from the base classes.
// A change to a default that plug-ins inherit shows up here.
TEST(Dispatcher, BaseDefaultsAnswerNeutrallyAndLeaveTextsEmpty)
{
    PlainEffect effect;
    char text[64] = "junk";

    for (VstInt32 opcode : std::initializer_list<VstInt32>{
             effGetParamLabel, effGetParamDisplay, effGetParamName, effGetProgramName, effGetEffectName,
             effGetVendorString, effGetProductString})
    {
        SCOPED_TRACE(opcode);
        // Refilled for each opcode, so the empty string must have been written by this very call
        // and not be left from the one before.
        std::strcpy(text, "junk");
        EXPECT_EQ(dispatch(effect, opcode, 0, 0, text), 0);
        EXPECT_STREQ(text, "");
    }

    std::strcpy(text, "receiveVstMidiEvent");
    // 0 makes no statement either way, unlike the -1 that the recorder gives for a plain no.
    EXPECT_EQ(dispatch(effect, effCanDo, 0, 0, text), 0);
    EXPECT_EQ(dispatch(effect, effGetVstVersion), 2400);
    EXPECT_EQ(dispatch(effect, effGetTailSize), 0);
    // PlainEffect has two parameters, so index 1 is the last valid one; a higher index would be
    // refused with 0 before the default of true could show.
    EXPECT_EQ(dispatch(effect, effCanBeAutomated, 1), 1);
    MidiProgramName name{};
    // Here the neutral answer is -1 rather than 0, because 0 would be a valid program number.
    EXPECT_EQ(dispatch(effect, effGetCurrentMidiProgram, 0, 0, &name), -1);
    void* data = nullptr;
    EXPECT_EQ(dispatch(effect, effGetChunk, 0, 0, &data), 0);

    // effSetProgram answers 0 whether it worked or was refused, so the result is read back through
    // effGetProgram. Program 1 is the last of two and differs from the first.
    EXPECT_EQ(dispatch(effect, effSetProgram, 0, 1), 0);
    EXPECT_EQ(dispatch(effect, effGetProgram), 1);

    // The same holds for rate and block size: the setters answer 0, and the getters prove that the
    // values were stored. Both differ from the starting values 44100 and 1024.
    EXPECT_EQ(dispatch(effect, effSetSampleRate, 0, 0, nullptr, 96000.f), 0);
    EXPECT_EQ(dispatch(effect, effSetBlockSize, 0, 256), 0);
    EXPECT_EQ(effect.getSampleRate(), 96000.f);
    EXPECT_EQ(effect.getBlockSize(), 256);
}

// A plug-in that keeps its own rate and block size hears of them through the old combined
// call as through the two calls it stands for, and the base still stores both.
TEST(Dispatcher, TheCombinedBlockSizeAndRateCallReachesBothSetters)
{
    // The overrides do not call the base, so heardRate and heardSize change only if the combined
    // call goes through the virtual setters. A base that wrote its own fields directly would leave
    // both at 0.
    struct OwnSetters : PlainEffect
    {
        void setSampleRate(float rate) override { heardRate = rate; }
        void setBlockSize(VstInt32 size) override { heardSize = size; }
        float heardRate = 0;
        VstInt32 heardSize = 0;
    } own;
    EXPECT_EQ(dispatch(own, effSetBlockSizeAndSampleRate, 0, 512, nullptr, 96000.f), 1);
    EXPECT_EQ(own.heardRate, 96000.f);
    EXPECT_EQ(own.heardSize, 512);

    // With no override the values must end in the base's own fields; 22050 and 256 are not the
    // defaults, so finding them proves the store.
    PlainEffect plain;
    EXPECT_EQ(dispatch(plain, effSetBlockSizeAndSampleRate, 0, 256, nullptr, 22050.f), 1);
    EXPECT_EQ(plain.getSampleRate(), 22050.f);
    EXPECT_EQ(plain.getBlockSize(), 256);
}

// Asks again after each change of the flag, so a category worked out once and kept would fail.
// isSynth() without an argument switches the flag on.
TEST(Dispatcher, PlugCategoryFollowsTheSynthFlag)
{
    PlainEffect effect;
    EXPECT_EQ(dispatch(effect, effGetPlugCategory), kPlugCategUnknown);
    effect.isSynth();
    EXPECT_EQ(dispatch(effect, effGetPlugCategory), kPlugCategSynth);
    effect.isSynth(false);
    EXPECT_EQ(dispatch(effect, effGetPlugCategory), kPlugCategUnknown);
}

TEST(AEffectRecord, StartsAsTheHostExpectsAndHelpersSetOneFlagEach)
{
    // Unequal counts, 3 programs and 7 parameters, expose a constructor that mixes the two up.
    PlainEffect effect(nullptr, 3, 7);
    // A reference to the live record, not a copy: each setter below must be visible through it at
    // once, as it would be to a host holding the pointer.
    const AEffect& e = *effect.getAeffect();
    EXPECT_EQ(e.magic, 0x56737450);
    EXPECT_EQ(e.numPrograms, 3);
    EXPECT_EQ(e.numParams, 7);
    // Compared for equality, not with a mask, so a stray extra flag on a new effect also fails.
    EXPECT_EQ(e.flags, effFlagsCanReplacing);
    EXPECT_EQ(e.ioRatio, 1.f);
    // The way back from the plain C record to the C++ object.
    EXPECT_EQ(e.object, &effect);
    EXPECT_NE(e.dispatcher, nullptr);
    EXPECT_NE(e.process, nullptr);
    EXPECT_NE(e.setParameter, nullptr);
    EXPECT_NE(e.getParameter, nullptr);
    EXPECT_NE(e.processReplacing, nullptr);
    EXPECT_NE(e.processDoubleReplacing, nullptr);
    EXPECT_EQ(effect.getSampleRate(), 44100.f);
    EXPECT_EQ(effect.getBlockSize(), 1024);

    effect.setUniqueID(CCONST('M', 'r', 'v', 'a'));
    effect.setNumInputs(0);
    effect.setNumOutputs(8);
    effect.setInitialDelay(64);
    // The first character lands in the top byte: 'M' is 0x4D, 'r' 0x72, 'v' 0x76 and 'a' 0x61,
    // giving 0x4D727661.
    EXPECT_EQ(e.uniqueID, 0x4D727661);
    EXPECT_EQ(e.numInputs, 0);
    EXPECT_EQ(e.numOutputs, 8);
    EXPECT_EQ(e.initialDelay, 64);

    // The product's flag set: editor, replacing, chunks, synth.
    effect.isSynth();
    effect.programsAreChunks();
    // The effect takes ownership and deletes the editor in its destructor, so nothing here frees
    // it.
    effect.setEditor(new AEffEditor(&effect));
    // The sum is editor 0x1, replacing 0x10, chunks 0x20 and synth 0x100. Replacing is in it from
    // construction on; no helper was called for it.
    EXPECT_EQ(e.flags, 0x131);

    effect.canDoubleReplacing();
    effect.noTail();
    EXPECT_EQ(e.flags, 0x131 | effFlagsCanDoubleReplacing | effFlagsNoSoundInStop);
    // Each helper with false must clear its own bit and no other. After four of them the editor
    // and synth flags, which were not touched, have to be all that is left.
    effect.canDoubleReplacing(false);
    effect.noTail(false);
    effect.programsAreChunks(false);
    effect.canProcessReplacing(false);
    EXPECT_EQ(e.flags, effFlagsHasEditor | effFlagsIsSynth);
}

TEST(AEffectRecord, HighBitCharactersPackWithoutSignSpill)
{
    struct Case
    {
        char a, b, c, d;
        // Example: '\xff' as the last character is -1 when char is signed. Widened to 32 bits it
        // becomes 0xFFFFFFFF, and combining that with the other bytes would fill all of them; the
        // right result is 0x000000FF.
        uint32_t packed;
    };
    // Packed at run time from chars, which are signed on this target: a sign spilled into the
    // higher bytes shows in every case with a high bit below the top byte.
    const Case cases[] = {
        {'\xff', 0, 0, 0, 0xFF000000u},
        {0, 0, 0, '\xff', 0x000000FFu},
        {0, '\x80', 0, 0, 0x00800000u},
        {0, 0, '\xfe', 0, 0x0000FE00u},
        {'\x80', '\x81', '\x82', '\x83', 0x80818283u},
        {'C', 'c', 'n', 'K', 0x43636E4Bu},
    };
    for (const Case& c : cases)
        EXPECT_EQ(uint32_t(CCONST(c.a, c.b, c.c, c.d)), c.packed) << std::hex << c.packed;
}

//------------------------------------------------------------------------------------------------
// Editor

TEST(Editor, SetEditorTracksTheFlagAndTheEffectDeletesItsEditor)
{
    // Declared outside the inner block because the editor's destructor writes to it when the
    // effect goes out of scope.
    bool editorGone = false;
    CallLog log;
    {
        PlainEffect effect;
        auto* editor = new RecordingEditor(log, &editorGone);
        effect.setEditor(editor);
        EXPECT_TRUE(effect.getAeffect()->flags & effFlagsHasEditor);
        EXPECT_EQ(effect.getEditor(), editor);

        // Detaching clears the flag but must not delete the editor: the same pointer is attached
        // again two lines below, and only an attached editor is deleted with the effect.
        effect.setEditor(nullptr);
        EXPECT_FALSE(effect.getAeffect()->flags & effFlagsHasEditor);
        effect.setEditor(editor);
    }
    EXPECT_TRUE(editorGone);
}

TEST(Editor, EditOpcodesReachTheEditor)
{
    CallLog log;
    PlainEffect effect;
    auto* editor = new RecordingEditor(log);
    effect.setEditor(editor);
    ERect* rect = nullptr;
    // Just a recognisable handle value. It is passed along and compared, never dereferenced.
    void* window = reinterpret_cast<void*>(0x2a00003);

    // For key events index is the character, value the virtual key and opt the modifier bits:
    // control 8 and alternate 2 arrive as 10. Of the key 0x1FF only the low byte 0xFF is kept,
    // while a modifier of NaN or 1e9 becomes 0, since converting such a float to a byte is
    // undefined in C++.
    const Route routes[] = {
        {effEditGetRect, 0, 0, &rect, 0, {"getRect", 0, 0, &rect}, 1},
        {effEditOpen, 0, 0, window, 0, {"open", 0, 0, window}, 1},
        {effEditIdle, 0, 0, nullptr, 0, {"idle"}, 0},
        {effEditClose, 0, 0, nullptr, 0, {"close"}, 0},
        {effEditKeyDown,
         'a',
         VKEY_RETURN,
         nullptr,
         MODIFIER_SHIFT,
         {"onKeyDown", 'a', VKEY_RETURN, nullptr, 1},
         1},
        {effEditKeyUp,
         0,
         VKEY_F1,
         nullptr,
         MODIFIER_CONTROL | MODIFIER_ALTERNATE,
         {"onKeyUp", 0, VKEY_F1, nullptr, 10},
         1},
        // Values that do not fit a byte must not reach the key record as garbage.
        {effEditKeyDown, 'b', 0x1FF, nullptr, kNaN, {"onKeyDown", 'b', 0xFF, nullptr, 0}, 1},
        {effEditKeyDown, 'c', 0, nullptr, 1e9f, {"onKeyDown", 'c', 0, nullptr, 0}, 1},
        {effSetEditKnobMode, 0, 2, nullptr, 0, {"setKnobMode", 2}, 1},
    };
    for (const Route& r : routes)
    {
        SCOPED_TRACE(r.expected.name);
        // Effect, editor and log serve all rows here, so the log is emptied before each call to
        // keep the count of one meaningful.
        log.calls.clear();
        EXPECT_EQ(dispatch(effect, r.opcode, r.index, r.value, r.ptr, r.opt), r.answer);
        ASSERT_EQ(log.calls.size(), 1u);
        EXPECT_EQ(log.calls[0], r.expected);
    }
    // Left by the first route: the editor's own rectangle is handed out by address.
    EXPECT_EQ(rect, &editor->rect);
}

TEST(Editor, GetRectAnswersOneOnlyWithARectangle)
{
    CallLog log;
    PlainEffect effect;
    auto* editor = new RecordingEditor(log);
    effect.setEditor(editor);

    // The recorder writes through its argument without a check, so a null pointer has to be
    // stopped before the editor is reached; the empty log confirms it.
    EXPECT_EQ(dispatch(effect, effEditGetRect, 0, 0, nullptr), 0);
    EXPECT_TRUE(log.calls.empty());

    // The editor still returns true, so the answer of 0 depends on the dispatcher noticing that no
    // rectangle was delivered.
    editor->rectToAnswer = nullptr;
    ERect* rect = reinterpret_cast<ERect*>(0x1);
    EXPECT_EQ(dispatch(effect, effEditGetRect, 0, 0, &rect), 0);
    EXPECT_EQ(rect, nullptr);
}

TEST(Editor, EditOpcodesWithoutAnEditorAnswerZero)
{
    PlainEffect effect;
    ERect* rect = nullptr;
    for (VstInt32 opcode :
         std::initializer_list<VstInt32>{effEditGetRect, effEditOpen, effEditClose, effEditIdle,
                                         effEditKeyDown, effEditKeyUp, effSetEditKnobMode})
    {
        SCOPED_TRACE(opcode);
        // One set of arguments that is usable for every opcode in the list, so a missing editor is
        // the only reason for the 0.
        EXPECT_EQ(dispatch(effect, opcode, 'a', 1, &rect, 1.f), 0);
    }
    EXPECT_EQ(rect, nullptr);
}

TEST(Editor, BaseEditorDefaults)
{
    AEffEditor editor;
    ERect* rect = reinterpret_cast<ERect*>(0x1);
    // The base clears the caller's pointer before refusing, so garbage left in it cannot be taken
    // for a rectangle.
    EXPECT_FALSE(editor.getRect(&rect));
    EXPECT_EQ(rect, nullptr);
    EXPECT_FALSE(editor.getRect(nullptr));

    // Any non-null address will do as a window for the base editor, which only has to remember
    // that it was given one.
    int window = 0;
    EXPECT_FALSE(editor.isOpen());
    editor.open(&window);
    EXPECT_TRUE(editor.isOpen());
    editor.close();
    EXPECT_FALSE(editor.isOpen());

    VstKeyCode key{'a', 0, 0};
    EXPECT_FALSE(editor.onKeyDown(key));
    EXPECT_FALSE(editor.onKeyUp(key));
    EXPECT_FALSE(editor.onWheel(1.f));
    EXPECT_FALSE(editor.setKnobMode(1));
}
