/*
 * Checks that an instance's state survives a trip through a dictionary, and that its preferences
 * survive on disk. The state tests save from one instance, inspect or edit the dictionary, then
 * hand its raw node to a restore and compare the current program. The node changes owner on the
 * way: a PropertyList holds it after the save, release() takes it out, and the test frees it once
 * the restore has returned. The preference test closes instances between steps and reads the
 * stored keys through a separate Preferences object.
 */
#include "cfoldernode.h"
#include "internalparameters.h"
#include "libraryfolders.h"
#include "pluginidentity.h"
#include "plugintestsupport.h"
#include "preferences.h"
#include "propertylist.h"
#include "statedictionary.h"
#include "vstpresetheader.h"

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace
{
// Counts the silences a resume would cause, as the instrument's does.
struct StatefulInstance : FullInstance
{
    StatefulInstance() { programsAreChunks(true); }
    // The base class's resume is not called; only the answer of resumeSilences() is counted, so a
    // resume that would not silence leaves the count as it was.
    void resume() override { silences += resumeSilences() ? 1 : 0; }
    int silences = 0;
};

// Saves the way a host asks for it, by passing the address of an empty slot for the node. The
// answer 0 proves little alone, as an unknown request gets 0 too, so callers have to look into the
// dictionary that comes back.
PropertyList saved(PlugIn& plugIn)
{
    plist_t slot = nullptr;
    EXPECT_EQ(plugIn.vendorSpecific(0, kSaveStateRequest, &slot, 0.0f), 0);
    return PropertyList(slot);
}
} // namespace

using PlugInState = FullInstanceTest;

TEST_F(PlugInState, SavedStateRestoresTheCurrentProgram)
{
    StatefulInstance source;
    source.setProgram(3);
    source.getCurrentProgram()->setName("Glass Bells");
    source.getCurrentProgram()->setValueReal(9, 77.0f);
    PropertyList state = saved(source);
    EXPECT_EQ(source.silences, 0);
    source.suspend();
    source.resume();
    EXPECT_EQ(source.silences, 1);

    int32_t number = 0;
    EXPECT_TRUE(state.getInt32("version", number) && number == 9);
    EXPECT_TRUE(state.getInt32("type", number) && number == 0x61756D75);
    EXPECT_TRUE(state.getInt32("subtype", number) && number == kPlugInUniqueID);
    EXPECT_TRUE(state.getInt32("manufacturer", number) && number == kPlugInManufacturerCode);
    EXPECT_TRUE(state.getInt32("audiounit-version", number) && number == 0x10800);
    std::vector<uint8_t> data;
    EXPECT_TRUE(state.getData("data", data));
    EXPECT_EQ(data.size(), 8041u);
    std::string name;
    EXPECT_TRUE(state.getString("name", name) && name == "Glass Bells");

    // Python's own reader finds every key of the kind hosts and other readers expect.
    for (const std::vector<uint8_t>& form : {state.toXml(), state.toBinary()})
    {
        // Both forms go to the same path, the second replacing the first. The temporary stream
        // closes at the end of its statement, so the bytes are on disk before the script starts.
        const std::filesystem::path file = root / "state.plist";
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(form.data()), static_cast<std::streamsize>(form.size()));
        const std::string command = "python3 '" MORVA_CHECK_STATE_SCRIPT "' '" + file.string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
    }

    StatefulInstance target;
    // release() gives up the node, so the dictionary has to be read and converted before this. The
    // restore leaves the node to the caller, and the program must not depend on it after
    // plist_free.
    plist_t node = state.release();
    EXPECT_EQ(target.vendorSpecific(0, kRestoreStateRequest, node, 0.0f), 0);
    plist_free(node);
    EXPECT_FLOAT_EQ(target.getCurrentProgram()->getValueReal(9), 77.0f);
    EXPECT_EQ(target.getCurrentProgram()->getName(), "Glass Bells");
}

TEST_F(PlugInState, RefusedDictionaries)
{
    StatefulInstance plugIn;
    const PropertyList good = saved(plugIn);
    struct Case
    {
        const char* what;
        void (*edit)(PropertyList&);
        int32_t answer;
    };
    // A dictionary meant for something else gets one common error. Missing data counts as a
    // success that changes nothing, while data of the wrong kind gives -1.
    const Case cases[] = {
        {"a part's state", [](PropertyList& d) { d.setInt32("part", 1); }, kStateInvalidPropertyValue},
        {"no version", [](PropertyList& d) { d.remove("version"); }, kStateInvalidPropertyValue},
        {"another plug-in", [](PropertyList& d) { d.setInt32("subtype", 1234); }, kStateInvalidPropertyValue},
        {"another maker", [](PropertyList& d) { d.remove("manufacturer"); }, kStateInvalidPropertyValue},
        {"no data", [](PropertyList& d) { d.remove("data"); }, 0},
        {"data of another kind", [](PropertyList& d) { d.setString("data", "x"); }, -1},
    };
    // Set after `good` was saved, so the dictionary does not know this value and its survival
    // shows that no case wrote to the program.
    plugIn.getCurrentProgram()->setValueReal(9, 5.0f);
    for (const auto& c : cases)
    {
        // Each case edits its own copy, so edits do not add up. The copy must own separate nodes,
        // because this one is freed while `good` still serves the next case.
        PropertyList dictionary = good;
        c.edit(dictionary);
        plist_t node = dictionary.release();
        EXPECT_EQ(plugIn.RestoreState(node), c.answer) << c.what;
        plist_free(node);
        EXPECT_FLOAT_EQ(plugIn.getCurrentProgram()->getValueReal(9), 5.0f) << c.what;
    }
    EXPECT_EQ(plugIn.RestoreState(nullptr), kStateInvalidParameter);
    EXPECT_EQ(plugIn.SaveState(nullptr), kStateInvalidParameter);
    plist_t array = plist_new_array();
    EXPECT_EQ(plugIn.RestoreState(array), kStateInvalidPropertyValue);
    plist_free(array);
    // Requests nobody handles are not reported as handled.
    EXPECT_EQ(plugIn.vendorSpecific(0, 42, nullptr, 0.0f), 0);
    int other = 0;
    EXPECT_EQ(plugIn.vendorSpecific(0, 42, &other, 0.0f), 0);
}

// Nothing to save (no values, no chunks) is a failure, with no dictionary to release.
TEST_F(PlugInState, AStateWithoutValuesIsNotSaved)
{
    struct NoValues : PlugIn
    {
        NoValues() : PlugIn(recordingHost, 128, 0) {}
    } plugIn;
    // The slot starts with an address that is not null, so the check for null below proves that a
    // failed SaveState cleared it.
    int marker = 0;
    plist_t slot = &marker;
    EXPECT_EQ(plugIn.SaveState(&slot), -1);
    EXPECT_EQ(slot, nullptr);
}

// A name reaches the state as valid UTF-8, whatever the host gave, and comes back from it.
TEST_F(PlugInState, ProgramNamesTravelAsValidText)
{
    struct Case
    {
        const char* what;
        std::string given;
        std::string kept;
    };
    // The second name takes 24 bytes in UTF-8: 22 up to "Abend" and two for the last character. A
    // buffer of kVstMaxProgNameLen, 24, holds 23 and the terminator, so only half of that
    // character would fit and it is dropped whole.
    const Case cases[] = {
        {"multibyte characters", "Warme Streicher \u03A8\u2713", "Warme Streicher \u03A8\u2713"},
        {"24 bytes, the last character split by the cut", "Sanfte Fl\u00F6te am Abend\u00E9",
         "Sanfte Fl\u00F6te am Abend"},
        {"Latin-1", "Caf\xE9 Noir", "Caf\u00E9 Noir"},
        {"a control character", "Pad\x07One", "Pad One"},
    };
    for (const Case& c : cases)
    {
        StatefulInstance source;
        source.setProgram(3);
        std::string given = c.given;
        source.setProgramName(given.data());
        char shown[kVstMaxProgNameLen] = {};
        source.getProgramName(shown);
        EXPECT_EQ(std::string(shown), c.kept) << c.what;

        PropertyList state = saved(source);
        std::string name;
        EXPECT_TRUE(state.getString("name", name)) << c.what;
        EXPECT_EQ(name, c.kept) << c.what;

        StatefulInstance target;
        plist_t node = state.release();
        EXPECT_EQ(target.RestoreState(node), 0) << c.what;
        plist_free(node);
        EXPECT_EQ(target.getCurrentProgram()->getName(), c.kept) << c.what;
    }

    // A name from a block header is text of the same kind.
    StatefulInstance plugIn;
    // The call with a null buffer returns the size needed; the parentheses make that the vector's
    // length rather than its single element. The second call then fills it.
    std::vector<uint8_t> block(plugIn.getCurrentProgram()->writeBuffer(nullptr, 0, true));
    plugIn.getCurrentProgram()->writeBuffer(block.data(), block.size(), true);
    // Eight bytes are seven Latin-1 characters and the terminator, so nothing of the former name
    // can follow.
    std::memcpy(&block[ProgramBlock::kNameOffset], "D\xE9j\xE0 vu", 8);
    plugIn.getCurrentProgram()->readBuffer(block.data(), block.size());
    EXPECT_EQ(plugIn.getCurrentProgram()->getName(), "D\u00E9j\u00E0 vu");
    std::string name;
    EXPECT_TRUE(saved(plugIn).getString("name", name) && name == "D\u00E9j\u00E0 vu");
}

TEST_F(PlugInState, PreferencesOutliveTheInstance)
{
    const std::filesystem::path extra = root / "extra";
    for (const char* name : {"one", "two", "three"})
        std::filesystem::create_directories(extra / name);
    {
        FullInstance plugIn;
        plugIn.preferences()->setValueReal(2013, 2.0f);
        for (const char* name : {"one", "two", "three"})
        {
            FileRef folder{(extra / name).string()};
            plugIn.getFolderScanThread()->addScanFolder(&folder, "", false, true);
        }
        plugIn.writePreferences();
    }
    Preferences preferences;
    ASSERT_TRUE(preferences.open(kPlugInPreferenceDomain, Preferences::kCurrentUserAnyHost));
    int32_t mode = -1;
    EXPECT_TRUE(preferences.readLong("Control Mode", mode));
    EXPECT_EQ(mode, 2);

    // A folder gone from disk (an unmounted disk) is not listed but kept; one the user
    // removes from the library goes, and the keys are renumbered.
    std::filesystem::remove_all(extra / "two");
    {
        FullInstance plugIn;
        EXPECT_FLOAT_EQ(plugIn.preferences()->getValueReal(2013), 2.0f);
        std::vector<std::string> paths;
        for (const auto& folder : libraryFolders(plugIn.getFolderScanThread()))
            paths.push_back(folder.path);
        EXPECT_EQ(std::count(paths.begin(), paths.end(), (extra / "one").string()), 1);
        EXPECT_EQ(std::count(paths.begin(), paths.end(), (extra / "two").string()), 0);
        plugIn.writePreferences();
    }
    // Reads the numbered keys from 1 up to the first one missing. A gap would cut the list short,
    // so the comparisons also prove the renumbering: once "one" is removed, "two" must move from
    // key 2 to key 1.
    const auto folderKeys = [&]
    {
        std::vector<std::string> paths;
        std::string path;
        for (unsigned n = 1; preferences.readString("File Browser " + std::to_string(n), path); ++n)
            paths.push_back(path);
        return paths;
    };
    EXPECT_EQ(folderKeys(), (std::vector<std::string>{(extra / "one").string(), (extra / "two").string(),
                                                      (extra / "three").string()}));
    {
        FullInstance plugIn;
        FolderScanThread* library = plugIn.getFolderScanThread();
        for (int64_t i = 0; i < library->getChildCount(); ++i)
        {
            if (auto* folder = dynamic_cast<CFolderNode*>(library->getChild(i));
                folder && folder->getFullPath() == (extra / "one").string())
            {
                EXPECT_TRUE(library->removeScanFolder(folder));
            }
        }
        plugIn.writePreferences();
    }
    EXPECT_EQ(folderKeys(), (std::vector<std::string>{(extra / "two").string(), (extra / "three").string()}));

    // Two instances open at once: what one saved, the other does not undo at its close
    // unless it changed that itself.
    std::filesystem::create_directories(extra / "four");
    {
        // `second` is created before `first` saves, so it still holds Control Mode 2 and does not
        // know the folder "four". Its write comes last and has to leave the stored 1 and the new
        // key alone.
        FullInstance first, second;
        FileRef four{(extra / "four").string()};
        first.getFolderScanThread()->addScanFolder(&four, "", false, true);
        first.preferences()->setValueReal(2013, 1.0f);
        first.writePreferences();
        second.writePreferences();
    }
    EXPECT_TRUE(preferences.readLong("Control Mode", mode));
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(folderKeys(), (std::vector<std::string>{(extra / "two").string(), (extra / "three").string(),
                                                      (extra / "four").string()}));
}
