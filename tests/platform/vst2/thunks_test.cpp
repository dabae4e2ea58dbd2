// The C functions a host calls: object lifetime, exceptions, values and buffers from outside.

#include "recordingeffect.h"
#include "vstfxstore.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{

// NaN compares false with both limits, so a check written as "below 0 or above 1" would let it
// through. It therefore gets a row of its own beside the infinities.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

} // namespace

TEST(Close, ClosesThenDeletesTheObject)
{
    CallLog log;
    bool destroyed = false;
    // On the heap because effClose deletes the effect; one on the stack would be destroyed again
    // at the end of the scope. The flag belongs to the test, so it can still be read once the
    // effect is gone.
    auto* effect = new RecordingEffect(log, nullptr, &destroyed);
    AEffect* e = effect->getAeffect();

    EXPECT_EQ(e->dispatcher(e, effClose, 0, 0, nullptr, 0.f), 1);
    EXPECT_TRUE(destroyed);
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_EQ(log.calls[0].name, "close");
}

TEST(Close, DeletesEvenWhenCloseThrows)
{
    CallLog log;
    log.throwOnCall = true;
    bool destroyed = false;
    auto* effect = new RecordingEffect(log, nullptr, &destroyed);
    AEffect* e = effect->getAeffect();

    // The answer drops from 1 to 0 because close did not finish, but the delete must still happen,
    // as nothing else here owns the effect.
    EXPECT_EQ(e->dispatcher(e, effClose, 0, 0, nullptr, 0.f), 0);
    EXPECT_TRUE(destroyed);
}

TEST(Thunks, NoExceptionReachesTheHost)
{
    CallLog log;
    RecordingEffect effect(log);
    AEffect* e = effect.getAeffect();
    log.throwOnCall = true;

    char text[64] = "";
    VstEvents events{};
    // These six opcodes and the four direct calls below add up to the ten logged calls expected at
    // the end, so a new opcode here raises that total too.
    for (auto [opcode, ptr] : {std::pair<VstInt32, void*>{effOpen, nullptr},
                               {effGetProgram, nullptr},
                               {effCanDo, text},
                               {effProcessEvents, &events},
                               {effGetVendorVersion, nullptr},
                               {effMainsChanged, nullptr}})
    {
        SCOPED_TRACE(opcode);
        EXPECT_EQ(e->dispatcher(e, opcode, 0, 0, ptr, 0.f), 0);
    }

    float left[4] = {}, right[4] = {};
    float* outs[] = {left, right};
    float* ins[] = {left, right};
    double dl[4] = {}, dr[4] = {};
    double* douts[] = {dl, dr};
    double* dins[] = {dl, dr};
    e->setParameter(e, 0, 0.5f);
    // setParameter has no result to check, while getParameter must answer something after the
    // exception, and that is 0.
    EXPECT_EQ(e->getParameter(e, 0), 0.f);
    e->processReplacing(e, ins, outs, 4);
    e->processDoubleReplacing(e, dins, douts, 4);

    // Every call above did reach a virtual, so each one really threw and was caught.
    EXPECT_EQ(log.calls.size(), 10u);
}

TEST(Thunks, ParameterValuesFromTheHostAreBoundedAndFinite)
{
    struct Case
    {
        VstInt32 index;
        float value;
        bool stored;
    };
    // Index 2 is stored and index 3 refused, so the rows depend on RecordingEffect having three
    // parameters. The value 1 is inside the range.
    const Case cases[] = {
        {0, 0.25f, true},       {2, 1.f, true},   {-1, 0.5f, false}, {3, 0.5f, false},
        {1 << 30, 0.5f, false}, {1, kNaN, false}, {1, kInf, false},  {1, -kInf, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "index " << c.index << " value " << c.value);
        CallLog log;
        RecordingEffect effect(log);
        AEffect* e = effect.getAeffect();
        e->setParameter(e, c.index, c.value);
        // Counted before the value is read back, because getParameter logs a call of its own.
        EXPECT_EQ(log.calls.size(), c.stored ? 1u : 0u);
        if (c.stored)
        {
            EXPECT_EQ(e->getParameter(e, c.index), c.value);
        }
    }
}

TEST(Thunks, GetParameterOutsideTheRangeAnswersZeroWithoutAsking)
{
    CallLog log;
    RecordingEffect effect(log);
    effect.parameters[1] = 0.75f;
    AEffect* e = effect.getAeffect();

    EXPECT_EQ(e->getParameter(e, 1), 0.75f);
    log.calls.clear();
    // kParams is the first index past the end. The negative ones catch a check that compares with
    // the upper bound alone.
    for (VstInt32 index : {-1, RecordingEffect::kParams, std::numeric_limits<VstInt32>::max(),
                           std::numeric_limits<VstInt32>::min()})
    {
        EXPECT_EQ(e->getParameter(e, index), 0.f);
    }
    EXPECT_TRUE(log.calls.empty());
}

TEST(Thunks, ProcessNeedsTheBuffersItsBusesDeclare)
{
    float left[8] = {}, right[8] = {};
    float* buffers[] = {left, right};
    double dl[8] = {}, dr[8] = {};
    double* dbuffers[] = {dl, dr};

    struct Case
    {
        const char* what;
        VstInt32 inputs;
        bool passInputs;
        bool passOutputs;
        VstInt32 frames;
        bool called;
    };
    // Zero frames still reach the effect, while -1 is refused. Null inputs are refused with two
    // inputs declared and accepted with none, so the check has to follow the declared count.
    const Case cases[] = {
        {"ordinary block", 2, true, true, 8, true},
        {"empty block", 2, true, true, 0, true},
        {"negative frames", 2, true, true, -1, false},
        {"null outputs", 2, true, false, 8, false},
        {"null inputs with inputs declared", 2, false, true, 8, false},
        {"null inputs with no inputs declared", 0, false, true, 8, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CallLog log;
        RecordingEffect effect(log);
        effect.setNumInputs(c.inputs);
        AEffect* e = effect.getAeffect();
        e->processReplacing(e, c.passInputs ? buffers : nullptr, c.passOutputs ? buffers : nullptr, c.frames);
        e->processDoubleReplacing(e, c.passInputs ? dbuffers : nullptr, c.passOutputs ? dbuffers : nullptr,
                                  c.frames);
        if (c.called)
        {
            ASSERT_EQ(log.calls.size(), 2u);
            // The logged pointer is the output array: in the last row the inputs are null, yet
            // buffers is still expected here.
            EXPECT_EQ(log.calls[0], (Call{"processReplacing", c.frames, 0, buffers}));
            EXPECT_EQ(log.calls[1], (Call{"processDoubleReplacing", c.frames, 0, dbuffers}));
        }
        else
        {
            EXPECT_TRUE(log.calls.empty());
        }
    }
}

TEST(Thunks, DeprecatedAccumulatingProcessDoesNothing)
{
    CallLog log;
    RecordingEffect effect(log);
    AEffect* e = effect.getAeffect();
    float left[4] = {1, 2, 3, 4}, right[4] = {5, 6, 7, 8};
    float* outs[] = {left, right};

    // The same arrays serve as input and output, so accumulating would double them: left[3] would
    // become 8 and right[0] would become 10.
    e->process(e, outs, outs, 4);
    EXPECT_TRUE(log.calls.empty());
    EXPECT_EQ(left[3], 4.f);
    EXPECT_EQ(right[0], 5.f);
}

TEST(Thunks, TolerateARecordWithoutObjectAndANullRecord)
{
    CallLog log;
    RecordingEffect effect(log);
    // The copy keeps the function pointers but loses its object. The calls below go through the
    // copy even when the record passed is null, since a null record has no pointers to call
    // through.
    AEffect orphan = *effect.getAeffect();
    orphan.object = nullptr;
    float left[4] = {};
    float* outs[] = {left, left};
    double dl[4] = {};
    double* douts[] = {dl, dl};

    for (AEffect* e : {&orphan, static_cast<AEffect*>(nullptr)})
    {
        EXPECT_EQ(orphan.dispatcher(e, effGetVstVersion, 0, 0, nullptr, 0.f), 0);
        // The answer is 0, not the 1 of a real close: there is no object to delete, and the effect
        // on the stack must survive.
        EXPECT_EQ(orphan.dispatcher(e, effClose, 0, 0, nullptr, 0.f), 0);
        orphan.setParameter(e, 0, 0.5f);
        EXPECT_EQ(orphan.getParameter(e, 0), 0.f);
        orphan.process(e, outs, outs, 4);
        orphan.processReplacing(e, outs, outs, 4);
        orphan.processDoubleReplacing(e, douts, douts, 4);
    }
    EXPECT_TRUE(log.calls.empty());
}

TEST(PresetRecords, MagicsSpellTheirFourCharacters)
{
    // The first character sits in the highest byte: 0x43, 0x63, 0x6E, 0x4B read as "CcnK". The
    // others read "FxCk", "FxBk", "FPCh" and "FBCh".
    EXPECT_EQ(cMagic, 0x43636E4B);
    EXPECT_EQ(fMagic, 0x4678436B);
    EXPECT_EQ(bankMagic, 0x4678426B);
    EXPECT_EQ(chunkPresetMagic, 0x46504368);
    EXPECT_EQ(chunkBankMagic, 0x46424368);
}
