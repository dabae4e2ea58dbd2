/*
 * Drives the edit commands of the program table, from asking whether a command is offered to
 * checking what it did to the bank. EditInstance replaces the clipboard, file and part operations
 * with recorders, so a command sent through executeEdit or the edit menu leaves an entry in calls
 * instead of opening a dialog. Table refreshes are gathered in lists, and programSelections shows
 * whether the current program was loaded into the sound again. Both records keep growing until a
 * test clears them. Swaps, sorts and MIDI names are not recorded but run for real, and are judged
 * by the program names they leave or return.
 */
#include "commandtables.h"
#include "internalparameters.h"
#include "plugintestsupport.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Records what the edit commands hand on; a paste writes "Pasted" into each target.
struct EditInstance : FullInstance
{
    // One recorded operation. Fields that an operation has no argument for are filled with 0 or an
    // empty list, so a 0 in mode or part means something just for the calls that carry one.
    struct Call
    {
        std::string what;
        std::vector<int32_t> list;
        int32_t mode = 0;
        int32_t part = 0;
        int32_t selected = -1; // the current program during the call
    };

    // Records without touching the clipboard, so a copy made here does not supply data for a later
    // paste.
    bool copyToClipboard(int32_t part, int64_t, const std::vector<int32_t>& list, Clipboard&,
                         int32_t mode) override
    {
        calls.push_back({"copy", list, mode, part, curProgram});
        return true;
    }
    bool pasteFromClipboard(int32_t part, int64_t, std::vector<int32_t>& list, Clipboard&,
                            int32_t mode) override
    {
        // An empty list stands for the current program. The number is written back into the
        // caller's list, which is how the caller learns which program was filled.
        if (list.empty())
            list.push_back(curProgram);
        for (int32_t number : list)
            getProgramWithNumber(number)->setName("Pasted");
        calls.push_back({"paste", list, mode, part, curProgram});
        return true;
    }
    // The load is given no program number, so the program that is current during the call is the
    // one to be filled. That is why the record keeps curProgram.
    bool loadFileWithDialog(bool isPreset) override
    {
        calls.push_back({isPreset ? "load program" : "load bank", {}, 0, 0, curProgram});
        return true;
    }
    bool saveAllSoundsIntoFolderWithDialog(const std::vector<int32_t>& list, bool asAUPreset) override
    {
        calls.push_back({asAUPreset ? "save au" : "save fxp", list, 0, 0, curProgram});
        return true;
    }
    void copyPart(int32_t part) override { calls.push_back({"copy part", {}, 0, part, curProgram}); }
    void valueListChanged(int64_t index) override { lists.push_back(index); }

    // Names programs from number 0 upward and leaves those past the end of the list as they were.
    void name(const std::vector<const char*>& names)
    {
        for (size_t n = 0; n < names.size(); ++n)
            getProgramWithNumber(static_cast<int32_t>(n))->setName(names[n]);
    }
    // Joins the first count names with single spaces, so that one string comparison checks both
    // content and order. A blank name would show as two spaces in a row.
    std::string names(int32_t count)
    {
        std::string text;
        for (int32_t n = 0; n < count; ++n)
            text += (n ? " " : "") + getProgramWithNumber(n)->getName();
        return text;
    }

    // Operations in the order they arrived. Tests that do not clear this look at back() for the
    // latest one.
    std::vector<Call> calls;
    // The list indices passed to valueListChanged, one entry for each notification, so a missing
    // or doubled refresh shows.
    std::vector<int64_t> lists;
};

// A bank of one program, against which the commands that need several programs can be told apart.
struct SmallInstance : PlugIn
{
    SmallInstance() : PlugIn(recordingHost, 1, kTestProgramParameters) {}
};
} // namespace

using ProgramEdits = FullInstanceTest;

TEST_F(ProgramEdits, AvailabilityOfEachCommand)
{
    EditInstance full;
    SmallInstance single;
    // Commands -1 to 17: offered, then executable, for a bank of 128 and one of 1.
    const char* offered = "-.yy.yy.yyyyyyyyy-";
    // With a single program, commands 12 to 15 are withdrawn: they are the four dots ahead of the
    // closing dash.
    const char* offeredSingle = "-.yy.yy.yyyyy....-";
    const char* executable = "-.y..yy.yyyyyyyyy-"; // paste needs a program on the clipboard
    const char* executableSingle = "-.y..yy.yyyyy....-";
    for (int32_t command = -1; command <= 16; ++command)
    {
        // Column 0 belongs to command -1, so command 2 reads column 3. There the full bank has 'y'
        // for offered and '.' for executable, because nothing has been copied yet.
        const size_t at = static_cast<size_t>(command + 1);
        auto mark = [](bool value) { return value ? 'y' : '.'; };
        // The dashes mark the commands just outside the range at either end and count as "no".
        auto clean = [](char c) { return c == '-' ? '.' : c; };
        EXPECT_EQ(mark(full.isEditAvailable(0, kInternalProgramList, command)), clean(offered[at]))
            << command;
        EXPECT_EQ(mark(single.isEditAvailable(0, kInternalProgramList, command)), clean(offeredSingle[at]))
            << command;
        EXPECT_EQ(mark(full.canExecuteEdit(0, kInternalProgramList, {0}, command)), clean(executable[at]))
            << command;
        EXPECT_EQ(mark(single.canExecuteEdit(0, kInternalProgramList, {0}, command)),
                  clean(executableSingle[at]))
            << command;
        // Only the program tables have edit commands.
        EXPECT_FALSE(full.isEditAvailable(0, kInternalProgramName, command));
        EXPECT_FALSE(full.canExecuteEdit(0, kInternalCategoryList, {0}, command));
    }
}

TEST_F(ProgramEdits, EachCommandReachesItsOperation)
{
    EditInstance plugIn;
    plugIn.setProgram(4);
    // Takes the list by value and returns it after the call, because executeEdit may rewrite it.
    // Both records are cleared first, so calls[0] is the operation of this run.
    const auto run = [&](std::vector<int32_t> list, int32_t command)
    {
        plugIn.calls.clear();
        plugIn.lists.clear();
        plugIn.executeEdit(2, kInternalProgramList, list, command);
        return list;
    };

    // Number 200 lies outside the bank of 128 and is dropped, while 3 and 5 keep their order. Part
    // 2 is handed on unchanged.
    run({3, 200, 5}, kCommandCopy);
    ASSERT_EQ(plugIn.calls.size(), 1u);
    EXPECT_EQ(plugIn.calls[0].list, (std::vector<int32_t>{3, 5}));
    EXPECT_EQ(plugIn.calls[0].part, 2);
    EXPECT_EQ(plugIn.calls[0].mode, 1);

    // Pastes name their mode; the programs written come back for the table to select.
    EXPECT_EQ(run({7, 8}, kCommandPaste), (std::vector<int32_t>{7, 8}));
    // The paste command arrives as mode 2 and the unoffered command 3 as mode 3, while the copy
    // above used mode 1.
    EXPECT_EQ(plugIn.calls[0].mode, 2);
    EXPECT_EQ(plugIn.lists, (std::vector<int64_t>{kInternalProgramList}));
    run({9}, 3); // never offered, yet run when asked
    ASSERT_EQ(plugIn.calls.size(), 1u);
    EXPECT_EQ(plugIn.calls[0].mode, 3);

    // "Load Program..." fills the first listed program, then the current one is back.
    run({6, 1}, kCommandLoad);
    // One call for two listed programs: 1 is ignored. Program 6 is current while the file is read,
    // and 4 must be current again afterwards. With an empty list the load goes to program 4
    // itself.
    ASSERT_EQ(plugIn.calls.size(), 1u);
    EXPECT_EQ(plugIn.calls[0].what, "load program");
    EXPECT_EQ(plugIn.calls[0].selected, 6);
    EXPECT_EQ(plugIn.getProgram(), 4);
    run({}, kCommandLoad);
    EXPECT_EQ(plugIn.calls[0].selected, 4);

    // Both save commands end in the same operation. The repeated 2 is dropped, and the order of
    // first appearance is kept, not sorted.
    for (int32_t command : std::vector<int32_t>{kCommandSave, kCommandSaveAllPrograms})
    {
        run({2, 2, 0}, command);
        ASSERT_EQ(plugIn.calls.size(), 1u) << command;
        EXPECT_EQ(plugIn.calls[0].what, "save au");
        EXPECT_EQ(plugIn.calls[0].list, (std::vector<int32_t>{2, 0}));
    }

    // The new name proves that program 10 was initialised although two numbers beside it, 128 and
    // -1, are outside the bank.
    plugIn.getProgramWithNumber(10)->setName("Edited");
    run({10, 128, -1}, kCommandInit);
    EXPECT_EQ(plugIn.getProgramWithNumber(10)->getName(), "Init Program");

    // Nothing for the commands the table does not run, another tag, or only numbers
    // outside the bank (which must not fall back to the current program).
    const std::string before = plugIn.names(12);
    for (int32_t command : std::vector<int32_t>{kCommandRandomize, kCommandRecall,
                                                kCommandSaveAllAudioUnitPresets, 0, 6, 16, -1})
    {
        run({1}, command);
        EXPECT_TRUE(plugIn.calls.empty()) << command;
    }
    for (int32_t command :
         std::vector<int32_t>{kCommandPaste, kCommandLoad, kCommandInit, kCommandSortNameAscending})
    {
        // Both numbers are out of range, so the filtered list is empty. It must not be treated
        // like a list that was empty from the start, which would mean the current program.
        run({128, -5}, command);
        EXPECT_TRUE(plugIn.calls.empty()) << command;
        EXPECT_TRUE(plugIn.lists.empty()) << command;
        std::vector<int32_t> list{1};
        plugIn.executeEdit(0, kInternalProgramName, list, command);
    }
    // The names catch what the call records cannot: an init or a sort changes programs without
    // passing through a recorder.
    EXPECT_EQ(plugIn.names(12), before);
    EXPECT_EQ(plugIn.getProgram(), 4);
}

TEST_F(ProgramEdits, APasteOrALoadIntoTheCurrentProgramReloadsIt)
{
    EditInstance plugIn;
    plugIn.setProgram(4);
    std::vector<int32_t> other{6};
    // Reset after setProgram, so that the count covers what the paste causes and not the selection
    // made by the test.
    plugIn.programSelections = 0;
    plugIn.executeEdit(0, kInternalProgramList, other, kCommandPaste);
    EXPECT_EQ(plugIn.programSelections, 0) << "another program's paste leaves the sound alone";
    // The current program 4 is second in the list, so a check of the first entry alone would miss
    // it. Two programs are written, but the sound is reloaded once.
    std::vector<int32_t> current{5, 4};
    plugIn.executeEdit(0, kInternalProgramList, current, kCommandPaste);
    EXPECT_EQ(plugIn.programSelections, 1);
    EXPECT_EQ(plugIn.getProgram(), 4);

    // The menu's paste goes to the current program and selects it again.
    plugIn.programSelections = 0;
    plugIn.setValueRealFromGUI(0, kInternalEdit, 1.0f); // "Paste Program"
    EXPECT_EQ(plugIn.calls.back().list, (std::vector<int32_t>{4}));
    EXPECT_EQ(plugIn.calls.back().mode, 1);
    EXPECT_EQ(plugIn.programSelections, 1);

    // The menu's part commands on a view outside the parts act on the part shown.
    plugIn.setValueRealFromGUI(-1, kInternalEdit, 5.0f); // "Copy Part"
    EXPECT_EQ(plugIn.calls.back().what, "copy part");
    EXPECT_EQ(plugIn.calls.back().part, 0);
    plugIn.setValueRealFromGUI(0, kInternalEdit, 0.0f); // "Copy Program"
    EXPECT_EQ(plugIn.calls.back().what, "copy");
    EXPECT_EQ(plugIn.calls.back().list, (std::vector<int32_t>{4}));
    // The menu's copy passes part -1 where the table's copy passed on the part it was given.
    EXPECT_EQ(plugIn.calls.back().part, -1);
}

TEST_F(ProgramEdits, SwapsPermuteThePrograms)
{
    struct Case
    {
        std::vector<int32_t> sources;
        std::vector<int32_t> targets;
        const char* result; // programs 0 to 9 named a to j before
    };
    // Sources move to the target at the same position, and displaced programs fill the gaps. For
    // {3, 4} to {4, 5}, d lands on 4, e on 5 and f falls back to 3. Exchanging slots 3 and 4 and
    // then 4 and 5 would give "e f d" instead. A repeated source, a number outside the bank or a
    // source without a target drops that pair: {3, 3} to {5, 6} moves d to 5 and leaves g on 6.
    const Case cases[] = {
        {{3}, {8}, "a b c i e f g h d j"},        {{3, 4}, {4, 5}, "a b c f d e g h i j"},
        {{4, 5}, {3, 4}, "a b c e f d g h i j"},  {{1, 2, 3}, {2, 3, 4}, "a e b c d f g h i j"},
        {{0, 9}, {9, 0}, "j b c d e f g h i a"},  {{6}, {6}, "a b c d e f g h i j"},
        {{3, 3}, {5, 6}, "a b c f e d g h i j"},  {{3, 200}, {5, 1}, "a b c f e d g h i j"},
        {{-1, 2}, {4, 7}, "a b h d e f g c i j"}, {{1, 2}, {7}, "a h c d e f g b i j"},
    };
    for (const Case& c : cases)
    {
        EditInstance plugIn;
        plugIn.name({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"});
        // A parameter value is planted in d to show that the whole program moves and not just its
        // name.
        plugIn.getProgramWithNumber(3)->setValueReal(9, 33.0f);
        plugIn.swapPrograms(c.sources, c.targets);
        EXPECT_EQ(plugIn.names(10), c.result) << c.sources.size() << " " << c.targets.size();
        for (int32_t n = 0; n < 10; ++n)
        {
            if (plugIn.getProgramWithNumber(n)->getName() == "d")
            {
                EXPECT_FLOAT_EQ(plugIn.getProgramWithNumber(n)->getValueReal(9), 33.0f);
            }
        }
    }

    EditInstance plugIn;
    plugIn.setProgram(5);
    plugIn.programSelections = 0;
    plugIn.lists.clear();
    // A swap with no valid pair reports false and must not refresh the table.
    EXPECT_FALSE(plugIn.swapPrograms({200}, {1}));
    EXPECT_TRUE(plugIn.lists.empty());
    EXPECT_TRUE(plugIn.swapPrograms({1}, {2}));
    // Program 5 is current, so exchanging 1 and 2 refreshes the table but leaves the sound alone.
    EXPECT_EQ(plugIn.programSelections, 0);
    EXPECT_EQ(plugIn.lists, (std::vector<int64_t>{kInternalProgramList}));
    EXPECT_TRUE(plugIn.swapPrograms({5}, {1}));
    EXPECT_EQ(plugIn.programSelections, 1) << "the current program's new content reaches the sound";
}

TEST_F(ProgramEdits, SortsOrderTheListedPrograms)
{
    EditInstance plugIn;
    plugIn.name({"Pad", "bass", "pad", "Lead", "Arp", "Zeta"});
    plugIn.setProgram(4);
    std::vector<int32_t> none;
    // An empty list covers programs 0 to 4, the last being the current one. Zeta at 5 stays put,
    // which the descending sort makes visible: it would otherwise come first.
    plugIn.executeEdit(0, kInternalProgramList, none, kCommandSortNameAscending);
    EXPECT_EQ(plugIn.names(6), "Arp bass Lead Pad pad Zeta");
    plugIn.name({"Pad", "bass", "pad", "Lead", "Arp", "Zeta"});
    plugIn.executeEdit(0, kInternalProgramList, none, kCommandSortNameDescending);
    EXPECT_EQ(plugIn.names(6), "pad Pad Lead bass Arp Zeta");

    // Listed programs only, each once, those outside the bank left out.
    plugIn.name({"Pad", "bass", "pad", "Lead", "Arp", "Zeta"});
    // Reduced to 5, 1, 3. The sorted names are written to the slots in that listed order, so bass
    // goes to 5, Lead to 1 and Zeta to 3.
    std::vector<int32_t> list{5, 1, 1, 300, 3};
    plugIn.executeEdit(0, kInternalProgramList, list, kCommandSortNameAscending);
    EXPECT_EQ(plugIn.names(6), "Pad Lead pad Zeta Arp bass");

    plugIn.name({"a", "b", "c", "d"});
    // Programs b and d share index 10. Ascending keeps them in bank order, b then d, and
    // descending is the exact reverse, with d ahead of b.
    const uint64_t order[] = {30, 10, 20, 10};
    for (int32_t n = 0; n < 4; ++n)
        plugIn.getProgramWithNumber(n)->setCategorySortIndex(order[n]);
    EXPECT_TRUE(plugIn.executeSort(kCommandSortCategoryAscending, {0, 1, 2, 3}));
    EXPECT_EQ(plugIn.names(4), "b d c a");
    plugIn.name({"a", "b", "c", "d"});
    for (int32_t n = 0; n < 4; ++n)
        plugIn.getProgramWithNumber(n)->setCategorySortIndex(order[n]);
    EXPECT_TRUE(plugIn.executeSort(kCommandSortCategoryDescending, {0, 1, 2, 3}));
    EXPECT_EQ(plugIn.names(4), "a c d b");
    EXPECT_FALSE(plugIn.executeSort(kCommandSortNameAscending, {-1, 128}));
}

TEST_F(ProgramEdits, MidiProgramNames)
{
    EditInstance plugIn;
    plugIn.getProgramWithNumber(9)->setName(std::string(70, 'm'));
    plugIn.getProgramWithNumber(4)->setName("Four");
    struct Case
    {
        VstInt32 index;
        std::string name;
        char midiProgram;
    };
    // A name of 70 characters is cut to 63, leaving room for the terminator. Program 127 has a
    // blank name but still reports its number, while an index outside the bank gives a blank name
    // and program 0.
    const Case cases[] = {{9, std::string(63, 'm'), 9}, {127, "", 127}, {128, "", 0}, {-1, "", 0}};
    for (const Case& c : cases)
    {
        MidiProgramName record{};
        // Filled with a non-zero pattern so that a field the call leaves unwritten cannot pass for
        // a blank name or a zero.
        std::memset(&record, 0x55, sizeof record);
        record.thisProgramIndex = c.index;
        // Through the host's road.
        EXPECT_EQ(plugIn.dispatcher(effGetMidiProgramName, 0, 0, &record, 0.0f), 1);
        EXPECT_EQ(std::string(record.name), c.name) << c.index;
        EXPECT_EQ(record.midiProgram, c.midiProgram) << c.index;
        EXPECT_EQ(record.midiBankMsb, -1);
        EXPECT_EQ(record.midiBankLsb, -1);
    }
    // A missing record is tolerated and gets the same answer of 1.
    EXPECT_EQ(plugIn.getMidiProgramName(0, nullptr), 1);
    plugIn.setProgram(4);
    MidiProgramName current{};
    EXPECT_EQ(plugIn.getCurrentMidiProgram(0, &current), 1);
    EXPECT_EQ(current.thisProgramIndex, 4);
    EXPECT_STREQ(current.name, "Four");
    EXPECT_EQ(plugIn.getMidiProgramCategory(0, nullptr), -1);

    char text[kVstMaxProgNameLen] = "unchanged";
    // The index is outside the bank, yet the answer is still true. The text is left untouched, so
    // a caller has to initialise its buffer.
    EXPECT_TRUE(plugIn.getProgramNameIndexed(0, 200, text));
    EXPECT_STREQ(text, "unchanged");
    EXPECT_TRUE(plugIn.getProgramNameIndexed(0, 9, text));
    // Cut to 23 characters plus the terminator, to fit kVstMaxProgNameLen.
    EXPECT_EQ(std::string(text), std::string(23, 'm'));
}
