/*
 * Compares the parameter tables with literal values, then checks that the type sets built from
 * them agree. The flat program set repeats the part table once per part, at index part *
 * kNumPartParameters + row, and places the multi rows after that from kMultiOffset. The separate
 * program sets keep each row's own index, part and display type. Both come from getters that
 * return the same object on each call, so the tests only read them. The remaining tests cover the
 * text, effect, category and key name lists.
 */
#include "morvaparametertables.h"
#include "parameterconversion.h"
#include "morvatypesets.h"
#include "morvavocabulary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <set>
#include <string>

namespace
{
// Expected columns of one part table row. The range is spread evenly over stepCount values with
// both ends included, so the distance between steps is (maxValue - minValue) / (stepCount - 1).
// Osc 1 Octave runs from 16 to 112 in 9 steps, which is 12 apart, and its default 64 is the fifth
// of them.
struct PartRowCase
{
    int row;
    const char* name;
    float minValue;
    float maxValue;
    float stepCount;
    float defaultValue;
    // Below 0x1000 this is the position in kTextList where the row's texts begin; from 0x1000 up
    // it does not point into that list.
    uint32_t display;
    // Zero means that no controller is assigned.
    int64_t controller;
    int chance;
};

// At least one row of every section, chosen where the lists differ from the common case.
constexpr PartRowCase kPartRowCases[] = {
    {0, "", 0, 127, 128, 1, 0x1018, 0, 255},
    {1, "", 0, 127, 128, 9, 0x1003, 0, 255},
    {3, "Osc 1 Octave", 16, 112, 9, 64, 0x1005, 27, 1},
    {10, "Osc 1 Shape", 0, 71, 72, 1, 12, 31, 0},
    {24, "Osc 2 Keytrack", 0, 127, 128, 96, 0x100B, 0, 63},
    {27, "Osc 2 Shape", 0, 71, 72, 1, 12, 39, 0},
    {44, "Osc 3 Shape", 0, 3, 4, 1, 12, 46, 0},
    {46, "Osc 3 Wave Source", 0, 38, 39, 5, 201, 0, 0},
    {49, "", 0, 127, 128, 0, 0x1003, 0, 255},
    {61, "Glide Time", 0, 127, 128, 22, 0x1003, 5, 0},
    {63, "Allocation", 0, 1, 2, 0, 10, 0, 0},
    {79, "Ring Mod Balance", 0, 127, 128, 0, 0x100C, 55, 0},
    {85, "F1 Type", 0, 9, 10, 0, 23, 68, 0},
    {113, "F2 Drive Curve", 0, 7, 8, 0, 190, 0, 0},
    {120, "F2 Cutoff Mod Source", 0, 38, 39, 3, 201, 0, 0},
    {129, "", 1, 3, 3, 3, kConverterIndexCharacter, 0, 255},
    {132, "Part Volume", 0, 127, 128, 110, 0x1003, 7, 255},
    {136, "", 0, 2, 3, 0, 198, 0, 255},
    {143, "FX1 Type", 0, 5, 6, 0, 0x1002, 0, 0},
    {150, "FX1 Time Coarse", 0, 127, 128, 100, 0x1003, 0, 255},
    {160, "FX2 Type", 0, 5, 6, 5, 0x1002, 0, 0},
    {176, "LFO1 Shape", 0, 5, 6, 0, 305, 15, 0},
    {200, "LFO3 Shape", 0, 6, 7, 0, 305, 23, 0},
    {210, "LFO3 Keytrack", 0, 127, 128, 64, 0x100B, 0, 255},
    {211, "LFO3 Step Count", 0, 15, 16, 15, 0x1006, 0, 0},
    {226, "LFO3 Step 15", 0, 127, 128, 127, 0x1004, 0, 0},
    {229, "FE Mode", 0, 4, 5, 0, 312, 0, 7},
    {251, "AE Release", 0, 127, 128, 15, 0x1003, 106, 0},
    {280, "E4 Trigger", 0, 1, 2, 0, 319, 0, 0},
    {283, "Modifier 1 Source B", 0, 38, 39, 0, 241, 0, 0},
    {296, "Modifier 4 Operand", 0, 7, 8, 0, 281, 0, 0},
    {297, "Modifier 4 Constant", 0, 127, 128, 64, 0x1004, 0, 0},
    {343, "Modulation 16 Source", 0, 38, 39, 0, 201, 0, 0},
    {344, "Modulation 16 Destination", 0, 57, 58, 0, 132, 0, 0},
    {345, "Modulation 16 Amount", 0, 127, 128, 64, 0x1004, 0, 3},
    {363, "Arp Step 16", 0, 7, 8, 0, 76, 0, 0},
    {364, "Glide 1", 0, 1, 2, 0, 8, 0, 3},
    {410, "Position 16", 61, 67, 7, 64, 0x1004, 0, 3},
    {411, "Length 16", 0, 7, 8, 3, 0x1003, 0, 3},
    {427, "Accent 16", 60, 67, 8, 64, 0x1004, 0, 3},
    {430, "Arp Pattern", 0, 16, 17, 1, 59, 0, 3},
    {433, "Arp Length", 0, 127, 128, 127, 0x100A, 13, 3},
    {444, "Arp Tempo", 0, 127, 128, 55, 0x101B, 0, 255},
    {457, "EQ High Gain", 0, 127, 128, 64, 0x1003, 0, 0},
    {459, "", 0, 127, 128, 0, 0x1003, 0, 0},
    {461, "", 0, 127, 128, 68, 0x1003, 0, 255},
    {476, "", 0, 127, 128, 71, 0x1003, 0, 255},
    {481, "", 32, 127, 96, 'I', kConverterIndexCharacter, 0, 255},
    {500, "Category4", 32, 127, 96, 't', kConverterIndexCharacter, 0, 255},
};

// Building a std::string from a null pointer is undefined, so null becomes a visible marker and a
// row without a name shows up as an ordinary mismatch.
std::string text(const char* value)
{
    return value ? value : "<null>";
}

// The first position of every kTextList group, and the end of the list.
constexpr int kTextGroups[] = {0,   8,   10,  12,  16,  23,  34,  45,  48,  52,  59,  76,  84,  87, 118,
                               132, 190, 198, 201, 241, 281, 289, 301, 305, 312, 317, 319, 321, 323};
} // namespace

TEST(PartTable, RowsAsListed)
{
    // The row number is used directly as the table index, so inserting a parameter in the table
    // shifts the later cases, and their row numbers have to move with it.
    for (const PartRowCase& c : kPartRowCases)
    {
        SCOPED_TRACE(c.row);
        const StaticParameterType& row = kProgramPartParameter[c.row];
        EXPECT_EQ(text(row.name), c.name);
        EXPECT_EQ(row.minValue, c.minValue);
        EXPECT_EQ(row.maxValue, c.maxValue);
        EXPECT_EQ(row.stepCount, c.stepCount);
        EXPECT_EQ(row.defaultValue, c.defaultValue);
        EXPECT_EQ(row.converterIndex, c.display);
        EXPECT_EQ(row.controllerNumber, c.controller);
        EXPECT_EQ(row.randomizeChance, c.chance);
    }
}

TEST(PartTable, CommonColumnsAndEnd)
{
    int named = 0;
    int nameless = 0;
    for (int r = 0; r < kNumPartParameters; ++r)
    {
        SCOPED_TRACE(r);
        const StaticParameterType& row = kProgramPartParameter[r];
        // Has to stop the test on null, because the next statement reads the first character to
        // decide which counter goes up. Nameless rows hold an empty string; a null name is kept
        // for the end row.
        ASSERT_NE(row.name, nullptr);
        (row.name[0] ? named : nameless)++;
        EXPECT_EQ(row.index, r);
        // The table is shared by all parts, so its rows carry -1. The flat program set replaces
        // this with the real part number when it repeats the rows.
        EXPECT_EQ(row.part, -1);
        EXPECT_STREQ(row.label, "");
        EXPECT_STREQ(row.shortName, "");
        EXPECT_STREQ(row.helpText, "");
        EXPECT_EQ(row.type, 0u);
        EXPECT_EQ(row.tag, 1u);
    }
    // The row just past the last parameter has a null name and marks the end of the table. The two
    // counts below add up to 501, the number of rows in one part.
    EXPECT_EQ(kProgramPartParameter[kNumPartParameters].name, nullptr);
    EXPECT_EQ(named, 399);
    EXPECT_EQ(nameless, 102);
}

TEST(PartTable, ControllersAreDistinct)
{
    std::set<int64_t> controllers;
    int assigned = 0;
    for (int r = 0; r < kNumPartParameters; ++r)
    {
        const int64_t controller = kProgramPartParameter[r].controllerNumber;
        // Many rows share zero because they have no controller, so they must be skipped before the
        // duplicate check.
        if (controller == 0)
            continue;
        ++assigned;
        // insert reports false in second when the number is already in the set, so two rows
        // answering to the same controller fail here and the message names the later one.
        EXPECT_TRUE(controllers.insert(controller).second)
            << "controller " << controller << " again at row " << r;
        EXPECT_GT(controller, 0);
        EXPECT_LT(controller, 128);
    }
    EXPECT_EQ(assigned, 106);
}

TEST(PartTable, ListDisplayTypesStayInsideTheirTextGroup)
{
    for (int r = 0; r < kNumPartParameters; ++r)
    {
        const StaticParameterType& row = kProgramPartParameter[r];
        // Display types from 0x1000 up do not select texts from kTextList, so there is no group to
        // stay inside.
        if (row.converterIndex >= 0x1000)
            continue;
        SCOPED_TRACE(r);
        // The search leaves out the last entry, 323, which is the end of the list and not the
        // start of a group. A match therefore has a following entry, and group[1] below is the
        // first position past the group.
        const int* group = std::find(std::begin(kTextGroups), std::end(kTextGroups) - 1, row.converterIndex);
        ASSERT_NE(group, std::end(kTextGroups) - 1)
            << "display type " << row.converterIndex << " starts no group";
        // A value is added straight to the group's start, so a row has to begin at 0 to reach the
        // first text.
        EXPECT_EQ(row.minValue, 0);
        // Oscillator shapes past the four texts are wavetables, named by the engine.
        if (r != 10 && r != 27)
        {
            // F1 Type starts at 23 and goes up to 10, so its last text is 33, still before the
            // next group at 34. Osc 1 Shape would reach 12 + 71 = 83, far past the end of its
            // group at 16, and so needs the exception above.
            EXPECT_LT(row.converterIndex + row.maxValue, group[1]);
        }
    }
}

TEST(PartTable, FreshSoundNameAndCategory)
{
    // The default values of these rows are character codes, one character per row. Rows 481 to 496
    // give the 16 characters of the name, including its trailing blank, and rows 497 to 500 give
    // the four of the category. Adding part * kNumPartParameters reads the same rows in each part,
    // so in part 3 the name starts at 1503 + 481 = 1984.
    MorvaPTypeSet& set = getMorvaPTypeSet();
    for (int64_t part = 0; part < kNumParts; ++part)
    {
        std::string name, category;
        for (int r = 481; r <= 496; ++r)
            name += static_cast<char>(set.getParameterType(part * kNumPartParameters + r)->getDefaultValue());
        for (int r = 497; r <= 500; ++r)
            category +=
                static_cast<char>(set.getParameterType(part * kNumPartParameters + r)->getDefaultValue());
        EXPECT_EQ(name, "Init Sound V1.3 ");
        EXPECT_EQ(category, "Init");
    }
}

TEST(SmallTables, RowsAsListed)
{
    // One row of a small table with its expected columns. It points at the row itself, so rows
    // from three different tables can go through the same loop.
    struct Case
    {
        const StaticParameterType* row;
        int index;
        const char* name;
        float minValue, maxValue, stepCount, defaultValue;
        uint32_t display;
        int chance;
        const char* help;
    };
    const Case cases[] = {
        {&kProgramMultiParameter[0], 0, "Part", 0, 1, 2, 0, 0x1018, 31, ""},
        {&kProgramMultiParameter[1], 1, "Part Select", 0, 3, 4, 0, 0x1006, 31, "Selects the Part to edit"},
        {&kProgramMultiParameter[2], 2, "Number of Voices", 1, 256, 256, 16, 0x1003, 31, ""},
        {&kProgramMultiParameter[3], 3, "", 0, 1, 2, 1, 0x1003, 31, ""},
        {&kProgramMultiParameter[4], 4, "Stereo Only", 0, 1, 2, 0, 0x1018, 31, ""},
        {&kProgramMultiParameter[5], 5, "", 0, 127, 128, 0, 0x1003, 255, "Level of Input"},
        {&kGlobalParameter[0], 0, "Master Tune", 0, 127, 128, 64, 0x1016, 255, "Master Tune"},
        {&kGlobalParameter[1], 1, "", 1, 256, 256, 32, 0x1003, 255,
         "Maximum numer of voices that can be played at once"},
        {&kGlobalParameter[2], 2, "Internal/Section", 0, 127, 128, 0, 0x1003, 255,
         "Page displayed in lower half of window"},
        {&kPreferenceParameter[0], 0, "Control Mode", 0, 2, 3, 0, 0x1022, 255,
         "Behaviour of rotary controls"},
    };
    for (const Case& c : cases)
    {
        // Some rows have no name and others no help text, so the trace joins both to tell the
        // cases apart.
        SCOPED_TRACE(std::string(c.row->name) + " / " + c.help);
        EXPECT_EQ(c.row->index, c.index);
        // These tables do not belong to a sound part and carry 0, where the part table carries -1.
        EXPECT_EQ(c.row->part, 0);
        EXPECT_STREQ(c.row->name, c.name);
        EXPECT_EQ(c.row->minValue, c.minValue);
        EXPECT_EQ(c.row->maxValue, c.maxValue);
        EXPECT_EQ(c.row->stepCount, c.stepCount);
        EXPECT_EQ(c.row->defaultValue, c.defaultValue);
        EXPECT_EQ(c.row->converterIndex, c.display);
        EXPECT_EQ(c.row->controllerNumber, 0);
        EXPECT_EQ(c.row->randomizeChance, c.chance);
        EXPECT_STREQ(c.row->helpText, c.help);
        EXPECT_STREQ(c.row->label, "");
        EXPECT_STREQ(c.row->shortName, "");
        EXPECT_EQ(c.row->tag, 1u);
    }
    // Each small table ends like the part table, with a null name in the row after its last
    // parameter.
    EXPECT_EQ(kProgramMultiParameter[kNumMultiParameters].name, nullptr);
    EXPECT_EQ(kGlobalParameter[kNumGlobalParameters].name, nullptr);
    EXPECT_EQ(kPreferenceParameter[kNumPreferenceParameters].name, nullptr);
}

TEST(MorvaPTypeSet, EveryPlainIndexHasItsRowsType)
{
    MorvaPTypeSet& set = getMorvaPTypeSet();
    // The getter has to return the same object each time, so that type pointers obtained through
    // one call match those from another.
    EXPECT_EQ(&set, &getMorvaPTypeSet());
    ASSERT_EQ(set.getNumParameterTypes(), static_cast<size_t>(kNumProgramParameters));
    for (int64_t index = 0; index < kNumProgramParameters; ++index)
    {
        SCOPED_TRACE(index);
        const bool partRow = index < kMultiOffset;
        // The remainder picks the row and the quotient the part: index 1513 is 3 * 501 + 10, so it
        // is row 10 of part 3. From kMultiOffset on, the offset is subtracted instead, and 2006
        // becomes multi row 2.
        const StaticParameterType& row = partRow ? kProgramPartParameter[index % kNumPartParameters]
                                                 : kProgramMultiParameter[index - kMultiOffset];
        ParameterType* type = set.getParameterType(index);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->getIndex(), index);
        // Multi parameters are filed under part 0, the same number as the first sound part. A
        // lookup by part and name therefore finds both kinds under 0.
        EXPECT_EQ(type->getPart(), partRow ? index / kNumPartParameters : 0);
        EXPECT_EQ(type->getName(), row.name);
        EXPECT_EQ(type->getMinValue(), row.minValue);
        EXPECT_EQ(type->getMaxValue(), row.maxValue);
        EXPECT_EQ(type->getStepCount(), row.stepCount);
        EXPECT_EQ(type->getDefaultValue(), row.defaultValue);
        EXPECT_EQ(type->getControllerNumber(), row.controllerNumber);
        EXPECT_EQ(type->getRandomizeChance(), row.randomizeChance);
        // The display type is read from the tables, never from the type.
        EXPECT_EQ(type->getConverterIndex(), 0u);
        EXPECT_EQ(type->getLabel(), "");
        EXPECT_GE(type->getDefaultValue(), type->getMinValue());
        EXPECT_LE(type->getDefaultValue(), type->getMaxValue());
    }
}

// Every value a row can hold comes back from its host value as itself, or a hair above,
// never below where a cast would see the step under it.
TEST(MorvaPTypeSet, EveryStepOfEveryRowSurvivesTheHostRoundTrip)
{
    for (const auto& [index, type] : getMorvaPTypeSet().getTypes())
    {
        const float low = type->getMinValue();
        const float high = type->getMaxValue();
        const int steps = static_cast<int>(type->getStepCount());
        // With fewer than two steps the division by steps - 1 below would divide by zero or count
        // backwards, so the test stops first.
        ASSERT_GE(steps, 2) << index;
        for (int k = 0; k < steps; ++k)
        {
            // Computes the k-th step and rounds off float error to get a whole number. For Osc 1
            // Octave, k = 4 gives 16 + 96 * 4 / 8 = 64.
            const float value = std::round(low + (high - low) * static_cast<float>(k) / static_cast<float>(steps - 1));
            const float back = convertNormalToReal(convertRealToNormal(value, low, high), low, high, type->getStepCount());
            // floor accepts a result slightly above the step but not one slightly below: 64.00001
            // still gives 64, while 63.99999 gives 63 and fails. Rounding to nearest would hide
            // that second case.
            ASSERT_EQ(std::floor(back), value) << index << " value " << value;
        }
    }
}

TEST(MorvaPTypeSet, LandmarkIndexes)
{
    MorvaPTypeSet& set = getMorvaPTypeSet();
    // 1003 is 2 * 501 + 1, so this is row 1 of part 2, and its default 9 is the one listed for
    // that row.
    ParameterType* version = set.getParameterType(1003);
    EXPECT_EQ(version->getPart(), 2);
    EXPECT_EQ(version->getName(), "");
    EXPECT_EQ(version->getDefaultValue(), 9.0f);
    EXPECT_EQ(set.getParameterType(2004)->getName(), "Part");
    EXPECT_EQ(set.getParameterType(2005)->getName(), "Part Select");
    EXPECT_EQ(set.getParameterType(2006)->getName(), "Number of Voices");
    EXPECT_EQ(set.getParameterType(2006)->getDefaultValue(), 16.0f);
    // Four parts of 501 rows and six multi rows take up indexes 0 to 2009, so 2010 is the first
    // one outside and gives null.
    EXPECT_EQ(set.getParameterType(2010), nullptr);
    // The result is a flat index, here 2 * 501 + 131. The name alone would not be enough, since
    // each part has a parameter called Part Active.
    EXPECT_EQ(set.getParameterIndex(2, "Part Active"), 1133);
    EXPECT_EQ(set.getParameterIndex(0, "Stereo Only"), 2008);
    // The part number has to match as well as the name. Multi parameters are found under part 0
    // only, so asking for part 1 gives the invalid index.
    EXPECT_EQ(set.getParameterIndex(1, "Stereo Only"), kParameterInvalidIndex);
}

TEST(MorvaProgramTypeSet, SetsKeepTheRowsOwnIndexPartAndDisplay)
{
    MorvaProgramTypeSet& sets = getMorvaProgramTypeSet();
    EXPECT_EQ(&sets, &getMorvaProgramTypeSet());

    ASSERT_EQ(sets.partSet.getNumParameterTypes(), static_cast<size_t>(kNumPartParameters));
    ParameterType* shape = sets.partSet.getParameterType(10);
    // Here the row's -1 and its display type come through unchanged, while the flat set gives a
    // part number and a display type of 0. Code that needs the display type from a type object has
    // to use these sets.
    EXPECT_EQ(shape->getPart(), -1);
    EXPECT_EQ(shape->getConverterIndex(), 12u);
    EXPECT_EQ(sets.partSet.getParameterIndex(-1, "Osc 1 Octave"), 3);

    EXPECT_EQ(sets.multiSet.getNumParameterTypes(), static_cast<size_t>(kNumMultiParameters));
    EXPECT_EQ(sets.multiSet.getParameterType(1)->getConverterIndex(), 0x1006u);

    const char* const globals[] = {"Master Tune", "", "Internal/Section"};
    ASSERT_EQ(sets.globalSet.getNumParameterTypes(), 3u);
    for (int64_t index = 0; index < 3; ++index)
    {
        ParameterType* type = sets.globalSet.getParameterType(index);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->getName(), globals[index]);
        EXPECT_EQ(type->getPart(), 0);
    }

    ASSERT_EQ(sets.preferenceSet.getNumParameterTypes(), 1u);
    ParameterType* mode = sets.preferenceSet.getParameterType(0);
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->getName(), "Control Mode");
    EXPECT_EQ(mode->getPart(), 0);
    EXPECT_EQ(mode->getConverterIndex(), 0x1022u);
    EXPECT_EQ(mode->getStepCount(), 3.0f);
}

TEST(Vocabulary, TextListGroupEdges)
{
    // Each probe sits on the first or last entry of a group, where an inserted or dropped text
    // shows up. Position 33 is the last before the group at 34, and 240 and 241 lie on either side
    // of one boundary. A text added inside a group moves all later starts, so kTextGroups and the
    // display types in the tables must follow.
    const std::pair<int, const char*> probes[] = {
        {0, "Load Bank"},   {8, "off"},        {12, "Pulse"},      {33, "S&H"},       {59, "off"},
        {75, "15"},         {86, "LastNote"},  {132, "Pitch"},     {189, "O2SubVol"}, {201, "off"},
        {240, "U. De-Oct"}, {241, "Constant"}, {280, "U. De-Oct"}, {289, "off"},      {311, "Step"},
        {321, "Positive"},  {322, "Negative"},
    };
    for (const auto& [index, expected] : probes)
        EXPECT_STREQ(kTextList[index], expected) << "at " << index;
    for (int i = 0; i < kNumTextList; ++i)
        EXPECT_NE(kTextList[i], nullptr) << "at " << i;
}

TEST(Vocabulary, EffectKinds)
{
    // The loop index selects from this list and from kFX2List together, so a new effect needs its
    // name here at the same position.
    const char* const kinds[] = {"Chorus", "Flanger", "Phaser", "Overdrive", "Delay", "Reverb"};
    for (int k = 0; k < kNumFXKinds; ++k)
    {
        SCOPED_TRACE(kinds[k]);
        const FXParameterTable& table = *kFX2List[k].table;
        EXPECT_STREQ(kFX2List[k].name, kinds[k]);
        EXPECT_STREQ(table.name, kinds[k]);
        EXPECT_EQ(table.entries[0].defaultValue, 1);
        // Overdrive, at position 3, is the one effect whose second entry starts at 127; the others
        // start at 64.
        EXPECT_EQ(table.entries[1].defaultValue, k == 3 ? 127 : 64);
        for (int e = 0; e < 16; ++e)
        {
            const FXParameterEntry& entry = table.entries[e];
            ASSERT_NE(entry.name, nullptr);
            EXPECT_EQ(entry.maximum, 127);
            // Delay entries 11 to 13 can lack a name and still hold a real default, such as 15 in
            // entry 12, so the rule for unused entries must not be applied to them.
            const bool delayExtra = k == 4 && e >= 11 && e <= 13;
            // From entry 2 on, an empty name otherwise means an unused slot, recognised by a
            // default of -1. It still has to be present with a non-null name, a maximum and a
            // display type, as all 16 entries are read.
            if (e >= 2 && entry.name[0] == 0 && !delayExtra)
            {
                EXPECT_EQ(entry.defaultValue, -1) << "entry " << e;
                EXPECT_EQ(entry.displayType, 0x1003) << "entry " << e;
            }
        }
    }

    struct Named
    {
        const FXParameterTable* table;
        int entry;
        const char* name;
        int defaultValue;
        int64_t display;
    };
    const Named named[] = {
        {&Chorfx, 4, "Spread", 127, 0x1003},    {&Chorfx, 11, "Stages", 0, 0x1021},
        {&Flfx, 10, "Polarity", 1, 321},        {&Phasefx, 8, "Spacing", 0, 0x1003},
        {&Overfx, 7, "Cutoff", 64, 0x1003},     {&Dlfx, 4, "Spread", 64, 0x1004},
        {&Dlfx, 9, "Clock", 0, 0x1018},         {&Dlfx, 12, "", 15, 0x1003},
        {&Revfx, 11, "Low Damping", 0, 0x1003},
    };
    for (const Named& n : named)
    {
        SCOPED_TRACE(std::string(n.table->name) + " " + std::to_string(n.entry));
        const FXParameterEntry& entry = n.table->entries[n.entry];
        EXPECT_STREQ(entry.name, n.name);
        EXPECT_EQ(entry.defaultValue, n.defaultValue);
        EXPECT_EQ(entry.displayType, n.display);
    }
}

TEST(Vocabulary, CategoriesAndKeyNames)
{
    // Category texts are padded with blanks to exactly four characters, matching the four
    // character rows that hold a sound's category. A null follows the 13 texts and ends the list.
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(std::strlen(kMainCategory[i]), 4u) << kMainCategory[i];
    EXPECT_STREQ(kMainCategory[5], "Pad ");
    EXPECT_STREQ(kMainCategory[12], "FX  ");
    EXPECT_EQ(kMainCategory[13], nullptr);
    // These are printf formats with room for one integer. Names without a sharp have a trailing
    // blank, so C and A# come out equally wide for the same number.
    EXPECT_STREQ(kKeyName[0], "C%i ");
    EXPECT_STREQ(kKeyName[10], "A#%i");
    EXPECT_STREQ(kKeyName[11], "B%i ");
}
