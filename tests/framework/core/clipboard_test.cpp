/*
 * Exercises how programs travel between plug-in instances, preset files, drags, library entries
 * and file dialogs, plus the path, link and chooser helpers around them. The clipboard tests
 * follow one path: a copy puts a header line with program rows, and a preset file per program, on
 * a board; a paste in the same or another instance reads them back and reports which programs it
 * wrote. Boards made with false see one shared content, so the fixture clears it before and after
 * each test. The selector, link launcher, system hook, PATH and SIGCHLD handling are process-wide,
 * so tests that replace one put it back.
 */
#include "aupresetfiles.h"
#include "clipboard.h"
#include "commandtables.h"
#include "desktop.h"
#include "fileselector.h"
#include "internalparameters.h"
#include "libraryselection.h"
#include "pluginidentity.h"
#include "pluginpaths.h"
#include "plugintestsupport.h"
#include "vstpresetfiles.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// A plug-in instance whose programs can be told apart and whose notifications can be read back, so
// a test can see which program ended up where.
struct ClipInstance : FullInstance
{
    ClipInstance() { programsAreChunks(true); }
    // Each program distinct: name and one value from its number.
    void mark(int32_t number, const std::string& name)
    {
        // Name and value are both set so that a paste that carried just one of them shows up:
        // program 7 becomes "P7" with 7.0 in parameter 9.
        getProgramWithNumber(number)->setName(name);
        getProgramWithNumber(number)->setValueReal(9, static_cast<float>(number));
    }
    void markAll()
    {
        for (int32_t n = 0; n < numPrograms; ++n)
            mark(n, "P" + std::to_string(n));
    }
    std::string name(int32_t number) { return getProgramWithNumber(number)->getName(); }
    float value(int32_t number) { return getProgramWithNumber(number)->getValueReal(9); }
    Clipboard& board() { return clipboard; }
    // Records the order of list notifications; the library test compares it exactly.
    void valueListChanged(int64_t index) override { lists.push_back(index); }
    bool getProgramCategoryName(int32_t number, char* text) override
    {
        const auto found = categories.find(number);
        // A program without an entry gets the base class's answer, so a test sets categories just
        // for the programs it cares about.
        if (found == categories.end())
            return PlugIn::getProgramCategoryName(number, text);
        // The size of 5 leaves four characters and the terminator, so "Lead" just fits and
        // anything longer is cut.
        std::snprintf(text, 5, "%s", found->second.c_str());
        return true;
    }
    std::vector<int64_t> lists;
    std::map<int32_t, std::string> categories;
};

// Answers what a test put in and records what it was asked.
struct FakeSelector : FileSelector
{
    // The request is stored before answering, so requests.back() is the dialog just shown. An
    // empty answer plays the cancelled dialog.
    std::vector<std::string> run(const FileSelectorRequest& request) override
    {
        requests.push_back(request);
        return answer;
    }
    std::vector<std::string> answer;
    std::vector<FileSelectorRequest> requests;
};

// Fixture with a "files" folder under the base fixture's root, a scripted file selector and an
// empty shared clipboard.
class ClipboardTest : public FullInstanceTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first because the folder created next lies under its root.
        FullInstanceTest::SetUp();
        fs::create_directories(root / "files");
        selector = std::make_shared<FakeSelector>();
        setFileSelector(selector);
        // A temporary board is enough to clear what an earlier test left, since boards made with
        // false share their content.
        Clipboard(false).clear();
    }
    void TearDown() override
    {
        // The global selector is detached before the base tears down, so no later test asks this
        // fixture's fake.
        setFileSelector(nullptr);
        Clipboard(false).clear();
        FullInstanceTest::TearDown();
    }
    // Given an empty name this yields the folder itself with a trailing slash, which several tests
    // use; parent_path() then strips the slash.
    fs::path file(const std::string& name) const { return root / "files" / name; }

    std::shared_ptr<FakeSelector> selector;
};

// Splits at newlines without dropping empty pieces: "a\n" gives "a" and "", and an empty text
// gives one empty line. The strict line counts in the tests therefore notice a stray trailing
// newline.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    size_t start = 0;
    // The bound includes text.size() so that the empty piece after a final newline is still taken.
    while (start <= text.size())
    {
        const size_t end = text.find('\n', start);
        out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return out;
}

// A one-node library selection as the browser sends it.
struct Selection : LibrarySelection
{
    // The node is borrowed; the caller's unique_ptr has to outlive the selection.
    explicit Selection(CNode* node) : node(node) {}
    CNode* getLibraryNode() const override { return node; }
    CNode* node;
};
} // namespace

TEST_F(ClipboardTest, CopyInOneInstancePastesIntoAnother)
{
    ClipInstance source;
    source.markAll();
    std::vector<int32_t> copied{3, 7};
    source.executeEdit(0, kInternalProgramList, copied, kCommandCopy);

    Clipboard board(false);
    // Each copied program becomes an item of its own. The text with all rows sits on the first
    // item alone, which is why item 1 has a FILE but no TEXT flavor.
    ASSERT_EQ(board.getItemCount(), 2);
    const std::vector<std::string> text = lines(board.getItemAsText(0));
    // One header line and one "number, tab, name" row for each of the two programs.
    ASSERT_EQ(text.size(), 3u);
    EXPECT_EQ(text[0], source.getCopyHeader(kInternalProgramList));
    // rfind with start position 0 can match at the beginning alone, so this is a starts-with test.
    EXPECT_EQ(text[0].rfind(std::string(kPlugInPreferenceDomain) + " ", 0), 0u);
    EXPECT_EQ(text[1], "3\tP3");
    EXPECT_EQ(text[2], "7\tP7");
    EXPECT_TRUE(board.containsFlavor(0, "FILE"));
    EXPECT_TRUE(board.containsFlavor(1, "FILE"));
    EXPECT_FALSE(board.containsFlavor(1, "TEXT"));
    // The files are preset files of the default codec, in a folder only this user enters.
    const std::string path = board.getItemFilePath(1);
    EXPECT_EQ(fs::path(path).filename(), "P7.aupreset");
    struct stat info = {};
    ASSERT_EQ(::stat(fs::path(path).parent_path().c_str(), &info), 0);
    // The mask drops the file type bits from st_mode and leaves the permissions: 0700 gives the
    // owner full access and nobody else any.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ClipInstance check;
    // A fresh instance receives the single program in slot 0, so the file holds the sound itself
    // and does not depend on its old number 7.
    ASSERT_TRUE(loadAUFile(&check, path, true, nullptr));
    EXPECT_EQ(check.name(0), "P7");

    ClipInstance target;
    // An empty selection is enough to offer Paste; the target is needed when the paste runs.
    EXPECT_TRUE(target.canExecuteEdit(0, kInternalProgramList, {}, kCommandPaste));
    // The list goes in as the starting point and comes back as the programs written: {10} with two
    // copied programs becomes {10, 11}.
    std::vector<int32_t> at{10};
    target.executeEdit(0, kInternalProgramList, at, kCommandPaste);
    EXPECT_EQ(at, (std::vector<int32_t>{10, 11}));
    EXPECT_EQ(target.name(10), "P3");
    EXPECT_FLOAT_EQ(target.value(10), 3.0f);
    EXPECT_EQ(target.name(11), "P7");
    EXPECT_FLOAT_EQ(target.value(11), 7.0f);
    // The program after the last pasted one keeps the empty name of a fresh instance.
    EXPECT_EQ(target.name(12), "");
    // The other instance's header is not its own: an exchanging paste moves nothing else.
    std::vector<int32_t> swapAt{20};
    ASSERT_TRUE(target.pasteFromClipboard(0, kInternalProgramList, swapAt, target.board(), 3));
    EXPECT_EQ(swapAt, (std::vector<int32_t>{20, 21}));
    EXPECT_EQ(target.name(3), "");
    EXPECT_EQ(target.name(7), "");
}

// Mode 3 is the exchanging paste: copied programs land on the targets, and the programs they
// displace move to the source slots left free, so nothing is lost even where the two ranges
// overlap.
TEST_F(ClipboardTest, ExchangingPastesSwapWithinOneInstance)
{
    struct Case
    {
        std::vector<int32_t> sources;
        std::vector<int32_t> targets;
        std::vector<std::pair<int32_t, int32_t>> expected; // program, the old program it holds
    };
    // Second case: 3 and 4 go to 4 and 5. Slot 4 is both source and target, so the one displaced
    // program is old 5 and the one free slot is 3. The result is 3 holds P5, 4 holds P3 and 5
    // holds P4. The third case is the same overlap in the other direction, where old 4 ends up in
    // 6.
    const std::vector<Case> cases = {
        {{3}, {8}, {{3, 8}, {8, 3}}},
        {{3, 4}, {4, 5}, {{3, 5}, {4, 3}, {5, 4}}},
        {{5, 6}, {4, 5}, {{4, 5}, {5, 6}, {6, 4}}},
    };
    for (const Case& c : cases)
    {
        // A new instance for each case, so the expected numbers refer to the original order.
        ClipInstance plugIn;
        plugIn.markAll();
        std::vector<int32_t> copied = c.sources;
        plugIn.executeEdit(0, kInternalProgramList, copied, kCommandCopy);
        std::vector<int32_t> targets = c.targets;
        // The mode 3 stands where the copy passes kCommandCopy.
        plugIn.executeEdit(0, kInternalProgramList, targets, 3);
        for (const auto& [program, old] : c.expected)
        {
            EXPECT_EQ(plugIn.name(program), "P" + std::to_string(old)) << program;
            EXPECT_FLOAT_EQ(plugIn.value(program), static_cast<float>(old)) << program;
        }
        // Every case works within programs 3 to 8, so all programs outside that range must still
        // be in place.
        for (int32_t n = 0; n < 128; ++n)
        {
            if (n < 3 || n > 8)
            {
                ASSERT_EQ(plugIn.name(n), "P" + std::to_string(n));
            }
        }
    }
}

// Three programs pasted at 126 find just two slots before the end of the 128 programs. The paste
// still succeeds, drops the third and reports the two it wrote.
TEST_F(ClipboardTest, APasteStopsAtTheLastProgram)
{
    ClipInstance source;
    source.markAll();
    std::vector<int32_t> copied{1, 2, 3};
    source.executeEdit(0, kInternalProgramList, copied, kCommandCopy);
    ClipInstance target;
    std::vector<int32_t> at{126};
    ASSERT_TRUE(target.pasteFromClipboard(0, kInternalProgramList, at, target.board(), 2));
    EXPECT_EQ(at, (std::vector<int32_t>{126, 127}));
    EXPECT_EQ(target.name(127), "P2");
}

// Bad clipboard items must make the paste return false and leave the target program as it was,
// whether they arrive through the shared board or a drag board.
TEST_F(ClipboardTest, HostileItemsChangeNothing)
{
    ClipInstance plugIn;
    plugIn.markAll();
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // it is read.
    std::ofstream(file("garbage.aupreset")) << "<plist>nothing</plist>";
    std::ofstream(file("short.fxp")) << "CcnK";
    // Opening a FIFO for reading normally blocks until a writer appears, so code that opened it
    // like a plain file would hang here instead of failing.
    ASSERT_EQ(::mkfifo(file("fifo.aupreset").c_str(), 0600), 0);
    std::ofstream(file("big.aupreset")).close();
    // Growing the empty file by resizing puts it one byte over the limit without writing that much
    // data.
    fs::resize_file(file("big.aupreset"), kClipboardFileLimit + 1);
    // Besides broken preset files, the list has a device that never ends, a scheme other than
    // file, a URI with a foreign host, an escaped zero byte that would cut a C string short, and
    // an escape with one hex digit.
    const std::vector<std::string> uris = {
        fileURI(file("garbage.aupreset")),
        fileURI(file("short.fxp")),
        fileURI(file("fifo.aupreset")),
        fileURI(file("big.aupreset")),
        fileURI(file("missing.aupreset")),
        fileURI("/dev/zero"),
        "http://example.com/x.aupreset",
        "file://other.host/etc/passwd",
        "file:///tmp/%00x",
        "file:///tmp/%2",
    };
    for (const std::string& uri : uris)
    {
        for (Clipboard* board : {new Clipboard(false), static_cast<Clipboard*>(new Clipboard(true))})
        {
            board->clear();
            // A URI list ends its lines with CR LF.
            const std::string list = uri + "\r\n";
            // Takes over the raw pointer from the loop's list, so each board is deleted at the end
            // of its round.
            std::unique_ptr<Clipboard> owned(board);
            // As another application would put it.
            std::shared_ptr<Pasteboard> pasteboard = board->getPasteboard();
            // The bytes go straight into the pasteboard and bypass addFile, so whatever checks
            // them has to do so when pasting.
            pasteboard->items.push_back({{board->getFormat("FILE"), {list.begin(), list.end()}}});
            std::vector<int32_t> at{5};
            EXPECT_FALSE(plugIn.pasteFromClipboard(0, kInternalProgramList, at, *board, 2)) << uri;
            EXPECT_FALSE(plugIn.pasteFromDrag(0, kInternalProgramList, at, board, 3)) << uri;
            EXPECT_EQ(plugIn.name(5), "P5") << uri;
            EXPECT_FLOAT_EQ(plugIn.value(5), 5.0f) << uri;
        }
    }
    // The failed attempts must not have created the file they were pointed at.
    EXPECT_FALSE(fs::exists(file("missing.aupreset")));
    // A text that names no library entry, and in an exchange a text that is not our copy.
    Clipboard board(false);
    board.clear();
    board.addText(0, "no such entry");
    board.addItem(1, "HEX", "00", 2);
    std::vector<int32_t> at{5};
    EXPECT_FALSE(plugIn.pasteFromClipboard(0, kInternalProgramList, at, board, 2));
    board.clear();
    // This has the shape of a copy, a header line and a "number, tab, name" row, so the shape
    // alone is not enough for an exchange.
    board.addText(0, "com.corvane.morva 1234 32012\n5\tP5");
    EXPECT_FALSE(plugIn.pasteFromClipboard(0, kInternalProgramList, at, board, 3));
    EXPECT_EQ(plugIn.name(5), "P5");
}

// Files dropped from outside carry no copy header, so the exchange mode simply loads them into the
// target; a drag that does carry this instance's header swaps.
TEST_F(ClipboardTest, DraggedFilesDecodeByTheirType)
{
    ClipInstance source;
    source.markAll();
    // Both save calls write the current program, so 9 is selected first.
    source.setProgram(9);
    ASSERT_TRUE(saveAUFile(&source, file("nine.aupreset"), true));
    ASSERT_TRUE(saveVSTFile(&source, true, file("nine.fxp")));

    for (const char* name : {"nine.aupreset", "nine.fxp"})
    {
        ClipInstance target;
        target.setProgram(4);
        // Reset after setProgram(4), so that just the selections made by the paste are counted.
        target.programSelections = 0;
        Clipboard drag(true);
        drag.addFile(0, CFile(file(name).string(), kFileFind));
        std::vector<int32_t> at{4};
        ASSERT_TRUE(target.pasteFromDrag(0, kInternalProgramList, at, &drag, 3)) << name;
        EXPECT_EQ(target.name(4), "P9") << name;
        EXPECT_FLOAT_EQ(target.value(4), 9.0f) << name;
        // The paste hits the current program, which has to be selected again for its new content
        // to take effect.
        EXPECT_GE(target.programSelections, 1) << name;
        // The file came from program 9 of another instance; slot 9 here must not take part.
        EXPECT_EQ(target.name(9), "") << name;
    }

    // The editor's own drag: a same-instance swap 3 <-> 8 through the drag's files.
    ClipInstance plugIn;
    plugIn.markAll();
    std::unique_ptr<char[]> files;
    std::unique_ptr<char[]> text;
    const int32_t programs[] = {3};
    // Fills two buffers for the host to carry: the file list and the same header and rows a copy
    // would put on the board.
    ASSERT_TRUE(plugIn.GetNewDragStartInfo(0, kInternalProgramList, programs, 1, files, text));
    ASSERT_TRUE(files);
    EXPECT_EQ(std::string(text.get()), plugIn.getCopyHeader(kInternalProgramList) + "\n3\tP3");
    Clipboard drag(true);
    drag.addText(0, text.get());
    // Added to item 0, so text and files are two flavors of one item. strlen leaves the terminator
    // out of the data.
    drag.addItem(0, "FILE", files.get(), std::strlen(files.get()));
    bool same = false;
    int64_t sourceTag = 0;
    int32_t mode = 3;
    // The header names this very instance, so same becomes true and the paste below may treat row
    // "3" as the source slot to swap with.
    EXPECT_TRUE(plugIn.checkDrag(0, kInternalProgramList, {8}, &drag, nullptr, same, sourceTag, mode));
    EXPECT_TRUE(same);
    std::vector<int32_t> at{8};
    ASSERT_TRUE(plugIn.pasteFromDrag(0, kInternalProgramList, at, &drag, 3));
    EXPECT_EQ(plugIn.name(8), "P3");
    EXPECT_EQ(plugIn.name(3), "P8");
    EXPECT_FLOAT_EQ(plugIn.value(3), 8.0f);
}

// checkDrag takes either a drag board or a plain text and reports whether it can be used, whether
// it is from the same instance, which table it came from and which mode applies.
TEST_F(ClipboardTest, CheckDragTellsWhereADragComesFrom)
{
    ClipInstance plugIn;
    ClipInstance other;
    const std::string own = plugIn.getCopyHeader(kInternalProgramList);
    const std::string theirs = other.getCopyHeader(kInternalProgramList);
    std::ofstream(file("x.fxp")) << "x";
    struct Case
    {
        const char* label;
        std::string text; // given as text, or "" for none
        bool withDrag;    // a drag with a file item
        bool answer;
        bool same;
        int64_t tag;
        int32_t mode;
    };
    // Expected values of 99 for the tag and 3 for the mode are the inputs left untouched. A
    // recognised header sets the tag from its last number, here 32007, even when the instance
    // field is "abc"; a header cut off after the domain gives -1. Foreign text or a file alone
    // keeps the tag and turns the mode to 1.
    const std::vector<Case> cases = {
        {"own header", own + "\n1\tA", false, true, true, kInternalProgramList, 3},
        {"other instance", theirs + "\n1\tA", false, true, false, kInternalProgramList, 3},
        {"other table", std::string(kPlugInPreferenceDomain) + " abc 32007", false, true, false, 32007, 3},
        {"cut header", std::string(kPlugInPreferenceDomain), false, true, false, -1, 3},
        {"other text", "hello", false, true, false, 99, 1},
        {"file only", "", true, true, false, 99, 1},
        {"nothing", "", false, false, false, 99, 3},
    };
    for (const Case& c : cases)
    {
        Clipboard drag(true);
        if (c.withDrag)
            drag.addFile(0, CFile(file("x.fxp").string(), kFileFind));
        // The outputs start with values that differ from most expected results, so a value that
        // was never written is noticed; same starts true and must become false even when there is
        // nothing to paste.
        bool same = true;
        int64_t tag = 99;
        int32_t mode = 3;
        const bool answer = plugIn.checkDrag(0, kInternalProgramList, {}, c.withDrag ? &drag : nullptr,
                                             c.text.empty() ? nullptr : c.text.c_str(), same, tag, mode);
        EXPECT_EQ(answer, c.answer) << c.label;
        EXPECT_EQ(same, c.same) << c.label;
        EXPECT_EQ(tag, c.tag) << c.label;
        EXPECT_EQ(mode, c.mode) << c.label;
    }
    Clipboard empty(true);
    bool same = false;
    int64_t tag = 0;
    int32_t mode = 3;
    // A drag board that is there but empty decides the answer; the text passed beside it does not
    // rescue it.
    EXPECT_FALSE(plugIn.checkDrag(0, kInternalProgramList, {}, &empty, "text", same, tag, mode));
}

TEST_F(ClipboardTest, ClearRemovesOnlyItsOwnFolder)
{
    std::ofstream(file("outside")) << "keep";
    Clipboard board(false);
    // The slashes and ".." in the name must not lead out of the temporary folder, which the
    // parent_path check below confirms. Using the name twice must give two separate files.
    ASSERT_TRUE(board.addDataAsTempFile(0, "a/../b", "12", 2));
    ASSERT_TRUE(board.addDataAsTempFile(1, "a/../b", "34", 2));
    ASSERT_EQ(board.getTempFiles().size(), 2u);
    EXPECT_NE(board.getTempFiles()[0], board.getTempFiles()[1]);
    const fs::path folder = fs::path(board.getTempFiles()[0]).parent_path();
    EXPECT_EQ(folder, fs::path(Clipboard::getTemporaryFolder()));
    // Clearing has to delete the link itself; following it would destroy the file outside the
    // folder.
    fs::create_symlink(file("outside"), folder / "link");
    board.clear();
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(fs::exists(file("outside")));
    EXPECT_EQ(board.getItemCount(), 0);
    EXPECT_TRUE(board.getTempFiles().empty());

    // File URIs carry any name through.
    for (const std::string path : {"/tmp/a b#c%d", "/tmp/\xc3\xa9t\xc3\xa9", "/tmp/x?y"})
        EXPECT_EQ(pathFromFileURI(fileURI(path)), path);
}

TEST_F(ClipboardTest, FileCommandsGoThroughTheSelector)
{
    ClipInstance plugIn;
    plugIn.markAll();
    plugIn.setProgram(6);
    plugIn.setInitialPath(file("").string());

    // Save: the extension becomes ".fxp" and the dialog's folder follows.
    selector->answer = {file("six.txt").string()};
    ASSERT_TRUE(plugIn.saveFileWithDialog(true));
    ASSERT_EQ(selector->requests.size(), 1u);
    EXPECT_EQ(selector->requests[0].title, "Save Morva Program");
    EXPECT_EQ(selector->requests[0].style, FileSelectorRequest::kSave);
    EXPECT_EQ(selector->requests[0].extensions, (std::vector<std::string>{"fxp"}));
    EXPECT_TRUE(fs::exists(file("six.fxp")));
    EXPECT_EQ(plugIn.getInitialPath(), file("six.fxp").parent_path().string())
        << "the next dialog opens in the folder";
    EXPECT_EQ(selector->requests[0].proposedName, "P6.fxp") << "the program's name is proposed";
    // A name without an extension gets the one for banks, ".fxb".
    selector->answer = {file("bank").string()};
    ASSERT_TRUE(plugIn.saveFileWithDialog(false));
    EXPECT_EQ(selector->requests[1].title, "Save Morva Bank");
    EXPECT_TRUE(fs::exists(file("bank.fxb")));

    // Load: presets first for a program, banks first for a bank, the audio-unit type last.
    ASSERT_TRUE(saveAUFile(&plugIn, file("six.aupreset"), true));
    ClipInstance target;
    target.setProgram(2);
    for (const char* name : {"six.aupreset", "six.fxp"})
    {
        selector->answer = {file(name).string()};
        // The name is wiped before each load, so the second file cannot pass on the result of the
        // first.
        target.getProgramWithNumber(2)->setName("");
        ASSERT_TRUE(target.loadFileWithDialog(true)) << name;
        EXPECT_EQ(target.name(2), "P6") << name;
    }
    // The reference points into the selector's vector and is used before the next dialog, whose
    // push_back may move the elements.
    const FileSelectorRequest& load = selector->requests.back();
    EXPECT_EQ(load.title, "Load Morva Program");
    EXPECT_EQ(load.style, FileSelectorRequest::kLoad);
    EXPECT_FALSE(load.multiple);
    ASSERT_FALSE(load.extensions.empty());
    EXPECT_EQ(load.extensions.back(), "aupreset");
    EXPECT_EQ(load.typeNames.back(), "AudioUnit Setting");
    // A program load offers bank files as well.
    EXPECT_NE(std::find(load.extensions.begin(), load.extensions.end(), "fxb"), load.extensions.end());
    EXPECT_EQ(target.getInitialPath(), file("").parent_path().string());
    selector->answer = {file("bank.fxb").string()};
    ASSERT_TRUE(target.loadFileWithDialog(false));
    EXPECT_EQ(selector->requests.back().title, "Load Morva Bank");
    EXPECT_EQ(target.name(100), "P100");
    // The bank file's own program is selected.
    EXPECT_EQ(target.getProgram(), 6);

    // Cancelled, a FIFO and a folder load nothing.
    selector->answer = {};
    EXPECT_FALSE(target.loadFileWithDialog(true));
    // Opening this must not be left waiting for a writer.
    ASSERT_EQ(::mkfifo(file("fifo.fxp").c_str(), 0600), 0);
    EXPECT_FALSE(target.loadFile(file("fifo.fxp").string(), true, nullptr));
    EXPECT_FALSE(target.loadFile(file("").string(), true, nullptr));
}

// Program names are turned into file names, so names with slashes or ".." must not create anything
// above the chosen folder.
TEST_F(ClipboardTest, SaveAllWritesOnlyInsideTheChosenFolder)
{
    ClipInstance plugIn;
    plugIn.markAll();
    // Programs 0 and 2 share this name, which covers both the escape attempt and the numbering of
    // duplicates.
    plugIn.mark(0, "a/../../b");
    plugIn.mark(1, "..");
    plugIn.mark(2, "a/../../b");
    plugIn.mark(3, "Plain");
    plugIn.mark(4, "Saw");
    plugIn.categories[4] = "Lead";
    fs::create_directories(file("out"));
    selector->answer = {file("out").string()};
    for (bool asAU : {true, false})
    {
        // Emptied for each format, so the listing shows the files of this round alone.
        fs::remove_all(file("out"));
        fs::create_directories(file("out"));
        ASSERT_TRUE(plugIn.saveAllSoundsIntoFolderWithDialog({0, 1, 2, 4, 3}, asAU));
        EXPECT_EQ(selector->requests.back().title, "Select Folder to save Programs");
        EXPECT_EQ(selector->requests.back().style, FileSelectorRequest::kFolder);
        const std::string ext = asAU ? ".aupreset" : ".fxp";
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(file("out")))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        // Category, " - " and name; a program without a category is saved under its name
        // alone, one left without a name at all as "Untitled"; same names are numbered.
        EXPECT_EQ(names, (std::vector<std::string>{"Lead - Saw" + ext, "Plain" + ext, "Untitled" + ext,
                                                   "a_.._.._b 1" + ext, "a_.._.._b" + ext}));
        // The list given above ends with 3, and the last program saved stays selected.
        EXPECT_EQ(plugIn.getProgram(), 3);
    }
    std::vector<std::string> outside;
    for (const auto& entry : fs::directory_iterator(file("")))
        outside.push_back(entry.path().filename().string());
    // From inside "out", "a/../../b" would resolve to a file beside "out"; finding nothing else
    // here rules that out. The two checks below cover the level above.
    EXPECT_EQ(outside, (std::vector<std::string>{"out"}));
    EXPECT_FALSE(fs::exists(root / "b.fxp"));
    EXPECT_FALSE(fs::exists(root / "b.aupreset"));
}

TEST_F(ClipboardTest, ASelectedLibraryEntryOpensIntoTheCurrentProgram)
{
    ClipInstance source;
    source.markAll();
    // The bank file records 9 as its current program, which makes it visible at the end that the
    // loading instance stays on 2.
    source.setProgram(9);
    ASSERT_TRUE(saveAUFile(&source, file("nine.aupreset"), true));
    ASSERT_TRUE(saveVSTFile(&source, false, file("bank.fxb")));

    ClipInstance plugIn;
    plugIn.setProgram(2);
    FolderScanThread* library = plugIn.getFolderScanThread();
    ASSERT_NE(library, nullptr);
    FileRef reference;
    ASSERT_EQ(MakeFileRef(file("nine.aupreset").string(), reference), 0);
    // Created without a parent, so the test owns the node and must keep it alive while the
    // selection points to it.
    std::unique_ptr<CNode> node(library->createNode(nullptr, &reference, "nine.aupreset", true));
    ASSERT_NE(node, nullptr);
    Selection selection(node.get());

    // Only the message at its own address counts, and only with a record.
    const std::string sameText = kLibrarySelectionChanged;
    plugIn.listen(nullptr, sameText.c_str(), 0, 0, 0.0f, &selection);
    plugIn.listen(nullptr, kLibrarySelectionChanged, 0, 0, 0.0f, nullptr);
    EXPECT_EQ(plugIn.name(2), "");
    // Cleared so that just the notifications of the real load are compared below: first the name,
    // then the list.
    plugIn.lists.clear();
    plugIn.listen(nullptr, kLibrarySelectionChanged, 0, 0, 0.0f, &selection);
    EXPECT_EQ(plugIn.name(2), "P9");
    EXPECT_EQ(plugIn.lists, (std::vector<int64_t>{kInternalProgramName, kInternalProgramList}));

    // A bank replaces the bank and keeps the program number.
    ASSERT_EQ(MakeFileRef(file("bank.fxb").string(), reference), 0);
    std::unique_ptr<CNode> bank(library->createNode(nullptr, &reference, "bank.fxb", true));
    ASSERT_NE(bank, nullptr);
    Selection bankSelection(bank.get());
    plugIn.listen(nullptr, kLibrarySelectionChanged, 0, 0, 0.0f, &bankSelection);
    EXPECT_EQ(plugIn.name(100), "P100");
    EXPECT_EQ(plugIn.getProgram(), 2);
}

// The chooser is started from a list of separate arguments and not from a shell command line, so
// ";" and "$(x)" in a title or folder reach it as plain characters.
TEST(FileSelector, TheDesktopChooserGetsAnArgumentList)
{
    FileSelectorRequest request;
    request.style = FileSelectorRequest::kSave;
    request.title = "Save; rm -rf ~";
    request.initialFolder = "/home/u/$(x)";
    request.extensions = {"fxp"};
    request.typeNames = {"Program"};
    // The slash added after the folder marks it as a place to open and not as a file name to
    // propose.
    EXPECT_EQ(
        DesktopFileSelector::arguments("zenity", request),
        (std::vector<std::string>{"zenity", "--file-selection", "--title=Save; rm -rf ~", "--save",
                                  "--confirm-overwrite", "--filename=/home/u/$(x)/", "--file-filter=*.fxp"}));
    // A proposed name goes after the folder; a filter lists each extension once.
    request.proposedName = "Caf\xc3\xa9 Pad.fxp";
    // "aupreset" stands in the list twice under two type names but appears once in the filter.
    request.extensions = {"fxp", "aupreset", "fxb", "aupreset"};
    request.typeNames = {"Program", "Audio Unit Preset", "Bank", "AudioUnit Setting"};
    EXPECT_EQ(DesktopFileSelector::arguments("zenity", request).back(),
              "--file-filter=*.fxp *.aupreset *.fxb");
    EXPECT_EQ(DesktopFileSelector::arguments("zenity", request)[5],
              "--filename=/home/u/$(x)/Caf\xc3\xa9 Pad.fxp");
    EXPECT_EQ(DesktopFileSelector::arguments("kdialog", request)[2], "/home/u/$(x)/Caf\xc3\xa9 Pad.fxp");
    request.proposedName.clear();
    request.extensions = {"fxp"};
    request.typeNames = {"Program"};
    request.style = FileSelectorRequest::kFolder;
    // A folder request has no use for a filter, so the extensions are left out.
    EXPECT_EQ(DesktopFileSelector::arguments("kdialog", request),
              (std::vector<std::string>{"kdialog", "--getexistingdirectory", "/home/u/$(x)", "--title",
                                        "Save; rm -rf ~"}));

    const char* old = std::getenv("PATH");
    // Copied at once, because the pointer from getenv may become invalid when setenv changes PATH.
    const std::string kept = old ? old : "";
    // A chooser on PATH gets the arguments as they are and its lines are the files.
    char pattern[] = "/tmp/morva-chooser-XXXXXX";
    // mkdtemp writes the final name into its argument, so the pattern has to be a writable array.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path bin = pattern;
    {
        std::ofstream script(bin / "zenity");
        // The script writes its arguments, one per line, to "args" in its own folder and then
        // prints three lines. The middle one is not an absolute path and must be dropped from the
        // answer.
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"${0%/*}/args\"\n"
                  "printf '/chosen/one\\nnot a path\\n/chosen/two\\n'\n";
    }
    fs::permissions(bin / "zenity", fs::perms::owner_all);
    // With this one folder on PATH no real chooser can be found. The script above still works,
    // since /bin/sh is named in full and the rest is done by the shell itself.
    setenv("PATH", bin.c_str(), 1);
    request.style = FileSelectorRequest::kLoad;
    request.multiple = true;
    EXPECT_EQ(DesktopFileSelector().run(request), (std::vector<std::string>{"/chosen/one", "/chosen/two"}));
    std::ifstream args(bin / "args");
    std::string first;
    std::getline(args, first);
    std::string second;
    std::getline(args, second);
    // "$@" does not include the program name, so the first line is the second entry of the
    // argument list.
    EXPECT_EQ(first, "--file-selection");
    EXPECT_EQ(second, "--title=Save; rm -rf ~");

    // Started, the chooser runs beside the caller, who looks at it without waiting. PATH now
    // holds the stand-in alone, so its sleep is named by where it lies.
    fs::path sleeper;
    // Walks the saved PATH entry by entry and skips empty ones. For "/a:/b" the pieces are 0 to 2
    // and 3 to 5; then from is 6, past the size of 5, and the loop ends.
    for (size_t from = 0; sleeper.empty() && from <= kept.size();)
    {
        const size_t to = std::min(kept.find(':', from), kept.size());
        const fs::path candidate = fs::path(kept.substr(from, to - from)) / "sleep";
        if (to > from && fs::exists(candidate))
            sleeper = candidate;
        from = to + 1;
    }
    ASSERT_FALSE(sleeper.empty()) << "no sleep on PATH";
    {
        std::ofstream script(bin / "zenity");
        script << "#!/bin/sh\n" << sleeper.string() << " 1\nprintf '/chosen/late\\n'\n";
    }
    const auto before = std::chrono::steady_clock::now();
    std::unique_ptr<FileSelectorSession> session = DesktopFileSelector().start(request);
    ASSERT_NE(session, nullptr);
    std::vector<std::string> files;
    EXPECT_FALSE(session->poll(files)) << "still open";
    // The script sleeps a full second, so staying under half of that shows that neither start nor
    // poll waited for it.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500)) << "not waited for";
    while (!session->poll(files))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(files, (std::vector<std::string>{"/chosen/late"}));

    // With no chooser on PATH there is nothing to start, and the dialog answers no files.
    setenv("PATH", "/nonexistent", 1);
    EXPECT_EQ(DesktopFileSelector().start(request), nullptr);
    EXPECT_TRUE(DesktopFileSelector().run(request).empty());
    setenv("PATH", kept.c_str(), 1);
    fs::remove_all(bin);
}

// A stand-in chooser on PATH, found before any other; removed with the fixture.
class StandInChooser : public ::testing::Test
{
protected:
    // Unlike the test above, the old PATH is kept behind the new folder, so scripts can still call
    // sleep by name.
    void SetUp() override
    {
        char pattern[] = "/tmp/morva-chooser-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        bin = pattern;
        const char* old = std::getenv("PATH");
        kept = old ? old : "";
        setenv("PATH", (bin.string() + ":" + kept).c_str(), 1);
    }
    void TearDown() override
    {
        setenv("PATH", kept.c_str(), 1);
        fs::remove_all(bin);
    }
    // Writes the given body as the "zenity" script, makes it executable and starts it. The stream
    // is a temporary, so the script is fully written and closed before it is run.
    std::unique_ptr<FileSelectorSession> start(const std::string& script)
    {
        std::ofstream(bin / "zenity") << "#!/bin/sh\n" << script;
        fs::permissions(bin / "zenity", fs::perms::owner_all);
        FileSelectorRequest request;
        request.title = "Load";
        return DesktopFileSelector().start(request);
    }
    fs::path bin;
    std::string kept;
};

TEST_F(StandInChooser, ClosingAChooserDeafToTerminationDoesNotWaitForIt)
{
    // A signal ignored by the shell stays ignored across exec, so sleep is deaf to TERM too. The
    // "deaf" file tells the test that the trap is in place.
    std::unique_ptr<FileSelectorSession> session = start("trap '' TERM\n: > \"${0%/*}/deaf\"\nexec sleep 5\n");
    ASSERT_NE(session, nullptr);
    // Waits up to 5 seconds, 500 times 10 ms; closing the session earlier could hit the shell
    // before it ignores TERM.
    for (int i = 0; i < 500 && !fs::exists(bin / "deaf"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::vector<std::string> files;
    EXPECT_FALSE(session->poll(files));
    const auto before = std::chrono::steady_clock::now();
    session.reset();
    // The limit lies well under the 5 seconds the chooser would run, so waiting for its natural
    // end would fail.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2)) << "the closing thread was held";
}

TEST_F(StandInChooser, TheAnswerComesWhenTheHostIgnoresChildSignals)
{
    struct sigaction ignore = {}, previous = {};
    ignore.sa_handler = SIG_IGN;
    // With SIGCHLD ignored the system discards ended children by itself, so waiting for the child
    // yields an error and no exit status. The answer has to come through all the same.
    sigaction(SIGCHLD, &ignore, &previous);
    std::unique_ptr<FileSelectorSession> session = start("sleep 0.2\nprintf '/chosen/one\\n'\n");
    std::vector<std::string> files;
    const auto before = std::chrono::steady_clock::now();
    // Gives up after 5 seconds, and skips a null session so that the signal handling is restored
    // before the assertion can leave the test.
    while (session && !session->poll(files) && std::chrono::steady_clock::now() - before < std::chrono::seconds(5))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    sigaction(SIGCHLD, &previous, nullptr);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(files, (std::vector<std::string>{"/chosen/one"}));
}

// A chooser that cannot show itself ends otherwise than answered or cancelled: that is a
// failure to tell, a cancel is not.
TEST_F(StandInChooser, AChooserThatFailsSaysSoAndACancelDoesNot)
{
    struct Case
    {
        const char* script;
        bool failed;
        std::vector<std::string> files;
    };
    // An ordinary end with files is an answer, and exit 1 without files is a cancel. Exit 255 and
    // death by a signal count as failures; $$ is the script's own process number.
    const Case cases[] = {
        {"printf '/chosen/one\\n'\n", false, {"/chosen/one"}},
        {"exit 1\n", false, {}},
        {"echo 'cannot open display' >&2\nexit 255\n", true, {}},
        {"kill -KILL $$\n", true, {}},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<FileSelectorSession> session = start(c.script);
        ASSERT_NE(session, nullptr);
        std::vector<std::string> files;
        for (int i = 0; i < 500 && !session->poll(files); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(files, c.files) << c.script;
        EXPECT_EQ(!session->failure().empty(), c.failed) << c.script;
    }
}

TEST_F(ClipboardTest, TheGeneralBoardIsOfferedThroughTheSystemHook)
{
    std::vector<std::string> offered;
    // The hook refers to the local list, so it has to be removed before this test returns.
    setSystemClipboardHook(
        [&](const Pasteboard& board)
        {
            for (const auto& item : board.items)
                for (const auto& [type, bytes] : item)
                    offered.push_back(type + "=" + std::string(bytes.begin(), bytes.end()));
        });
    Clipboard general(false);
    general.addText(0, "hi");
    general.passToSystem();
    Clipboard drag(true);
    drag.addText(0, "not offered");
    // A drag board does not go through the hook, so its text must be absent from the list.
    drag.passToSystem();
    setSystemClipboardHook(nullptr);
    // With the hook gone, passing the board on once more must add nothing.
    general.passToSystem();
    // The text is stored with its terminator, so "hi" is offered as three bytes.
    EXPECT_EQ(offered, (std::vector<std::string>{std::string("text/plain;charset=utf-8=hi") + '\0'}));
}

// Programs can also be pasted from memory, as program blocks laid end to end; the paste reads
// block after block into consecutive programs.
TEST_F(ClipboardTest, ProgramBlocksPasteFromABuffer)
{
    ClipInstance source;
    source.markAll();
    std::vector<uint8_t> data;
    for (int32_t n : {4, 5})
    {
        ParameterHandler* program = source.getProgramWithNumber(n);
        // A call without a buffer returns the size needed; the second call fills the buffer and
        // must report the same size.
        std::vector<uint8_t> block(program->writeBuffer(nullptr, 0, true));
        ASSERT_EQ(program->writeBuffer(block.data(), block.size(), true), block.size());
        data.insert(data.end(), block.begin(), block.end());
    }
    // A cut last block ends the paste after the first.
    ClipInstance target;
    std::vector<int32_t> at{126};
    // Ten bytes short, the second block is incomplete. The paste keeps the complete first one and
    // still counts as done.
    ASSERT_TRUE(target.pasteFromBuffer(0, kInternalProgramList, at, data.data(), data.size() - 10));
    EXPECT_EQ(target.name(126), "P4");
    EXPECT_FLOAT_EQ(target.value(126), 4.0f);
    at = {127};
    // Both blocks are whole this time, but 127 is the last program, so just the first finds a
    // place.
    ASSERT_TRUE(target.pasteFromBuffer(0, kInternalProgramList, at, data.data(), data.size()));
    EXPECT_EQ(at, (std::vector<int32_t>{127}));
    EXPECT_EQ(target.name(127), "P4");
}

TEST(PluginPaths, BackslashPathsAndLinks)
{
    // The backslashes are at offsets 1, 3 and 5. Counted from the end, the first is 5 and the
    // third is 1; a fourth does not exist, and a count of 0 finds nothing.
    const char* text = "a\\b\\c\\d";
    EXPECT_EQ(strnrchr(text, '\\', 1), text + 5);
    EXPECT_EQ(strnrchr(text, '\\', 3), text + 1);
    EXPECT_EQ(strnrchr(text, '\\', 4), nullptr);
    EXPECT_EQ(strnrchr(text, '\\', 0), nullptr);
    EXPECT_EQ(strnrchr(nullptr, '\\', 1), nullptr);
    struct Case
    {
        const char* path;
        int32_t steps;
        const char* expected;
    };
    // Zero steps strip the file name, and each further step strips one more folder. The path has
    // three backslashes, so step 3 asks for a fourth and leaves the text as it was; the call
    // returns 0 even then.
    for (const Case& c : std::vector<Case>{{"C:\\a\\b\\f.txt", 0, "C:\\a\\b\\"},
                                           {"C:\\a\\b\\f.txt", 1, "C:\\a\\"},
                                           {"C:\\a\\b\\f.txt", 2, "C:\\"},
                                           {"C:\\a\\b\\f.txt", 3, "C:\\a\\b\\f.txt"},
                                           {"file", 0, "file"}})
    {
        std::string path = c.path;
        EXPECT_EQ(WinNDirectoryStepsDown(path, c.steps), 0);
        EXPECT_EQ(path, c.expected) << c.path << " " << c.steps;
    }

    std::vector<std::vector<std::string>> started;
    // The launcher is replaced so that the links are recorded and nothing is opened on the
    // desktop.
    const DesktopLauncher old = setDesktopLauncher(
        [&](const std::vector<std::string>& arguments)
        {
            started.push_back(arguments);
            return 0;
        });
    EXPECT_TRUE(openLink("https://example.com/manual"));
    EXPECT_TRUE(openLink("mailto:help@example.com"));
    // Refused are an empty text, local files, something that would read as an option, an address
    // without a host and an unlisted scheme.
    for (const char* refused : {"", "file:///usr/bin/xterm", "/usr/bin/xterm", "--help", "https://", "apt:x"})
        EXPECT_FALSE(openLink(refused)) << refused;
    setDesktopLauncher(old);
    // Just the two accepted links reached the launcher, so the refused ones were stopped before
    // it.
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0].back(), "https://example.com/manual");
}

TEST_F(ClipboardTest, TemporaryFilesGoWhenTheProcessEnds)
{
    // The block below runs in a child process whose variables are lost to this one, so it hands
    // the folder name over in a file.
    const fs::path record = file("folder");
    // std::exit does not destroy local objects, so the board's destructor does not run here. The
    // folder has to be removed by something that runs at process exit.
    EXPECT_EXIT(
        {
            Clipboard board(false);
            board.addDataAsTempFile(0, "left.aupreset", "x", 1);
            std::ofstream(record) << fs::path(board.getTempFiles().at(0)).parent_path().string();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    std::string folder;
    std::getline(std::ifstream(record), folder);
    // An empty path does not exist either, so without this check a child that recorded nothing
    // would pass the test below.
    ASSERT_FALSE(folder.empty());
    EXPECT_FALSE(fs::exists(folder));
}
