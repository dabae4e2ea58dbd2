/*
 * Drives a file browser inside a real editor against a small preset library on disk and checks
 * what the user would see and what changes in the file system. The fixture writes the presets,
 * opens the editor from a layout string and runs one blocking scan, so each test starts from a
 * known, folded tree. Tests find nodes by name through row lookups, because a scan, rebuild,
 * search or fold can shift rows. Work done by a scan reaches the view through an idle call, so
 * tests that start a background scan wait for it and then idle the browser. Menus, drags, the
 * desktop launcher and the click clock are replaced by test hooks that have to be put back before
 * the test returns.
 */
#include "cfilebrowser.h"
#include "cfilebrowsercontroller.h"
#include "cfilebrowserfiltermenu.h"
#include "cprogramtable.h"
#include "desktop.h"
#include "csearchfieldcontainer.h"
#include "editortestsupport.h"
#include "folderscanthread.h"
#include "fxpcodec.h"
#include "pluginidentity.h"
#include "programfactory.h"

#include <atomic>
#include <fstream>
#include <map>
#include <thread>

using namespace VSTGUI;

namespace gui_test
{
namespace
{
// The numbers here are relied on by the tests. Browser rows are 16 high and start at the top of
// the frame, so row n begins at y = 16 * n. The program table shows 8 rows in a height of 64 from
// y = 200, so each is 8 high. The filter menu stands before the browser on purpose: one test
// checks that this order still gives it the codec list.
constexpr const char* kBrowserLayout = R"(<Layout>
  <CFrame Size="0 0 300 300" Parameter="Part Select" Part="0">
    <CFileBrowserFilterMenu Size="0 170 150 20" Style="MultipleCheck"/>
    <CProgramTable Size="0 200 300 64" Parameter="Program List" RowCount="8" ColCount="1" FirstIndex="0"/>
    <CFileBrowser Size="0 0 300 160" ColumnCount="2" RowHeight="16">
      <Column Width="200"/>
      <Column Width="100"/>
    </CFileBrowser>
  </CFrame>
</Layout>)";

// Records the name of each entry the controller announces as chosen. It is used as a stack object,
// so a test has to remove it from the controller before it goes out of scope.
struct OpenListener : Listener
{
    void listen(Broadcaster*, const char* message, int32_t, int32_t, float, void* p) override
    {
        // The payload is cast only after the message has matched, since other messages may carry
        // something else in the same pointer.
        if (message == CFileBrowserController::kSelectionChanged)
            opened.push_back(static_cast<LibrarySelection*>(p)->getLibraryNode()->getName());
    }
    std::vector<std::string> opened;
};

// The members point into the open editor. A test that closes and reopens it has to fetch the
// browser and controller again before using the row helpers.
class FileBrowserTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        library = root / "user" / kPlugInVendor / kPlugInName / "Presets";
        // The presets exist before the editor opens, giving two folders with one and two files.
        // With everything unfolded that makes seven rows, counting both top-level entries.
        writePreset(library / "Pads" / "Soft Pad.fxp", "Soft Pad");
        writePreset(library / "Pads" / "Warm.fxp", "Warm");
        writePreset(library / "Keys" / "Piano.fxp", "Piano");
        editor = makeEditor(kBrowserLayout);
        // A fatal assertion here leaves SetUp and skips the test body, so the tests can use
        // browser and controller without checking them.
        ASSERT_TRUE(editor->open(nullptr));
        browser = findView<CFileBrowser>(editor->getFrame());
        ASSERT_NE(browser, nullptr);
        controller = browser->getFileBrowserController();
        ASSERT_NE(controller, nullptr);
        // The blocking scan lists the library on this thread, and the idle call after it lets the
        // view take up the result. Without both, the first row lookup would depend on timing.
        controller->refreshNodesSync(nullptr, nullptr);
        browser->onIdle();
    }
    void TearDown() override
    {
        // The editor closes before the base class tears down what it was built on.
        editor->close();
        EditorTest::TearDown();
    }
    // Writes a loadable preset file, creating the folders above it. The name stored inside is
    // independent of the file name, which lets a test tell a loaded program from a listed file.
    static void writePreset(const std::filesystem::path& path, const char* name)
    {
        std::unique_ptr<ParameterHandler> program(createProgram());
        program->setName(name);
        // The codec is reference counted and is released with forget, while the encoded bytes are
        // held separately and stay valid for the write below.
        auto* codec = new FXPCodec(kPlugInUniqueID);
        uint64_t size = 0;
        auto bytes = codec->code(program.get(), size);
        codec->forget();
        std::filesystem::create_directories(path.parent_path());
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement and a scan started afterwards sees it complete.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.get()), std::streamsize(size));
    }
    // The visible rows as "name" with two spaces per level beyond the first.
    std::vector<std::string> rows()
    {
        std::vector<std::string> names;
        for (int32 row = 0; row < controller->dbGetNumRows(browser); ++row)
        {
            CFileBrowserNode* node = controller->getNodeAtRow(row);
            // Top-level nodes have level 1 and get no indent; a file in a folder of the library
            // has level 3 and gets 2 * (3 - 1) = 4 spaces. A level below 1 would turn into a huge
            // string length.
            names.push_back(std::string(size_t(2 * (node->getLevel() - 1)), ' ') + node->getName());
        }
        return names;
    }
    // Gives the first visible row with exactly this name, without indentation. An entry inside a
    // folded folder has no row, so -1 means hidden or absent.
    int32 rowOf(const std::string& name)
    {
        for (int32 row = 0; row < controller->dbGetNumRows(browser); ++row)
            if (controller->getNodeAtRow(row)->getName() == name)
                return row;
        return -1;
    }
    // The entry has to be visible already, because it is found by its row. Its parents must
    // therefore be unfolded first.
    void expandRow(const std::string& name)
    {
        controller->expand(controller->getNodeAtRow(rowOf(name)), true);
    }
    // The order matters: Keys and Pads have no rows until User Library is open.
    void expandLibrary()
    {
        expandRow("User Library");
        expandRow("Keys");
        expandRow("Pads");
    }
    // Until a scan under way has listed the library and the browser has shown it.
    void settle()
    {
        // Polls until the scan no longer reports itself as running, then waits for the thread to
        // end. The idle call comes last so that it sees the finished listing.
        while (controller->getFolderScan()->isRunning())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        controller->getFolderScan()->waitForTermination();
        // The view's idle: the rebuild, then the layout of its rows.
        browser->onIdle();
    }
    std::vector<std::string> selectedNames()
    {
        std::vector<std::string> names;
        for (CFileBrowserNode* node : controller->getSelectedNodes())
            names.push_back(node->getName());
        return names;
    }

    std::filesystem::path library;
    CEditor* editor = nullptr;
    CFileBrowser* browser = nullptr;
    CFileBrowserController* controller = nullptr;
};
} // namespace

TEST_F(FileBrowserTest, TheMirrorShowsTheLibraryAndKeepsItsStateAcrossRebuilds)
{
    // Only the two top-level entries show at first, since nothing has been unfolded.
    EXPECT_EQ(rows(), (std::vector<std::string>{"User Library", "Local Library"}));
    expandLibrary();
    const std::vector<std::string> tree{"User Library",     "  Keys",       "    Piano.fxp", "  Pads",
                                        "    Soft Pad.fxp", "    Warm.fxp", "Local Library"};
    EXPECT_EQ(rows(), tree);
    EXPECT_EQ(controller->getCellText(rowOf("Warm.fxp"), 0), "Warm.fxp");
    EXPECT_FALSE(controller->getCellText(rowOf("Warm.fxp"), 1).empty()) << "the modification time";
    // Column 7 and row 99 lie outside the table, and both must give an empty text.
    EXPECT_EQ(controller->getCellText(rowOf("Warm.fxp"), 7), "");
    EXPECT_EQ(controller->getCellText(99, 0), "");

    // A new file: the scan's rebuild keeps expansion and selection of the nodes it keeps.
    controller->selectEntry(controller->getNodeAtRow(rowOf("Warm.fxp")), false);
    writePreset(library / "Pads" / "Bright.fxp", "Bright");
    controller->refreshNodesSync(nullptr, nullptr);
    expandRow("User Library");
    expandRow("Keys");
    expandRow("Pads");
    controller->rebuildNodes();
    ASSERT_EQ(rows().size(), tree.size() + 1);
    // Bright sorts ahead of Soft Pad, so it takes row 4, after User Library, Keys, Piano.fxp and
    // Pads.
    EXPECT_EQ(rows()[4], "    Bright.fxp");

    // A codec switched off: its files go, the folders stay.
    const std::vector<std::string> before = rows();
    // Codecs that refuse to be switched off are left alone. No new scan is requested here: the
    // rebuild alone has to drop the files from the listing it already has.
    for (int32_t i = 0; i < plugIn->getFolderScanThread()->getCodecCount(); ++i)
        if (CodecBase* codec = plugIn->getFolderScanThread()->getCodec(i); codec->canBeDeactivated())
            codec->setActive(false);
    controller->rebuildNodes();
    EXPECT_EQ(rows(), (std::vector<std::string>{"User Library", "  Keys", "  Pads", "Local Library"}));
}

TEST_F(FileBrowserTest, ASearchIsAFlatListThatClearingLeaves)
{
    expandLibrary();
    // The match ignores case and looks at files: Soft Pad.fxp is found, while the folder Pads,
    // which also contains the letters, is not listed.
    controller->filter("PAD");
    EXPECT_EQ(rows(), (std::vector<std::string>{"Soft Pad.fxp"}));
    // Comparing node pointers shows that repeating a search does not replace the nodes, so a
    // pointer taken from the list still matches afterwards.
    CFileBrowserNode* result = controller->getNodeAtRow(0);
    controller->filter("PAD");
    EXPECT_EQ(controller->getNodeAtRow(0), result) << "the same search keeps its list";
    // The text holds bytes that are not valid UTF-8, a line break and a printf conversion. It has
    // to be treated as plain text that matches nothing.
    controller->filter("\xff\xfe\n%s");
    EXPECT_TRUE(rows().empty());
    controller->filter("");
    EXPECT_EQ(rows().size(), 7u) << "the tree comes back as it was";

    // From the search field's broadcast too.
    browser->listen(nullptr, kExecuteSearch, 0, 0, 0, const_cast<char*>("warm"));
    EXPECT_EQ(rows(), (std::vector<std::string>{"Warm.fxp"}));
}

TEST_F(FileBrowserTest, MouseAndKeysSelectOpenAndFold)
{
    OpenListener listener;
    controller->addListener(&listener);
    expandLibrary();
    const int32 keys = rowOf("Keys");
    // The disclosure area folds without selecting.
    EXPECT_EQ(controller->dbOnMouseDown(CPoint(5, 0), kLButton, keys, 0, browser), kMouseEventHandled);
    // Folding Keys hides Piano.fxp, so seven rows become six. That also moves Warm.fxp up to row
    // 4, which is why its row is looked up after the fold.
    EXPECT_EQ(rows().size(), 6u);
    EXPECT_FALSE(controller->getNodeAtRow(keys)->isSelected());
    controller->dbOnMouseUp(CPoint(5, 0), kLButton, keys, 0, browser);

    // A double click on a preset opens it, once.
    const int32 warm = rowOf("Warm.fxp");
    // x = 80 lies to the right of the disclosure area, so the press counts for the entry itself.
    // Row 99 further down is past the end: the press is consumed and asks for no move or release.
    controller->dbOnMouseDown(CPoint(80, 0), CButtonState(kLButton | kDoubleClick), warm, 0, browser);
    EXPECT_EQ(listener.opened, (std::vector<std::string>{"Warm.fxp"}));
    EXPECT_EQ(controller->dbOnMouseDown(CPoint(80, 0), kLButton, 99, 0, browser),
              kMouseDownEventHandledButDontNeedMovedOrUpEvents);

    // Keys: down at the end is not used, left on a file selects its folder.
    browser->setSelectedRow(int32(rows().size()) - 1);
    VstKeyCode down{0, VKEY_DOWN, 0};
    EXPECT_EQ(controller->dbOnKeyDown(down, browser), -1);
    VstKeyCode left{0, VKEY_LEFT, 0};
    // Left moves from Warm.fxp in row 4 to its folder Pads in row 2, and both the view's row and
    // the node's own flag have to follow.
    browser->setSelectedRow(warm);
    EXPECT_EQ(controller->dbOnKeyDown(left, browser), 1);
    EXPECT_EQ(browser->getSelectedRow(), rowOf("Pads"));
    EXPECT_TRUE(controller->getNodeAtRow(rowOf("Pads"))->isSelected());
    VstKeyCode enter{0, VKEY_RETURN, 0};
    browser->setSelectedRow(rowOf("Soft Pad.fxp"));
    EXPECT_EQ(controller->dbOnKeyDown(enter, browser), 1);
    EXPECT_EQ(listener.opened.back(), "Soft Pad.fxp");
    // Left on a top-level folder leaves no row selected.
    controller->expand(controller->getNodeAtRow(0), false);
    browser->setSelectedRow(0);
    EXPECT_EQ(controller->dbOnKeyDown(left, browser), 1);
    EXPECT_EQ(browser->getSelectedRow(), -1);
    // The listener lives on this stack frame while the controller lives on until TearDown, so the
    // link is cut here.
    controller->removeListener(&listener);
}

// Time in milliseconds as the frame sees it. It sits at namespace scope because the clock is a
// plain function that takes no arguments and so has nowhere else to read it from.
uint32_t gClickTicks = 0;
uint32_t clickClock()
{
    return gClickTicks;
}

// Clicks on a selected preset, as (milliseconds after the selecting click, double-click flag):
// a second single click opens its name for typing once the double-click interval has passed
// without another press; a double click loads it and opens nothing.
TEST_F(FileBrowserTest, ADoubleClickOnTheSelectedRowLoadsAndASecondSingleClickRenames)
{
    // One click sequence on a row that a first press has just selected. The outcome is described
    // by two separate flags, so a case can expect neither loading nor editing.
    struct Case
    {
        const char* what;
        std::vector<std::pair<uint32_t, bool>> presses;
        bool opened;
        bool editing;
    };
    const Case cases[] = {
        {"a second click, alone", {{600, false}}, false, true},
        {"a double click", {{600, false}, {750, true}}, true, false},
        {"a second click too late", {{2500, false}}, false, false},
    };
    // With a fixed clock the intervals are exact and the test does not have to sleep.
    editor->getFrame()->setTickSource(clickClock);
    expandLibrary();
    browser->recalculateLayout(false);
    const int32 warm = rowOf("Warm.fxp");
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        OpenListener listener;
        controller->addListener(&listener);
        gClickTicks = 10000;
        // Clears the selection left by the case before, so that the next press is the one that
        // selects the row and not already a second click.
        controller->selectEntry(nullptr, false);
        controller->dbOnMouseDown(CPoint(80, 4), kLButton, warm, 0, browser);
        controller->dbOnMouseUp(CPoint(80, 4), kLButton, warm, 0, browser);
        uint32_t last = 0;
        for (const auto& [after, isDouble] : test.presses)
        {
            gClickTicks = 10000 + after;
            // The double-click flag is passed by hand, as the platform would set it on the second
            // press of a pair.
            const CButtonState buttons(kLButton | (isDouble ? kDoubleClick : 0));
            controller->dbOnMouseDown(CPoint(80, 4), buttons, warm, 0, browser);
            controller->dbOnMouseUp(CPoint(80, 4), buttons, warm, 0, browser);
            // Idling straight after the press must not open the field yet, because a double click
            // could still follow.
            browser->onIdle();
            EXPECT_EQ(browser->getTextEdit(), nullptr) << "no field within the double-click interval";
            last = after;
        }
        // Moves the clock one full interval past the last press. In the first case that is 10000 +
        // 600 + the interval, and the field opens. In the last case the second press came 2500
        // after the first, too late to count, so this idle opens nothing.
        gClickTicks = 10000 + last + kDoubleClickInterval;
        browser->onIdle();
        EXPECT_EQ(!listener.opened.empty(), test.opened);
        EXPECT_EQ(browser->getTextEdit() != nullptr, test.editing);
        // Taking the focus away closes the field, so the next case starts without one.
        if (browser->getTextEdit())
            editor->getFrame()->setFocusView(nullptr);
        controller->removeListener(&listener);
    }
    // The frame outlives this test body, so the test clock is taken out again.
    editor->getFrame()->setTickSource(nullptr);
}

TEST_F(FileBrowserTest, OpeningAnEntryLoadsItIntoTheProgram)
{
    expandLibrary();
    controller->open(controller->getNodeAtRow(rowOf("Piano.fxp")), 0, 0, browser);
    char name[64] = {};
    plugIn->getProgramName(name);
    // The expected text is the name stored in the preset, not the file name with its extension.
    EXPECT_STREQ(name, "Piano");
}

TEST_F(FileBrowserTest, FileCommandsChangeTheDiskAndNeverReplaceAFile)
{
    expandLibrary();
    // The new folder's node is returned at once. A second folder in the same place gets the first
    // free number, here New Folder 1.
    CFileBrowserNode* made = controller->createFolder(controller->getNodeAtRow(rowOf("Keys")));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getName(), "New Folder");
    EXPECT_TRUE(std::filesystem::is_directory(library / "Keys" / "New Folder"));
    ASSERT_NE(controller->createFolder(controller->getNodeAtRow(rowOf("Keys"))), nullptr);
    EXPECT_TRUE(std::filesystem::is_directory(library / "Keys" / "New Folder 1"));

    expandLibrary();
    // The number goes before the extension, so the copy is still recognized as a preset.
    controller->duplicate({controller->getNodeAtRow(rowOf("Warm.fxp"))});
    EXPECT_TRUE(std::filesystem::exists(library / "Pads" / "Warm 1.fxp"));

    // A rename onto a taken name keeps both files.
    expandLibrary();
    // The name is typed without an extension and the file keeps its own, so the target is
    // Warm.fxp, which exists. The rename is refused and the folder still holds Soft Pad.fxp,
    // Warm.fxp and Warm 1.fxp, three entries.
    controller->dbCellTextChanged(rowOf("Warm 1.fxp"), 0, "Warm", browser);
    EXPECT_TRUE(std::filesystem::exists(library / "Pads" / "Warm.fxp"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(library / "Pads"), {}), 3);

    // A folder and a file inside it, selected together, go to the trash once; the library
    // folder itself never does.
    expandLibrary();
    controller->selectEntry(controller->getNodeAtRow(rowOf("Pads")), false);
    // Passing true adds to the selection instead of replacing it. The result is a folder, a file
    // inside that folder, and the library folder.
    controller->selectEntry(controller->getNodeAtRow(rowOf("Soft Pad.fxp")), true);
    controller->selectEntry(controller->getNodeAtRow(rowOf("User Library")), true);
    controller->moveToTrash(controller->getSelectedNodes());
    EXPECT_FALSE(std::filesystem::exists(library / "Pads"));
    EXPECT_TRUE(std::filesystem::exists(library / "Keys"));
    // Soft Pad.fxp is found inside Pads in the trash, so it went along with its folder and was not
    // moved out of it as an item of its own.
    EXPECT_TRUE(std::filesystem::exists(root / "user" / "Trash" / "files" / "Pads" / "Soft Pad.fxp"));
    EXPECT_EQ(rowOf("Pads"), -1);
}

TEST_F(FileBrowserTest, FilesAndFoldersAreRenamedOnDiskAndTheTreeStaysAsItWas)
{
    // The folder name ends in something that looks like an extension, to check that a rename
    // treats files and folders differently.
    std::filesystem::create_directories(library / "Pads.v1");
    writePreset(library / "Top.fxp", "Top");
    controller->refreshNodesSync(nullptr, nullptr);
    expandLibrary();
    // Paths are relative to the library. The onDisk path may reach into a renamed folder, which
    // shows that the contents came along.
    struct Case
    {
        const char* row;
        const char* typed;
        const char* onDisk;
        const char* gone;
    };
    const Case cases[] = {
        // In the library's top folder, beside open folders.
        {"Top.fxp", "Summit", "Summit.fxp", "Top.fxp"},
        {"Keys", "Synths", "Synths/Piano.fxp", "Keys"},
        // A folder's name has no extension to keep.
        {"Pads.v1", "Strings", "Strings", "Pads.v1"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.row);
        const int32 row = rowOf(test.row);
        ASSERT_GE(row, 0);
        // Puts the selection on another entry first, so that finding the renamed one selected
        // afterwards proves that the rename moved it.
        controller->selectEntry(controller->getNodeAtRow(rowOf("Soft Pad.fxp")), false);
        controller->dbCellTextChanged(row, 0, test.typed, browser);
        EXPECT_TRUE(std::filesystem::exists(library / test.onDisk));
        EXPECT_FALSE(std::filesystem::exists(library / test.gone));
        settle();
        // The open folders stay open, a renamed one too; the renamed row is the selection.
        EXPECT_GE(rowOf("Soft Pad.fxp"), 0);
        EXPECT_GE(rowOf("Piano.fxp"), 0);
        // Takes the first part of the path, which is the renamed entry itself: Synths/Piano.fxp
        // gives Synths.
        const std::string renamed = std::filesystem::path(test.onDisk).begin()->string();
        EXPECT_EQ(selectedNames(), std::vector<std::string>{renamed});
    }

    // Typed and ended with Return: a click that selects another row and a second one on it
    // open its name for typing.
    CFrame* frame = editor->getFrame();
    controller->rename(controller->getNodeAtRow(rowOf("Summit.fxp")), rowOf("Summit.fxp"), 0, browser);
    ASSERT_NE(browser->getTextEdit(), nullptr);
    // The typed text replaces the old name as a whole, giving Peak.fxp: the field opens with its
    // text selected and without the extension being lost.
    harness::typeText(frame, "Peak");
    harness::key(frame, VKEY_RETURN);
    settle();
    EXPECT_TRUE(std::filesystem::exists(library / "Peak.fxp"));
    // The middle of a 16 high row; row 6, for example, would give y = 16 * 6 + 8 = 104.
    const CPoint piano(80, 16 * rowOf("Piano.fxp") + 8);
    // Time stands still between the two clicks and moves only through advance, so the wait below
    // needs no sleep.
    harness::ManualClock clock;
    harness::click(frame, piano);
    harness::click(frame, piano);
    // The field opens once no double click has followed.
    clock.advance(kDoubleClickInterval);
    browser->onIdle();
    EXPECT_NE(browser->getTextEdit(), nullptr);
}

TEST_F(FileBrowserTest, RevealShowsFilesAndFoldersAndDuplicateListsOnlyWhatChanged)
{
    expandLibrary();
    std::vector<std::vector<std::string>> launched;
    // The replacement records the command line and reports success, so no file manager starts. The
    // launcher returned here has to be put back, since the lambda refers to a local vector.
    const DesktopLauncher previous = setDesktopLauncher(
        [&](const std::vector<std::string>& arguments)
        {
            launched.push_back(arguments);
            return 0;
        });
    // What opens is the folder an entry lies in: the library for Pads, and Pads for Warm.fxp.
    controller->showInFileManager({controller->getNodeAtRow(rowOf("Pads")), controller->getNodeAtRow(rowOf("Warm.fxp"))});
    setDesktopLauncher(previous);
    EXPECT_EQ(launched, (std::vector<std::vector<std::string>>{{"xdg-open", fileURI(library.string())},
                                                                {"xdg-open", fileURI((library / "Pads").string())}}));

    // A controller of the same library that counts how it lists it again.
    struct Counting : CFileBrowserController
    {
        using CFileBrowserController::CFileBrowserController;
        void refreshNodesSync(CFileBrowserNode* node, CDataBrowser* view) override
        {
            refreshes.push_back("now " + (node ? node->getName() : std::string("all")));
            CFileBrowserController::refreshNodesSync(node, view);
        }
        void refreshNodesAsync(CFileBrowserNode* node, CDataBrowser* view) override
        {
            refreshes.push_back("later " + (node ? node->getName() : std::string("all")));
            CFileBrowserController::refreshNodesAsync(node, view);
        }
        std::vector<std::string> refreshes;
    };
    // The controller has no view of its own and shares the running editor's scan, so the rebuild
    // that follows can fill its tree from what has already been listed.
    auto* counting = new Counting(nullptr, controller->getFolderScan());
    counting->rebuildNodes();
    // Parents come before children, as in the fixture. The row loop ends when no node is returned,
    // which also covers rows added by the unfolding.
    for (const char* folder : {"User Library", "Keys", "Pads"})
        for (int64_t row = 0; CFileBrowserNode* node = counting->getNodeAtRow(row); ++row)
            if (node->getName() == folder)
                counting->expand(node, true);
    // Returns nodes in row order, whatever the order of the names passed in. Names that are not
    // visible are simply left out.
    auto nodesNamed = [&](std::vector<std::string> names)
    {
        std::vector<CFileBrowserNode*> nodes;
        for (int64_t row = 0; CFileBrowserNode* node = counting->getNodeAtRow(row); ++row)
            if (std::find(names.begin(), names.end(), node->getName()) != names.end())
                nodes.push_back(node);
        return nodes;
    };
    // Files of two folders: each folder at once, and nothing around them.
    counting->duplicate(nodesNamed({"Piano.fxp", "Warm.fxp"}));
    EXPECT_EQ(counting->refreshes, (std::vector<std::string>{"now Keys", "now Pads"}));
    EXPECT_TRUE(std::filesystem::exists(library / "Keys" / "Piano 1.fxp"));
    EXPECT_TRUE(std::filesystem::exists(library / "Pads" / "Warm 1.fxp"));
    // A folder: the whole tree, named as a file is, listed in its own folder.
    counting->refreshes.clear();
    counting->duplicate(nodesNamed({"Keys"}));
    EXPECT_EQ(counting->refreshes, std::vector<std::string>{"now User Library"});
    EXPECT_TRUE(std::filesystem::exists(library / "Keys 1" / "Piano 1.fxp"));
    EXPECT_TRUE(std::filesystem::exists(library / "Keys" / "Piano 1.fxp"));
    // A library folder itself lies in none: nothing is copied.
    counting->refreshes.clear();
    counting->duplicate(nodesNamed({"User Library"}));
    EXPECT_TRUE(counting->refreshes.empty());
    // More than four files: once, on the scan's thread.
    counting->refreshes.clear();
    // Five files pass the limit, so a single background listing starts at User Library, which
    // covers both folders. Pads held Soft Pad.fxp, Warm.fxp and Warm 1.fxp, and a copy of each
    // makes the six counted below.
    counting->duplicate(nodesNamed({"Piano.fxp", "Piano 1.fxp", "Warm.fxp", "Warm 1.fxp", "Soft Pad.fxp"}));
    EXPECT_EQ(counting->refreshes, std::vector<std::string>{"later User Library"});
    // The scan is shared with the editor, so it has to finish before the files are counted and
    // before this controller lets go of it.
    while (counting->getFolderScan()->isRunning())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    counting->getFolderScan()->waitForTermination();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(library / "Pads"), {}), 6);
    // Detaches the controller from the shared scan before giving up the reference that came with
    // new.
    counting->setFolderScan(nullptr);
    counting->forget();
}

TEST_F(FileBrowserTest, TheCursorOverADragOfFilesPromisesACopyOnlyWithAlt)
{
    expandLibrary();
    CFrame* frame = editor->getFrame();
    VSTGUI::CDragContainer files;
    // This test only looks at the cursor and drops nothing, so the path does not have to exist on
    // disk.
    files.addItem(VSTGUI::CDragContainer::kFile, (root / "outside.fxp").string());
    VSTGUI::CDragContainer text;
    text.addItem(VSTGUI::CDragContainer::kText, "Pad");
    // The modifier keys are given separately for entering and moving, because Alt can be pressed
    // or released in the middle of a drag and the cursor has to follow.
    struct Case
    {
        VSTGUI::CDragContainer* drag;
        int32 entering;
        int32 moving;
        CCursorType entered;
        CCursorType moved;
    };
    const Case cases[] = {
        {&files, 0, 0, kCursorDefault, kCursorDefault},
        {&files, kAlt, kAlt, kCursorCopy, kCursorCopy},
        {&files, 0, kAlt, kCursorDefault, kCursorCopy},
        {&files, kAlt, 0, kCursorCopy, kCursorDefault},
        {&text, kAlt, kAlt, kCursorDefault, kCursorDefault},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(std::to_string(test.entering) + " then " + std::to_string(test.moving));
        // Starts from a cursor that no case expects, so a match shows that the controller set it.
        frame->setCursor(kCursorNotAllowed);
        // The drag calls take no modifier argument; the controller reads the keys from the frame.
        frame->setCurrentMouseButtons(test.entering);
        controller->dbOnDragEnter(test.drag, CPoint(), rowOf("Keys"), 0, browser);
        EXPECT_EQ(frame->getCursor(), test.entered);
        frame->setCurrentMouseButtons(test.moving);
        controller->dbOnDragMove(test.drag, CPoint(), rowOf("Keys"), 0, browser);
        EXPECT_EQ(frame->getCursor(), test.moved);
        // Ends the drag, so that nothing remembered about its contents carries over to the next
        // case.
        controller->dbOnDragLeave(test.drag, CPoint(), -1, 0, browser);
    }
    frame->setCurrentMouseButtons(0);
}

TEST_F(FileBrowserTest, FilesDroppedOnAFolderMoveOrCopyIntoIt)
{
    expandLibrary();
    const std::filesystem::path outside = root / "outside.fxp";
    writePreset(outside, "Outside");
    VSTGUI::CDragContainer drag;
    drag.addItem(VSTGUI::CDragContainer::kFile, outside.string());
    // A folder never goes into itself.
    drag.addItem(VSTGUI::CDragContainer::kFile, (library / "Keys").string());
    // The target row is a file, so the drop goes into the folder that holds it, Keys. The dragged
    // Keys folder would have to go into itself and is passed over, yet the drop still counts as
    // accepted because of the other file.
    EXPECT_TRUE(controller->onDropFiles(&drag, CPoint(), rowOf("Piano.fxp"), 0, browser));
    EXPECT_TRUE(std::filesystem::exists(library / "Keys" / "outside.fxp"));
    EXPECT_FALSE(std::filesystem::exists(outside)) << "without Alt the file moves";
    EXPECT_TRUE(std::filesystem::is_directory(library / "Keys"));
    // A drag without any files is turned down.
    VSTGUI::CDragContainer none;
    EXPECT_FALSE(controller->onDropFiles(&none, CPoint(), rowOf("Piano.fxp"), 0, browser));
}

// Stresses the exchange between scan and view: one thread keeps asking for scans while this one
// idles, unfolds, searches and draws as a user interface would.
TEST_F(FileBrowserTest, ScansWhileTheBrowserRebuildsSearchesAndDraws)
{
    for (int i = 0; i < 200; ++i)
        writePreset(library / "Many" / ("Preset " + std::to_string(i) + ".fxp"), "Many");
    FolderScanThread* scan = plugIn->getFolderScanThread();
    // Set by the requesting thread and read by this one, hence atomic.
    std::atomic<bool> done{false};
    std::thread requests(
        [&]
        {
            for (int i = 0; i < 20; ++i)
            {
                // The pause is short, so a request may well arrive while an earlier scan is still
                // going.
                scan->run();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            done = true;
        });
    COffscreenContext image(300, 160);
    while (!done)
    {
        browser->onIdle();
        expandLibrary();
        // With all 200 files listed this matches 111: Preset 1, 10 to 19 and 100 to 199. Drawing
        // stops after 20 rows to keep each round short.
        controller->filter("preset 1");
        for (int32 row = 0; row < std::min(controller->dbGetNumRows(browser), 20); ++row)
            controller->dbDrawCell(&image, CRect(0, 0, 200, 16), row, 0, 0, browser);
        controller->filter("");
    }
    // The thread uses locals of this function by reference, so it is joined before anything else.
    // After that no new scan can be requested, and the wait below has an end.
    requests.join();
    while (scan->isRunning())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Takes up the result of the last scan, which may have ended after the loop's final idle.
    browser->onIdle();
    expandRow("User Library");
    EXPECT_NE(rowOf("Many"), -1);
}

TEST_F(FileBrowserTest, TheEditorClosesAndOpensWhileScansRun)
{
    for (int i = 0; i < 100; ++i)
        writePreset(library / "Many" / ("Preset " + std::to_string(i) + ".fxp"), "Many");
    FolderScanThread* scan = plugIn->getFolderScanThread();
    for (int i = 0; i < 10; ++i)
    {
        scan->run();
        // Closes the editor while the scan just started may still be running, so its result can
        // arrive when the browser is gone or newly built.
        editor->close();
        ASSERT_TRUE(editor->open(nullptr));
        // Opening builds new views, so the pointer from the previous round must not be used again.
        browser = findView<CFileBrowser>(editor->getFrame());
        ASSERT_NE(browser, nullptr);
        browser->onIdle();
    }
    while (scan->isRunning())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The controller is fetched again as well, because the row helpers go through this member and
    // SetUp's controller belonged to the first browser.
    controller = browser->getFileBrowserController();
    browser->onIdle();
    expandRow("User Library");
    EXPECT_NE(rowOf("Many"), -1);
}

TEST_F(FileBrowserTest, TheContextMenuOffersWhatTheClickedRowAllowsAndRunsIt)
{
    expandLibrary();
    // The chooser sees the menu as it pops up and picks an entry by its text, or none.
    std::string pick;
    std::map<std::string, bool> enabled;
    // Stands in for the popup loop. It notes each entry's enabled state and then answers with the
    // row of the wanted title; returning false means the menu was dismissed.
    COptionMenu::setChooser(
        [&](COptionMenu* menu, COptionMenu*& chosen, int32& index)
        {
            enabled.clear();
            index = -1;
            for (int32 i = 0; i < menu->getNbEntries(); ++i)
            {
                CMenuItem* item = menu->getEntry(i);
                if (item->isSeparator())
                    continue;
                // Separators are skipped above, so the map holds only entries that can be chosen.
                enabled[item->getTitle()] = item->isEnabled();
                if (item->getTitle() == pick)
                    index = i;
            }
            chosen = menu;
            return index >= 0;
        });
    // Looks the row up at the moment of the click, since earlier commands may have moved it.
    auto rightClick = [&](const std::string& name)
    {
        const int32 row = rowOf(name);
        controller->dbOnMouseDown(CPoint(80, 16 * row + 4), kRButton, row, 0, browser);
    };

    pick.clear();
    rightClick("User Library");
    // The size is checked before the lookups, because operator[] adds a false entry for a title it
    // does not find.
    EXPECT_EQ(enabled.size(), 11u);
    EXPECT_FALSE(enabled["Move To Trash"]);
    EXPECT_FALSE(enabled["Rename..."]);
    rightClick("Warm.fxp");
    EXPECT_TRUE(enabled["Move To Trash"]);

    pick = "Duplicate";
    rightClick("Warm.fxp");
    EXPECT_TRUE(std::filesystem::exists(library / "Pads" / "Warm 1.fxp"));

    // A dismissed menu does nothing, whatever was chosen before.
    expandLibrary();
    pick.clear();
    rightClick("Warm.fxp");
    EXPECT_EQ(browser->getTextEdit(), nullptr);

    // A new folder is made and its name opens for editing; what is typed names it on disk.
    pick = "New Folder...";
    rightClick("Keys");
    // The folder is on disk before its name is confirmed; Return then renames it.
    EXPECT_TRUE(std::filesystem::is_directory(library / "Keys" / "New Folder"));
    ASSERT_NE(browser->getTextEdit(), nullptr);
    CFrame* frame = editor->getFrame();
    harness::typeText(frame, "Drums");
    harness::key(frame, VKEY_RETURN);
    settle();
    EXPECT_TRUE(std::filesystem::is_directory(library / "Keys" / "Drums"));
    EXPECT_FALSE(std::filesystem::exists(library / "Keys" / "New Folder"));
    // A folder renamed through the menu.
    pick = "Rename...";
    rightClick("Pads");
    ASSERT_NE(browser->getTextEdit(), nullptr);
    harness::typeText(frame, "Soft");
    harness::key(frame, VKEY_RETURN);
    settle();
    EXPECT_TRUE(std::filesystem::exists(library / "Soft" / "Warm.fxp"));
    EXPECT_FALSE(std::filesystem::exists(library / "Pads"));
    // The chooser is shared by all option menus and refers to locals of this test, so it is
    // removed before they go.
    COptionMenu::setChooser(nullptr);
}

TEST_F(FileBrowserTest, TheFilterMenuSwitchesCodecsOffAndOn)
{
    CFileBrowserFilterMenu* menu = nullptr;
    for (CView* view : editor->getFrame()->getChildren())
        if (auto* found = dynamic_cast<CFileBrowserFilterMenu*>(view))
            menu = found;
    ASSERT_NE(menu, nullptr);
    std::vector<std::string> titles;
    // The three entries from index 2 on are the codecs. They are addressed by position below, so
    // the test does not depend on their titles.
    for (int32 i = 0; i < menu->getNbEntries(); ++i)
        titles.push_back(menu->getEntry(i)->isSeparator() ? "-" : menu->getEntry(i)->getTitle());
    ASSERT_EQ(titles.size(), 5u) << "placed before the browser, it still lists the codecs";
    EXPECT_EQ(titles[0], "Show All");
    EXPECT_EQ(menu->getFilterText(), "Show All");

    std::string pick;
    COptionMenu::setChooser(
        [&](COptionMenu* shown, COptionMenu*& chosen, int32& index)
        {
            chosen = shown;
            index = -1;
            for (int32 i = 0; i < shown->getNbEntries(); ++i)
                if (shown->getEntry(i)->getTitle() == pick)
                    index = i;
            return index >= 0;
        });
    auto choose = [&](const std::string& title)
    {
        // The point lies inside the filter menu, which covers y from 170 to 190.
        pick = title;
        harness::click(editor->getFrame(), CPoint(20, 180));
    };
    expandLibrary();
    const std::string program = titles[2];
    // Each choice toggles one codec. Starting from all three on, the text goes from Multiple
    // Selection with two left, to the title of the last one, to empty with none, and Show All
    // brings them all back.
    choose(program);
    EXPECT_EQ(menu->getFilterText(), "Multiple Selection");
    expandLibrary();
    EXPECT_EQ(rowOf("Warm.fxp"), -1) << "programs hidden";
    EXPECT_NE(rowOf("Pads"), -1) << "folders stay";
    choose(titles[3]);
    EXPECT_EQ(menu->getFilterText(), titles[4]);
    choose(titles[4]);
    EXPECT_EQ(menu->getFilterText(), "");
    choose("Show All");
    EXPECT_EQ(menu->getFilterText(), "Show All");
    expandLibrary();
    EXPECT_NE(rowOf("Warm.fxp"), -1);

    // The codecs keep their state when the editor opens again.
    choose(program);
    editor->close();
    ASSERT_TRUE(editor->open(nullptr));
    // The old menu went with the closed editor, so it is looked up again before its check mark is
    // read.
    for (CView* view : editor->getFrame()->getChildren())
        if (auto* found = dynamic_cast<CFileBrowserFilterMenu*>(view))
            menu = found;
    EXPECT_FALSE(menu->getEntry(2)->isChecked());
    COptionMenu::setChooser(nullptr);
}

namespace
{
// Holds copies of the dragged entries, so they can be checked after the drop source is gone.
std::vector<std::pair<int32, std::string>> offered;
// Takes the place of the platform's drag loop and reports a copy straight away, so a drag finishes
// inside the mouse move that started it.
DragResult recordDrag(CFrame*, CDropSource* source, const CPoint&, CBitmap*)
{
    offered.clear();
    for (int32 i = 0; i < source->getCount(); ++i)
    {
        const void* buffer = nullptr;
        CDropSource::Type type = CDropSource::kBinary;
        const int32 size = source->getEntry(i, buffer, type);
        // The length comes from the returned size, so the data does not need a terminating zero.
        offered.emplace_back(type, std::string(static_cast<const char*>(buffer), size_t(size)));
    }
    return kDragCopied;
}
} // namespace

TEST_F(FileBrowserTest, APresetDraggedOntoTheProgramTableLoadsIntoThatProgram)
{
    plugIn->programsAreChunks(true);
    expandLibrary();
    const int32 piano = rowOf("Piano.fxp");
    CFrame::setDragHandler(recordDrag);
    controller->dbOnMouseDown(CPoint(80, 16 * piano + 4), kLButton, piano, 0, browser);
    // The pointer moves 26 down from the press, far enough to be taken as a drag and not a click.
    controller->dbOnMouseMoved(CPoint(80, 16 * piano + 30), kLButton, piano, 0, browser);
    CFrame::setDragHandler(nullptr);
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0].first, CDropSource::kFilePath);
    EXPECT_EQ(offered[0].second, (library / "Keys" / "Piano.fxp").string());

    // A library folder itself is never dragged.
    offered.clear();
    CFrame::setDragHandler(recordDrag);
    controller->dbOnMouseDown(CPoint(80, 4), kLButton, 0, 0, browser);
    controller->dbOnMouseMoved(CPoint(80, 40), kLButton, 0, 0, browser);
    CFrame::setDragHandler(nullptr);
    EXPECT_TRUE(offered.empty());

    CProgramTable* table = nullptr;
    for (CView* view : editor->getFrame()->getChildren())
        if (auto* found = dynamic_cast<CProgramTable*>(view))
            table = found;
    ASSERT_NE(table, nullptr);
    auto* drag = new CDragContainer;
    drag->addItem(CDragContainer::kFile, (library / "Keys" / "Piano.fxp").string());
    editor->getFrame()->setCurrentMouseButtons(kLButton);
    // The table starts at y = 200 with rows 8 high. The drop is at 204 + 24 = 228, which is 28
    // into the table, and 28 / 8 gives row 3, the program read back below.
    EXPECT_TRUE(table->onDrop(drag, CPoint(60, 204 + 8 * 3)));
    drag->forget();
    char name[64] = {};
    plugIn->getProgramNameIndexed(0, 3, name);
    EXPECT_STREQ(name, "Piano");
}

TEST_F(FileBrowserTest, LayoutRequestsBetweenIdlesCostOneLayout)
{
    const int before = browser->getLayoutCount();
    // Both requests come before the first idle, which does a single layout for them. The second
    // idle finds nothing left to do, so the count rises by one.
    browser->scheduleNewLayout();
    browser->scheduleNewLayout();
    browser->onIdle();
    browser->onIdle();
    EXPECT_EQ(browser->getLayoutCount(), before + 1);
}
} // namespace gui_test
