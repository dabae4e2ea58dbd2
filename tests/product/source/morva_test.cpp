// The instrument's plug-in object: its construction, the roads of values and programs into
// the engine, chunks and versions, the default bank and the program and part operations.

#include "morvatestsupport.h"

#include "bundleresources.h"
#include "internalparameters.h"
#include "morvaparametertables.h"
#include "vstpresetfiles.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr int64_t kOldVoices = 2011;

std::vector<uint8_t> chunkOf(Morva& plugIn, bool isPreset)
{
    void* data = nullptr;
    const VstInt32 size = plugIn.getChunk(&data, isPreset);
    return std::vector<uint8_t>(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}
} // namespace

TEST_F(MorvaTest, ConstructionGivesTheInstrumentsShapeAndControllerMap)
{
    AEffect* effect = morva->getAeffect();
    EXPECT_EQ(effect->numParams, 2010);
    EXPECT_EQ(effect->numPrograms, 128);
    EXPECT_EQ(effect->numInputs, 0);
    EXPECT_EQ(effect->numOutputs, 8);
    EXPECT_NE(effect->flags & effFlagsIsSynth, 0);
    EXPECT_NE(effect->flags & effFlagsProgramChunks, 0);
    EXPECT_EQ(morva->getNumGlobalParameters(), 3);

    EXPECT_EQ(morva->getControllerRow(1, 7), kRowPartVolume);
    EXPECT_EQ(morva->getControllerRow(0, 27), 3);
    for (int part = 0; part < 4; ++part)
        EXPECT_EQ(morva->getControllerRow(part, 0), -1);

    // The engine was given arrays that already hold the first program.
    for (int part = 0; part < 4; ++part)
        EXPECT_FLOAT_EQ(morva->getSound(part)[kRowPartVolume], 110.0f / 128.0f);
    EXPECT_FLOAT_EQ(morva->getSound(0)[kRowPartActive], 1.0f / 128.0f);
}

TEST_F(MorvaTest, WithoutAHostTheObjectIsInert)
{
    // The engine's effect memory is far larger than a stack: the object lives on the heap.
    auto inert = std::make_unique<Morva>(nullptr);
    EXPECT_EQ(inert->getAeffect()->numParams, 0);
}

TEST_F(MorvaTest, EveryValueChangeReachesTheSoundArrayAndTheEngine)
{
    struct Case
    {
        int64_t index;
        float normalized;
        int part;
        int row;
        float expected; // in the sound array
    };
    const Case cases[] = {
        {633, 100.0f / 127.0f, 1, 132, 100.0f / 128.0f}, // part 2's volume
        {82, 1.0f, 0, 82, 0.0f},                         // no external input in an instrument
        {3 * kNumPartParameters + kRowInputRight, 1.0f, 3, 83, 0.0f},
        {1503 + 5, 64.0f / 127.0f, 3, 5, 64.0f / 128.0f},
    };
    for (const Case& c : cases)
    {
        morva->setParameter(VstInt32(c.index), c.normalized);
        EXPECT_FLOAT_EQ(morva->getSound(c.part)[c.row], c.expected) << c.index;
        EXPECT_EQ(morva->getEngine().soundBytes[c.part][c.row], uint8_t(c.expected * 128.0f)) << c.index;
    }
    // A multi value reaches the engine as it is: 32 voices and the spares.
    morva->setParameter(VstInt32(kMultiOffset + kMultiNumberOfVoices), 31.0f / 255.0f);
    EXPECT_EQ(morva->getEngine().numVoices, 32u + cq7engine::kSpare);
    morva->setParameter(2008, 1.0f);
    EXPECT_EQ(morva->getEngine().stereoOnly, 1);
}

TEST_F(MorvaTest, SelectingAProgramReloadsAllFourParts)
{
    ParameterHandler* five = morva->getProgramWithNumber(5);
    for (int part = 0; part < 4; ++part)
        five->setValueReal(part * kNumPartParameters + kRowPartVolume, float(20 + part));
    morva->setProgram(5);
    EXPECT_EQ(morva->getProgram(), 5);
    for (int part = 0; part < 4; ++part)
    {
        EXPECT_FLOAT_EQ(morva->getSound(part)[kRowPartVolume], float(20 + part) / 128.0f);
        EXPECT_EQ(morva->getEngine().soundBytes[part][kRowPartVolume], 20 + part);
    }
    for (VstInt32 outside : {-1, 128, 1000})
    {
        morva->setProgram(outside);
        EXPECT_EQ(morva->getProgram(), 5);
        EXPECT_FLOAT_EQ(morva->getSound(0)[kRowPartVolume], 20.0f / 128.0f);
    }
}

TEST_F(MorvaTest, OldDataTakesItsVoiceCountFromTheGlobalSetting)
{
    morva->setParameter(VstInt32(kOldVoices), 63.0f / 255.0f); // 64 voices, as old versions kept them
    ParameterHandler* program = morva->getCurrentProgram();
    program->setValueReal(kMultiOffset + kMultiNumberOfVoices, 16.0f);
    const std::vector<uint8_t> chunk = chunkOf(*morva, true);

    struct Case
    {
        bool announce;
        int32_t version;
        float voices;
    };
    for (const Case& c : {Case{true, 0x200, 64.0f}, Case{true, 0x10800, 16.0f}, Case{false, 0, 16.0f}})
    {
        program->setValueReal(kMultiOffset + kMultiNumberOfVoices, 16.0f);
        if (c.announce)
        {
            VstPatchChunkInfo info{};
            info.pluginVersion = c.version;
            morva->beginLoadProgram(&info);
        }
        std::vector<uint8_t> copy = chunk;
        ASSERT_EQ(morva->setChunk(copy.data(), VstInt32(copy.size()), true), 1);
        EXPECT_FLOAT_EQ(program->getValueReal(kMultiOffset + kMultiNumberOfVoices), c.voices) << c.version;
        // The engine hears the count the program now holds.
        EXPECT_EQ(morva->getEngine().numVoices, uint32_t(c.voices) + cq7engine::kSpare) << c.version;
    }
}

TEST_F(MorvaTest, TheDefaultBankLoadsOnOpenAndCanBeRecalled)
{
    start();
    char name[kVstMaxProgNameLen] = {};
    morva->getProgramNameIndexed(0, 0, name);
    EXPECT_STREQ(name, "Init Sound");
    char stored[kVstMaxProgNameLen] = {};
    morva->getProgramNameIndexed(0, 3, stored);
    const float volume = morva->getProgramWithNumber(3)->getValueReal(kRowPartVolume);
    ASSERT_STRNE(stored, "Edited");

    morva->getProgramWithNumber(3)->setName("Edited");
    morva->getProgramWithNumber(3)->setValueReal(kRowPartVolume, 5.0f);
    morva->setParameter(VstInt32(kRowPartVolume), 0.0f);
    morva->recallDefaultBank();
    morva->getProgramNameIndexed(0, 3, name);
    EXPECT_STREQ(name, stored);
    EXPECT_FLOAT_EQ(morva->getProgramWithNumber(3)->getValueReal(kRowPartVolume), volume);
    EXPECT_FLOAT_EQ(morva->getSound(0)[kRowPartVolume],
                    morva->getProgramWithNumber(0)->getValueReal(kRowPartVolume) / 128.0f)
        << "program 0 is current";
}

// The first instance reads the default bank's programs side by side and later ones restore
// what it read: both must end as reading the bank in order does.
TEST_F(MorvaTest, OpeningLeavesWhatDecodingTheDefaultBankLeaves)
{
    start();
    auto opened = std::make_unique<Morva>(canDoHostCallback);
    opened->dispatcher(effOpen, 0, 0, nullptr, 0.0f);
    auto decoded = std::make_unique<Morva>(canDoHostCallback);
    size_t size = 0;
    std::unique_ptr<uint8_t[]> bank = getResource("default.fxb", "fxb", size);
    ASSERT_TRUE(bank);
    ASSERT_TRUE(loadBuffer(decoded.get(), false, bank.get(), size, nullptr));

    for (Morva* other : {morva.get(), opened.get()})
    {
        EXPECT_EQ(other->getProgram(), decoded->getProgram());
        EXPECT_EQ(other->getCategories(), decoded->getCategories());
        for (VstInt32 n = 0; n < Morva::kNumPrograms; ++n)
        {
            const ParameterHandler::Snapshot got = other->getProgramWithNumber(n)->takeSnapshot();
            const ParameterHandler::Snapshot want = decoded->getProgramWithNumber(n)->takeSnapshot();
            EXPECT_EQ(got.name, want.name) << n;
            EXPECT_EQ(got.categorySortIndex, want.categorySortIndex) << n;
            EXPECT_EQ(got.kinds, want.kinds) << n;
            EXPECT_EQ(got.texts, want.texts) << n;
            ASSERT_EQ(got.values.size(), want.values.size()) << n;
            EXPECT_EQ(std::memcmp(got.values.data(), want.values.data(), got.values.size() * sizeof(float)), 0)
                << "every value of program " << n;
            char gotCategory[kVstMaxProgNameLen + 1] = {};
            char wantCategory[kVstMaxProgNameLen + 1] = {};
            other->getProgramCategoryName(n, gotCategory);
            decoded->getProgramCategoryName(n, wantCategory);
            EXPECT_STREQ(gotCategory, wantCategory) << n;
        }
        for (int32_t k = 0; k < other->getNumGlobalParameters(); ++k)
            EXPECT_EQ(other->getParameter(VstInt32(kGlobalOffset + k)),
                      decoded->getParameter(VstInt32(kGlobalOffset + k)))
                << "global " << k;
        for (int64_t k = 0; k < int64_t(kNumInternalParameters); ++k)
            EXPECT_EQ(other->getParameter(VstInt32(kInternalParameterOffset + k)),
                      decoded->getParameter(VstInt32(kInternalParameterOffset + k)))
                << "internal " << k;
        for (int32_t part = 0; part < kNumParts; ++part)
            EXPECT_EQ(std::memcmp(other->getSound(part), decoded->getSound(part), sizeof(float) * size_t(kNumPartParameters)),
                      0)
                << "the engine's sound of part " << part;
        EXPECT_EQ(chunkOf(*other, false), chunkOf(*decoded, false));
    }
}

TEST_F(MorvaTest, ProgramOperationsKeepToTheirTargets)
{
    ParameterHandler* current = morva->getCurrentProgram();
    current->setValueReal(kRowPartActive, 0.0f);
    morva->initProgram(9);
    EXPECT_FLOAT_EQ(current->getValueReal(kRowPartActive), 0.0f)
        << "another program's init leaves this one alone";
    EXPECT_FLOAT_EQ(morva->getProgramWithNumber(9)->getValueReal(kRowPartActive), 1.0f);
    EXPECT_EQ(morva->getProgramWithNumber(9)->getName(), "Init Program");

    // Rows that may never be randomized keep their defaults: the sound's name and category.
    morva->randomizeProgram(9);
    ParameterHandler* nine = morva->getProgramWithNumber(9);
    EXPECT_EQ(nine->getName(), "Randomized");
    EXPECT_FLOAT_EQ(nine->getValueReal(kRowCategory), float('I'));
    EXPECT_FLOAT_EQ(nine->getValueReal(kRowSoundName), float('I'));
    int changed = 0;
    for (int64_t index = 0; index < 2004; ++index)
        if (nine->getValueReal(index) != morva->getProgramWithNumber(10)->getValueReal(index))
            ++changed;
    EXPECT_GT(changed, 500);
}

TEST_F(MorvaTest, PartOperationsWorkOnOnePart)
{
    morva->setParameter(VstInt32(501 + kRowPartVolume), 30.0f / 127.0f);
    morva->copyPart(1);
    morva->pastePart(2);
    EXPECT_FLOAT_EQ(morva->getSound(2)[kRowPartVolume], 30.0f / 128.0f);
    morva->initPart(2);
    EXPECT_FLOAT_EQ(morva->getCurrentProgram()->getValueReal(2 * kNumPartParameters + kRowPartVolume),
                    110.0f);
    EXPECT_FLOAT_EQ(morva->getCurrentProgram()->getValueReal(2 * kNumPartParameters + kRowPartActive), 1.0f);
    morva->setProgram(0); // the recall copy is the program as selected
    morva->setParameter(VstInt32(3 * kNumPartParameters + kRowPartVolume), 0.0f);
    morva->recallPart(3);
    EXPECT_FLOAT_EQ(morva->getSound(3)[kRowPartVolume], 110.0f / 128.0f);
    // A randomized part keeps the rows that may never change.
    morva->randomizePart(3);
    EXPECT_FLOAT_EQ(morva->getCurrentProgram()->getValueReal(3 * kNumPartParameters + kRowPartVolume),
                    110.0f);
    for (int32_t outside : {-1, 4})
    {
        morva->copyPart(outside);
        morva->pastePart(outside);
        morva->initPart(outside);
    }
}

TEST_F(MorvaTest, AnEffectSlotRemembersEachKind)
{
    const int64_t type = 501 + 143; // part 2, FX1 Type
    const int64_t speed = 501 + 145;
    auto setReal = [&](int64_t index, float real)
    { morva->setParameter(VstInt32(index), morva->convertRealToNormalValue(index, real)); };
    setReal(type, 0.0f); // chorus
    setReal(speed, 100.0f);
    setReal(type, 1.0f); // flanger: its own speed comes back
    EXPECT_FLOAT_EQ(morva->getCurrentProgram()->getValueReal(speed), 32.0f);
    setReal(speed, 7.0f);
    setReal(type, 0.0f);
    EXPECT_FLOAT_EQ(morva->getCurrentProgram()->getValueReal(speed), 100.0f);
    setReal(type, 1.0f);
    EXPECT_FLOAT_EQ(morva->getCurrentProgram()->getValueReal(speed), 7.0f);

    // A program change starts the kinds not in the program at their defaults.
    morva->setProgram(0);
    setReal(type, 4.0f); // delay
    EXPECT_FLOAT_EQ(morva->getCurrentProgram()->getValueReal(speed), 20.0f);
    // The slot's rows take the names and ranges of the selected kind.
    char name[64] = {};
    morva->getParameterName(VstInt32(speed), name);
    EXPECT_STREQ(name, "Speed");
}

TEST_F(MorvaTest, CategoriesAreListedSortedAndChosen)
{
    morva->updateCategories();
    EXPECT_EQ(morva->getCategories(), std::vector<std::string>{"Init"});
    EXPECT_FLOAT_EQ(morva->getInternalHandler()->getMaxValue(kInternalCategoryList), 0.0f);
    morva->setCategoryListIndexForCategoryName();
    EXPECT_TRUE(std::isfinite(morva->getParameter(VstInt32(kInternalCategoryList))));

    ASSERT_TRUE(morva->setProgramCategoryName(4, "Pa"));
    ParameterHandler* four = morva->getProgramWithNumber(4);
    EXPECT_FLOAT_EQ(four->getValueReal(kRowCategory), 80.0f);
    EXPECT_FLOAT_EQ(four->getValueReal(kRowCategory2), 97.0f);
    EXPECT_FLOAT_EQ(four->getValueReal(kRowCategory3), 32.0f);
    EXPECT_FLOAT_EQ(four->getValueReal(kRowCategory4), 32.0f);
    morva->setProgramCategoryName(5, "Lead\x01xyz");
    morva->updateCategories();
    EXPECT_EQ(morva->getCategories(), (std::vector<std::string>{"Init", "Lead", "Pa  "}));
    EXPECT_FLOAT_EQ(morva->getInternalHandler()->getMaxValue(kInternalCategoryList), 2.0f);
    EXPECT_FALSE(morva->setProgramCategoryName(128, "Bass"));

    struct Case
    {
        const char* text;
        uint64_t index;
    };
    for (const Case& c : {Case{"Pad ", 5}, Case{"Lead", 0}, Case{"FX  ", 12}, Case{"zzzz", 0x7A7A7A7A},
                          Case{"LEAD", 0x6C656164}, Case{"Pa", 0x70610000}})
    {
        morva->setCategorySortIndex(6, c.text);
        EXPECT_EQ(morva->getProgramWithNumber(6)->getCategorySortIndex(), c.index) << c.text;
    }

    // Chosen from the list by the editor: the current program takes that category.
    morva->setValueRealFromGUI(0, kInternalCategoryList, 1.0f);
    char category[5];
    morva->getProgramCategoryName(0, category);
    EXPECT_STREQ(category, "Lead");
    morva->setValueRealFromGUI(0, kInternalCategoryList, -1.0f);
    morva->setValueRealFromGUI(0, kInternalCategoryList, 3.0f);
    morva->getProgramCategoryName(0, category);
    EXPECT_STREQ(category, "Lead");
}

TEST_F(MorvaTest, TheHostExtensionAnswersItsFixedTable)
{
    struct Case
    {
        uint32_t request;
        uint32_t property;
        bool pointer;
        VstIntPtr value;
        VstIntPtr answer;
    };
    const Case cases[] = {
        {0x4E49, 12, true, 0, 1},  {0x4E49, 32, true, 0, 1}, {0x4E49, 28, true, 0, 1},
        {0x4E49, 12, false, 0, 0}, {0x4E49, 99, true, 0, 0}, {0x6E69, 13, true, 4, 1},
        {0x6E69, 32, true, 8, 1},  {0x6E69, 13, true, 8, 0}, {0x6E69, 13, false, 4, 0},
        {0x4E69, 12, true, 0, 1},  {0x4E69, 99, true, 0, 0}, {0x1234, 12, true, 0, 0},
    };
    for (const Case& c : cases)
    {
        uint8_t record[16];
        std::memset(record, 0xEE, sizeof record);
        const VstInt32 index = VstInt32((c.request << 16) | c.property);
        EXPECT_EQ(morva->vendorSpecificKomplete(index, c.value, c.pointer ? record : nullptr, 0.0f), c.answer)
            << std::hex << c.request << " " << c.property;
    }
    uint8_t record[9] = {};
    ASSERT_EQ(morva->vendorSpecificKomplete(VstInt32((0x4E69u << 16) | 32), 0, record, 0.0f), 1);
    int64_t size = 0;
    std::memcpy(&size, record, sizeof size);
    EXPECT_EQ(size, 8);
    EXPECT_EQ(record[8], 1);
    int64_t value = 0;
    ASSERT_EQ(morva->vendorSpecific(VstInt32((0x4E49u << 16) | 32), 0, &value, 0.0f), 1);
    EXPECT_EQ(value, 1);

    char text[] = "NKSCallbacks";
    EXPECT_EQ(morva->canDo(text), 1);
    char other[] = "receiveVstMidiEvent";
    EXPECT_EQ(morva->canDo(other), 1);

    uint32_t data = 0;
    EXPECT_FALSE(morva->notifyNKSHost(12, &data, 4)) << "a host without the callbacks is never called";
    EXPECT_EQ(host.vendorCalls.load(), 0);
    host.capabilities = {"NIMKPIVendorSpecificCallbacks"};
    EXPECT_TRUE(morva->notifyNKSHost(12, &data, 4));
    EXPECT_EQ(host.lastVendorIndex, VstInt32(0x4B49000C));
}

TEST_F(MorvaTest, OutputsAreNamedByPair)
{
    VstPinProperties pin{};
    ASSERT_TRUE(morva->getOutputProperties(5, &pin));
    EXPECT_STREQ(pin.label, "Morva 3R");
    EXPECT_EQ(pin.flags, 3);
    ASSERT_TRUE(morva->getOutputProperties(0, &pin));
    EXPECT_STREQ(pin.label, "Morva 1L");
    EXPECT_FALSE(morva->getOutputProperties(8, &pin));
    EXPECT_FALSE(morva->getOutputProperties(-1, &pin));
}
