/*
 * Tests how the plug-in directs parameter indices, texts, menu commands and queued events to
 * whatever holds them. A plain index is resolved to the current program, the global block, the
 * preferences or the internal handler, and values are converted between normalized and real on the
 * way. Changes that come through the FromGUI methods are also reported to the host, which the
 * tests read from the shared hostCalls list. The last tests cover the two queues and the notice
 * that the editor gets of a change.
 */
#include "internalparameters.h"
#include "plugintestsupport.h"

#include <cmath>
#include <cstring>
#include <string>

using PlugInRouting = FullInstanceTest;

TEST_F(PlugInRouting, EveryIndexReachesTheHandlerThatHoldsIt)
{
    FullInstance plugIn;
    Bank* bank = plugIn.getBank();
    struct Case
    {
        int64_t index;
        ParameterHandler* handler;
    };
    // Both ends of the ranges are tried: program values are 0 to 2009, the global block 2010 to
    // 2012, preferences start at 2013 and internal parameters are 32000 to 32112. An index beyond
    // those, 40000, falls back to the program, which is number 0 in a new instance.
    const Case cases[] = {
        {0, bank->getProgramWithNumber(0)},       {2009, bank->getProgramWithNumber(0)},
        {2010, bank->getGlobal()},                {2012, bank->getGlobal()},
        {2013, plugIn.preferences()},             {32000, plugIn.internal()},
        {32112, plugIn.internal()},               {40000, bank->getProgramWithNumber(0)},
    };
    for (const auto& c : cases)
    {
        int32_t part = 0;
        // The call gets local variables rather than the const case, and fills in the handler
        // through its argument.
        int64_t index = c.index;
        ParameterHandler* handler = nullptr;
        plugIn.convertPlainIndexToPartIndex(part, index, handler);
        EXPECT_EQ(handler, c.handler) << c.index;
        // Part 5 leads to the same handler, so the part has no say in the choice.
        EXPECT_EQ(plugIn.getParameterHandler(5, c.index), c.handler) << c.index;
    }

    // Values go in normalized and come back the same through every block.
    for (auto [index, normal, real] : {std::tuple{7, 0.5f, 64.0f}, {2011, 1.0f, 256.0f}, {2013, 0.5f, 1.0f},
                                       {32000, 1.0f, 3.0f}})
    {
        plugIn.setParameter(index, normal);
        EXPECT_FLOAT_EQ(plugIn.getValueReal(0, index), real) << index;
        EXPECT_FLOAT_EQ(plugIn.getValueNormalized(0, index), plugIn.getParameter(index)) << index;
    }
    EXPECT_FLOAT_EQ(plugIn.getValueNormalized(0, 2011), 1.0f);

    // Values without range pass unconverted, whatever the editor sets.
    plugIn.setValueRealFromGUI(0, kInternalDisplayParameter, 12345.5f);
    EXPECT_FLOAT_EQ(plugIn.getValueReal(0, kInternalDisplayParameter), 12345.5f);

    // A host's NaN or a negative index changes nothing.
    plugIn.setParameter(7, NAN);
    plugIn.setParameter(-3, 0.25f);
    // Index 7 still holds the 64 set in the loop above, so the NaN was dropped and not stored as
    // zero.
    EXPECT_FLOAT_EQ(plugIn.getValueReal(0, 7), 64.0f);
    EXPECT_FLOAT_EQ(plugIn.getParameter(-3), 0.0f);
}

TEST_F(PlugInRouting, TheProgramIndexSelectsPrograms)
{
    FullInstance plugIn;
    plugIn.setProgram(64);
    // 64 reads as 0.5 and 127 as 1.0, so the scale is neither n / 127, which would give 0.504 for
    // 64, nor n / 128, which would give 0.992 for 127.
    EXPECT_FLOAT_EQ(plugIn.getParameter(kInternalProgram), 0.5f);
    plugIn.setProgram(127);
    EXPECT_FLOAT_EQ(plugIn.getParameter(kInternalProgram), 1.0f);
    plugIn.setParameter(kInternalProgram, 0.5f);
    EXPECT_EQ(plugIn.getProgram(), 64);
    EXPECT_FLOAT_EQ(plugIn.getValueReal(0, kInternalProgramList), 64.0f);
    EXPECT_EQ(plugIn.getCurrentProgram(), plugIn.getProgramWithNumber(64));
    // A number the bank does not have is ignored.
    plugIn.setParameter(kInternalProgram, 2.0f);
    // The bank ends at 127, so neither call may move the selection from 64.
    plugIn.setProgram(200);
    EXPECT_EQ(plugIn.getProgram(), 64);

    EXPECT_FLOAT_EQ(plugIn.getMaxValue(0, kInternalProgram), 127.0f);
    EXPECT_FLOAT_EQ(plugIn.getStepCount(kInternalProgram), 128.0f);
    // The plain conversion is 0.5 * 127 = 63.5, although setParameter with the same 0.5 selects
    // program 64.
    EXPECT_FLOAT_EQ(plugIn.convertNormalToRealValue(kInternalProgram, 0.5f), 63.5f);
}

TEST_F(PlugInRouting, OnlyHostParametersAreReportedAsAutomation)
{
    FullInstance plugIn;
    // Gives the index of the first automation call on record, or -1 for none. The list keeps
    // growing, so it must be cleared before each step that is to be judged.
    auto automated = [] {
        for (const HostCall& call : hostCalls)
        {
            if (call.opcode == audioMasterAutomate)
                return call.index;
        }
        return -1;
    };
    hostCalls.clear();
    // 16383 is the last index reported to the host; 16384 is already treated as internal to the
    // plug-in.
    plugIn.setValueRealFromGUI(0, 16383, 1.0f);
    EXPECT_EQ(automated(), 16383);
    hostCalls.clear();
    plugIn.setValueRealFromGUI(0, 16384, 1.0f);
    EXPECT_EQ(automated(), -1);
    hostCalls.clear();
    plugIn.setValueNormalizedFromGUI(0, 7, 0.25f);
    EXPECT_EQ(automated(), 7);
    hostCalls.clear();
    // Without FromGUI in the name the value is stored but the host is not told.
    plugIn.setValueReal(0, 7, 100.0f);
    EXPECT_EQ(automated(), -1);
    EXPECT_FLOAT_EQ(plugIn.getValueReal(0, 7), 100.0f);
    plugIn.resetValue(0, 7);
    EXPECT_FLOAT_EQ(plugIn.getValueReal(0, 7), 0.0f);
}

TEST_F(PlugInRouting, NamesAndTexts)
{
    FullInstance plugIn;
    EXPECT_EQ(plugIn.getParameterIndex(0, ""), kParameterInvalidIndex);
    EXPECT_EQ(plugIn.getParameterIndex(0, "Row 9"), 9);
    EXPECT_EQ(plugIn.getParameterIndex(0, "Master Tune"), 2010);
    EXPECT_EQ(plugIn.getParameterIndex(0, "Internal/VU 063"), 32112);
    EXPECT_EQ(plugIn.getParameterIndex(0, "Control Mode"), 2013);

    char text[80];
    // The filling makes a missing terminator visible: stray x letters would follow the name.
    std::memset(text, 'x', sizeof text);
    plugIn.getParameterName(5, text);
    // 63 letters and the terminator use 64 of the 80 bytes.
    EXPECT_EQ(std::string(text), std::string(63, 'n'));
    plugIn.getParameterName(9, text);
    EXPECT_STREQ(text, "Row 9");

    plugIn.getProgramWithNumber(3)->setName("Warm Pad");
    plugIn.getProgramWithNumber(3)->setInfo(kCategory, "Pad");
    // Selected so that the kInternalProgram row below can tell the current program from the value
    // passed in: value 0 still shows "65", the number 64 counted from one.
    plugIn.setProgram(64);
    struct Case
    {
        int64_t index;
        float real;
        const char* text;
    };
    // Rows that expect an empty text are values with nothing to show, such as edit rows -1 and 14
    // around a table that ends at 13, or program 300 of a bank of 128.
    const Case cases[] = {
        {kInternalPart, 0.0f, "1"},
        {kInternalDisplayValue, 3.0f, ""},
        {kInternalEdit, 3.0f, "Init Program"},
        {kInternalEdit, 14.0f, ""},
        {kInternalEdit, -1.0f, ""},
        {kInternalProgram, 0.0f, "65"},
        {kInternalProgramList, 3.0f, "Warm Pad"},
        {kInternalProgramList, 300.0f, ""},
        {kInternalProgramCategoryList, 3.0f, "Pad"},
        {kInternalVersionNumber, 0.0f, "1.8.0"},
        {7, 64.0f, "64.00"},
    };
    for (const auto& c : cases)
    {
        // Filled beforehand so that a call which leaves the buffer alone fails, even where an
        // empty text is expected.
        std::strcpy(text, "unchanged");
        plugIn.getValueDisplayForRealValue(c.index, c.real, text);
        EXPECT_STREQ(text, c.text) << c.index;
    }
    EXPECT_FLOAT_EQ(plugIn.getMaxValue(0, kInternalEdit), 13.0f);
    EXPECT_FLOAT_EQ(plugIn.getMaxValue(0, kInternalAll), 25.0f);

    // In the program list the value picks the program to rename, here 3. The program name
    // parameter ignores it and renames the current program, 64.
    plugIn.setParameterDisplayForValue(0, kInternalProgramList, 3.0f, "Renamed");
    EXPECT_EQ(plugIn.getProgramWithNumber(3)->getName(), "Renamed");
    plugIn.setParameterDisplayForValue(0, kInternalProgramName, 0.0f, "Current");
    EXPECT_EQ(plugIn.getProgramWithNumber(64)->getName(), "Current");
}

TEST_F(PlugInRouting, MenuRowsRunTheirCommands)
{
    FullInstance plugIn;
    plugIn.setProgram(2);
    ParameterHandler* program = plugIn.getProgramWithNumber(2);
    // A marker value: the command has worked if it is gone, and a row that does nothing leaves it
    // in place.
    program->setValueReal(9, 99.0f);
    plugIn.setValueRealFromGUI(0, kInternalEdit, 3.0f); // "Init Program"
    EXPECT_FLOAT_EQ(program->getValueReal(9), 0.0f);
    EXPECT_EQ(program->getName(), "Init Program");

    // A separator or a row past the table does nothing.
    program->setValueReal(9, 99.0f);
    plugIn.setValueRealFromGUI(0, kInternalEdit, 4.0f);
    plugIn.setValueRealFromGUI(0, kInternalEdit, 40.0f);
    EXPECT_FLOAT_EQ(program->getValueReal(9), 99.0f);

    // "Sort by Name Descending up to this Program" orders programs 0 to 2 only.
    plugIn.getProgramWithNumber(0)->setName("Alpha");
    plugIn.getProgramWithNumber(1)->setName("charlie");
    plugIn.getProgramWithNumber(2)->setName("Bravo");
    plugIn.getProgramWithNumber(3)->setName("Zulu");
    // Program 2 is current and so marks the end of the range. Had program 3 been included, "Zulu"
    // would have moved to the front.
    plugIn.setValueRealFromGUI(0, kInternalEdit, 11.0f);
    EXPECT_EQ(plugIn.getProgramWithNumber(0)->getName(), "charlie");
    EXPECT_EQ(plugIn.getProgramWithNumber(1)->getName(), "Bravo");
    EXPECT_EQ(plugIn.getProgramWithNumber(2)->getName(), "Alpha");
    EXPECT_EQ(plugIn.getProgramWithNumber(3)->getName(), "Zulu");
}

TEST_F(PlugInRouting, HandOverRings)
{
    FullInstance plugIn;
    VstMidiEvent event{};
    EXPECT_FALSE(plugIn.popEventFromEditorQueue(event));
    int pushed = 0;
    for (int k = 0; k < 300; ++k)
    {
        // Numbers the events, so the first one popped shows whether the oldest survived.
        event.deltaFrames = k;
        pushed += plugIn.pushEventToEditorQueue(event) ? 1 : 0;
    }
    // A full ring keeps what it holds (255 of its 256 records) and refuses the rest:
    // overwriting would lose the pending events and race the reader copying a slot.
    EXPECT_EQ(pushed, 255);
    ASSERT_TRUE(plugIn.popEventFromEditorQueue(event));
    EXPECT_EQ(event.deltaFrames, 0);

    int32_t index = -1;
    float value = -1.0f;
    EXPECT_FALSE(plugIn.popParameterFromQueue(index, value));
    // A pop from an empty queue leaves the caller's variables as they were.
    EXPECT_EQ(index, -1);
    plugIn.pushParameterToQueue(12, 0.5f);
    plugIn.pushParameterToQueue(13, 0.25f);
    ASSERT_TRUE(plugIn.popParameterFromQueue(index, value));
    EXPECT_EQ(index, 12);
    EXPECT_FLOAT_EQ(value, 0.5f);
    // The pair for index 13 is still waiting here, so the clearing has something to remove.
    plugIn.clearParameterQueue();
    EXPECT_FALSE(plugIn.popParameterFromQueue(index, value));
    for (int32_t k = 0; k < 300; ++k)
        plugIn.pushParameterToQueue(k, 0.0f);
    int32_t popped = 0;
    // The counter doubles as the expected index, since pairs were pushed as 0, 1, 2 and so on.
    for (; plugIn.popParameterFromQueue(index, value); ++popped)
        EXPECT_EQ(index, popped) << "the oldest pairs are kept";
    EXPECT_EQ(popped, 255);
}

TEST_F(PlugInRouting, TheEditorHearsEveryChange)
{
    // Must be set before the instance is made, because the constructor creates the editor.
    testProduct.withEditor = true;
    FullInstance plugIn;
    auto* editor = static_cast<TestEditor*>(plugIn.getEditor());
    ASSERT_NE(editor, nullptr);
    plugIn.setParameter(2011, 1.0f);
    EXPECT_EQ(editor->lastIndex, 2011);
    // The editor is told the normalized value, 1.0, and not the real 256 that index 2011 then
    // holds.
    EXPECT_FLOAT_EQ(editor->lastValue, 1.0f);
}
