/*
 * Tests a scanner that lists library folders on its own thread into a tree of folder, preset and
 * bank nodes. Each test writes files under the fixture's root, adds folders, runs the scan and
 * then checks the tree, what its entries decode to, or how many broadcasts a listener heard.
 * Broadcasts arrive while the scan is still going, so a callback that looks at the tree takes the
 * tree mutex first. A rescan swaps in new nodes, so a pointer kept across one needs a registered
 * mirror.
 */
#include "aupresetcodec.h"
#include "banknode.h"
#include "cfoldernode.h"
#include "folderscanthread.h"
#include "fxbcodec.h"
#include "libraryfixture.h"
#include "presetnode.h"

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace
{
// Folder announcements and the thread's end carry the same message, so the count covers both.
struct CountingListener : Listener
{
    void listen(Broadcaster*, const char* message, int32_t, int32_t, float, void*) override
    {
        if (message == CThread::kExecutionFinished)
        {
            // Kept in a local so that the callback gets the number of this very broadcast,
            // starting at 1.
            const int count = ++broadcasts;
            if (onBroadcast)
                onBroadcast(count);
        }
    }
    // Atomic because the scan thread raises it while the test thread may read it.
    std::atomic<int> broadcasts{0};
    // Called on the scan thread without a lock, so it has to be set before the scan starts. Left
    // empty, broadcasts are only counted.
    std::function<void(int)> onBroadcast;
};

// The names of a node's children, in order.
std::vector<std::string> childNames(CNode* node)
{
    // Needs a node without empty places in its list, since getChild answers null for those.
    std::vector<std::string> names;
    for (int64_t i = 0; i < node->getChildCount(); ++i)
        names.push_back(node->getChild(i)->getName());
    return names;
}
} // namespace

// Leaves the scanner ready but without folders, so each test picks what is scanned. Test bodies
// wait in finish() before the locals captured by onBroadcast go out of scope.
class FolderScan : public LibraryFixture
{
protected:
    void SetUp() override
    {
        // Must come first: the paths below need the root, and bankImage saves from the plug-in
        // created there.
        LibraryFixture::SetUp();
        library = root / "library";
        // library/Empty, library/Pads/{Soft.fxp, .hidden.fxp, Bank.fxb, Theirs.fxb}, library/Junk.txt
        std::filesystem::create_directories(library / "Empty");
        writeBytes(library / "Pads/Soft.fxp", presetImage(5.0f));
        writeBytes(library / "Pads/.hidden.fxp", presetImage(5.0f));
        writeBytes(library / "Pads/Bank.fxb", bankImage(7.0f));
        // Same contents as Bank.fxb apart from the identifier, so only that can keep it out of the
        // tree.
        writeBytes(library / "Pads/Theirs.fxb", bankImage(7.0f, 0x4F746872));
        writeBytes(library / "Junk.txt", {1, 2, 3});
        addCodecs(scanner);
        scanner.addListener(&listener);
    }
    void TearDown() override
    {
        // The listener is declared after the scanner and so destroyed before it; it has to be
        // taken off while both exist.
        scanner.removeListener(&listener);
        LibraryFixture::TearDown();
    }

    // Takes the thread as an argument so that a test with a scanner of its own can use it too.
    static void addCodecs(FolderScanThread& thread)
    {
        // Codecs and flags are paired by position: a further codec needs its flag and a higher
        // loop bound.
        CodecBase* codecs[] = {new FXPCodec(kPlugInUniqueID), new AUPresetCodec(),
                               new FXBCodec(kPlugInUniqueID)};
        const bool makeDefault[] = {false, true, true};
        for (int i = 0; i < 3; ++i)
        {
            thread.addCodec(codecs[i], makeDefault[i]);
            // Drops the creator's reference; the codec lives on through the one the thread holds.
            codecs[i]->forget();
        }
    }

    // Answers false when the folder already has a node in the tree.
    bool addFolder(const std::filesystem::path& path, const std::string& name = "")
    {
        const FileRef ref = refOf(path);
        return scanner.addScanFolder(&ref, name, false, false);
    }

    // waitForTermination also asks for a stop, so the scan is first let finish.
    static void finish(FolderScanThread& thread)
    {
        // A scan queued during another has to count as running too, or the wait would end between
        // the two passes and the stop below would cut off the second.
        while (thread.isRunning())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        thread.waitForTermination();
    }
    void scanAndWait()
    {
        // A failed assertion leaves only this helper; the calling test goes on with its next line.
        ASSERT_TRUE(scanner.run());
        finish(scanner);
    }

    LibraryTarget* target() { return plugIn.get(); }

    std::filesystem::path library;
    FolderScanThread scanner;
    CountingListener listener;
};

// The first scan checks what gets a node, the second that the setting for empty folders applies to
// a rescan, which replaces the earlier listing.
TEST_F(FolderScan, ListsRecognisedFilesAndKeepsEmptyFoldersOnlyWhenAsked)
{
    ASSERT_TRUE(addFolder(library, "User Library"));
    EXPECT_FALSE(addFolder(library, "Again")) << "one node per library folder";
    ASSERT_EQ(scanner.getChildCount(), 1);

    scanAndWait();
    CNode* top = scanner.getChild(0);
    EXPECT_EQ(top->getName(), "User Library");
    EXPECT_EQ(childNames(top), (std::vector<std::string>{"Empty", "Pads"}));
    CNode* pads = top->findChildWithName("Pads");
    // Bank.fxb comes first although Soft.fxp was written before it, so the order is not that of
    // creation.
    EXPECT_EQ(childNames(pads), (std::vector<std::string>{"Bank.fxb", "Soft.fxp"}))
        << "hidden files, files of no codec and another plug-in's bank get no leaf";
    // The file's kind decides the class of its leaf, which the name alone would not show.
    EXPECT_NE(dynamic_cast<BankNode*>(pads->findChildWithName("Bank.fxb")), nullptr);
    EXPECT_NE(dynamic_cast<PresetNode*>(pads->findChildWithName("Soft.fxp")), nullptr);
    EXPECT_TRUE(scanner.isScanned());
    EXPECT_FALSE(scanner.hasUnscannedDescendants());
    // Empty, Pads, the library folder, and the thread's end.
    EXPECT_EQ(listener.broadcasts, 4);

    scanner.setIncludeAllFolders(false);
    scanAndWait();
    EXPECT_EQ(childNames(scanner.getChild(0)), (std::vector<std::string>{"Pads"}));
}

// The first call comes for Inner, when Outer still has no children; the second for Outer, now
// listed; the third for the thread's end.
TEST_F(FolderScan, NestedFoldersBroadcastInnerFirstAndOnceMoreAtTheEnd)
{
    writeBytes(library / "Outer/Inner/Deep.fxp", presetImage(1.0f));
    ASSERT_TRUE(addFolder(library / "Outer"));
    std::vector<bool> innerListedAt;
    listener.onBroadcast = [&](int)
    {
        // Broadcasts come without the tree lock, so a listener may look.
        std::lock_guard lock(scanner.getTreeMutex());
        // Only the scan thread adds to this vector, and the test reads it after the scan has
        // finished.
        innerListedAt.push_back(scanner.getChild(0)->getChildCount() > 0);
    };
    scanAndWait();
    EXPECT_EQ(listener.broadcasts, 3);
    EXPECT_EQ(innerListedAt, (std::vector<bool>{false, true, true}))
        << "the inner folder is announced while built aside, its library folder once swapped in";
    EXPECT_NE(scanner.findDescendantByName((library / "Outer/Inner/Deep.fxp").string()), nullptr);
}

TEST_F(FolderScan, FindsEntriesByTheirFullPath)
{
    // Added first, so the searches below have to get past a library folder that does not hold the
    // path.
    ASSERT_TRUE(addFolder(library / "Empty"));
    ASSERT_TRUE(addFolder(library, "User Library"));
    scanAndWait();
    CNode* soft = scanner.findDescendantByName((library / "Pads/Soft.fxp").string());
    ASSERT_NE(soft, nullptr);
    EXPECT_EQ(soft->getName(), "Soft.fxp");
    EXPECT_EQ(soft->getFullName(), (library / "Pads/Soft.fxp").string());
    EXPECT_EQ(scanner.findDescendantByName((library / "Pads").string()), soft->getParent());
    EXPECT_EQ(scanner.findDescendantByName((library / "Pads/Missing.fxp").string()), nullptr);
    EXPECT_EQ(scanner.findDescendantByName((root / "elsewhere/Pads/Soft.fxp").string()), nullptr);
    // A path relative to the library folder finds nothing; the search wants the whole path.
    EXPECT_EQ(scanner.findDescendantByName("Pads/Soft.fxp"), nullptr);
}

// Row 9 tells the sources apart: the preset file holds 5, and the bank file holds 7 in program 3.
TEST_F(FolderScan, OpensAPresetIntoTheCurrentProgramAndABankIntoThePlugIn)
{
    ASSERT_TRUE(addFolder(library));
    scanAndWait();
    CNode* soft = scanner.findDescendantByName((library / "Pads/Soft.fxp").string());
    CNode* bank = scanner.findDescendantByName((library / "Pads/Bank.fxb").string());
    ASSERT_NE(soft, nullptr);
    ASSERT_NE(bank, nullptr);

    EXPECT_TRUE(scanner.decode(target(), soft));
    EXPECT_EQ(plugIn->getCurrentProgram()->getValueReal(9), 5.0f);
    // bankImage set this row back to 0 after saving, so the 7 expected below can only come from
    // the file.
    EXPECT_EQ(plugIn->getProgramWithNumber(3)->getValueReal(9), 0.0f);
    EXPECT_TRUE(scanner.decode(target(), bank));
    EXPECT_EQ(plugIn->getProgramWithNumber(3)->getValueReal(9), 7.0f);
    EXPECT_FALSE(scanner.decode(target(), nullptr));
    EXPECT_FALSE(scanner.decode(target(), scanner.getChild(0))) << "a folder opens nothing";

    // The path forms go through the codecs without a tree.
    const FileRef softRef = refOf(library / "Pads/Soft.fxp");
    // A program outside the plug-in, so the earlier decodes cannot have set its row 9.
    std::unique_ptr<ParameterHandler> program(createProgram());
    EXPECT_NE(scanner.decode(program.get(), &softRef, "Soft.fxp"), 0);
    EXPECT_EQ(program->getValueReal(9), 5.0f);
}

// The first folder is stopped after its child Empty was announced but before its own listing was
// swapped in, so it shows no children at all rather than a partial list. The second folder is
// never reached.
TEST_F(FolderScan, AStopLeavesTheFolderUnscannedAndTheRootUnmarked)
{
    ASSERT_TRUE(addFolder(library));
    ASSERT_TRUE(addFolder(library / "Pads"));
    // Stopped from the first folder's announcement ("Empty"), deterministically.
    listener.onBroadcast = [&](int count)
    {
        // This runs on the scan's own thread, which could not wait for its own end; it can only
        // ask for the stop.
        if (count == 1)
            scanner.stop();
    };
    scanAndWait();
    std::lock_guard lock(scanner.getTreeMutex());
    EXPECT_FALSE(scanner.getChild(0)->isScanned());
    EXPECT_EQ(scanner.getChild(0)->getChildCount(), 0);
    EXPECT_FALSE(scanner.getChild(1)->isScanned());
    EXPECT_FALSE(scanner.isScanned());
    EXPECT_EQ(listener.broadcasts, 2) << "the stopped listing is not announced; the thread's end is";
}

TEST_F(FolderScan, AScanRequestedDuringAScanFollowsIt)
{
    ASSERT_TRUE(addFolder(library / "Pads"));
    listener.onBroadcast = [&](int count)
    {
        // Without this condition each pass would ask for another and the scan would never end.
        if (count == 1)
        {
            EXPECT_TRUE(scanner.run()) << "queued, not refused";
        }
    };
    scanAndWait();
    // Two passes over one folder, then the thread's end once.
    EXPECT_EQ(listener.broadcasts, 3);
    EXPECT_EQ(childNames(scanner.getChild(0)), (std::vector<std::string>{"Bank.fxb", "Soft.fxp"}));
}

TEST_F(FolderScan, AStartFolderLimitsTheScanAndARemovedOneIsNotScanned)
{
    ASSERT_TRUE(addFolder(library / "Pads"));
    ASSERT_TRUE(addFolder(library / "Empty"));
    scanAndWait();
    writeBytes(library / "Pads/New.fxp", presetImage(2.0f));
    writeBytes(library / "Empty/New.fxp", presetImage(2.0f));
    // Reset while no scan runs, so the count below covers the limited scan only: Pads and the
    // thread's end.
    listener.broadcasts = 0;
    scanner.setStartFolder(dynamic_cast<CFolderNode*>(scanner.getChild(0)));
    scanAndWait();
    EXPECT_EQ(scanner.getChild(0)->getChildCount(), 3);
    // New.fxp is on disk here as well, but this folder lies outside the start folder and keeps its
    // old, empty listing.
    EXPECT_EQ(scanner.getChild(1)->getChildCount(), 0);
    EXPECT_EQ(listener.broadcasts, 2);

    CFolderNode* pads = dynamic_cast<CFolderNode*>(scanner.getChild(0));
    // Makes the folder about to be removed the start folder too; the scan after the removal must
    // not go by it.
    scanner.setStartFolder(pads);
    pads->setCanBeRemoved(false);
    EXPECT_FALSE(scanner.removeScanFolder(pads));
    pads->setCanBeRemoved(true);
    // Lives on the stack, so a removal that accepted and freed it would corrupt memory.
    CFolderNode stranger;
    EXPECT_FALSE(scanner.removeScanFolder(&stranger)) << "not a library folder";
    EXPECT_FALSE(scanner.removeScanFolder(nullptr));
    EXPECT_TRUE(scanner.removeScanFolder(pads)); // freed at once: no scan or mirror holds it
    // From here on pads points to a freed node, and the former second folder has moved up to index
    // 0.
    ASSERT_EQ(scanner.getChildCount(), 1);
    scanAndWait();
    EXPECT_EQ(scanner.getChild(0)->getChildCount(), 1)
        << "every library folder, the removed one not among them";
}

TEST_F(FolderScan, FifosAndUnreadableFilesDoNotHoldTheScan)
{
    // Opening a FIFO to read normally blocks until someone writes to it. Nobody does here, so a
    // scanner that opened it would hang and finish() would never return.
    ASSERT_EQ(mkfifo((library / "Pads/Pipe.fxp").c_str(), 0600), 0);
    writeBytes(library / "Pads/Locked.fxp", presetImage(1.0f));
    // Whether this file gets a leaf is left unchecked: a process running as root can read it in
    // spite of its permissions.
    std::filesystem::permissions(library / "Pads/Locked.fxp", std::filesystem::perms::none);
    ASSERT_TRUE(addFolder(library / "Pads"));
    scanAndWait();
    const auto names = childNames(scanner.getChild(0));
    EXPECT_EQ(std::count(names.begin(), names.end(), "Pipe.fxp"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Soft.fxp"), 1);
}

TEST_F(FolderScan, ARegisteredMirrorKeepsReplacedNodesUntilItHasRebuilt)
{
    ASSERT_TRUE(addFolder(library / "Pads"));
    scanAndWait();
    // Registered before the pointer is taken, because only nodes replaced from now on are kept for
    // this mirror.
    const int32_t mirror = scanner.addTreeMirror();
    CNode* held = scanner.getChild(0)->getChild(0);
    const std::string name = held->getName();
    scanAndWait();
    // The old node is still allocated, so a new one cannot have landed at its address and made the
    // two look equal.
    EXPECT_NE(scanner.getChild(0)->getChild(0), held) << "a rescan swaps in new nodes";
    // Still alive for the mirror (ASan would catch a freed node here).
    EXPECT_EQ(held->getName(), name);
    // decode is evaluated first, so the replaced node is really used whatever its name is.
    EXPECT_TRUE(scanner.decode(target(), held) || name == "Bank.fxb");
    {
        // The report goes in under the tree lock, so it cannot cross a swap. After it, held must
        // not be touched.
        std::lock_guard lock(scanner.getTreeMutex());
        scanner.treeMirrorRebuilt(mirror);
    }
    scanner.removeTreeMirror(mirror);
}

TEST_F(FolderScan, DestroyingTheThreadMidScanStopsAndFreesEverything)
{
    for (int folder = 0; folder < 20; ++folder)
        for (int file = 0; file < 20; ++file)
            writeBytes(library / ("Many/" + std::to_string(folder) + "/" + std::to_string(file) + ".fxp"),
                       presetImage(1.0f));
    // Owned by the test rather than the fixture, so that it can be destroyed in the middle of a
    // scan.
    auto thread = std::make_unique<FolderScanThread>();
    addCodecs(*thread);
    const FileRef ref = refOf(library / "Many");
    ASSERT_TRUE(thread->addScanFolder(&ref, "", false, false));
    CountingListener started;
    std::atomic<bool> going{false};
    started.onBroadcast = [&](int) { going = true; };
    thread->addListener(&started);
    ASSERT_TRUE(thread->run());
    // Waits for the first announcement, which proves that the scan is under way.
    while (!going)
        std::this_thread::yield();
    // The listener and the flag its callback sets are still alive here, as the scan may broadcast
    // until the destructor has stopped it.
    thread.reset();
    // A full scan would give 22: twenty subfolders, Many itself and the thread's end.
    EXPECT_LT(started.broadcasts.load(), 22);
}

// Under TSan: scans repeat while another thread walks the tree and opens its entries.
TEST_F(FolderScan, ScanningWhileAnotherThreadWalksAndDecodes)
{
    for (int folder = 0; folder < 4; ++folder)
        for (int file = 0; file < 8; ++file)
            writeBytes(library / ("Stress/" + std::to_string(folder) + "/" + std::to_string(file) + ".fxp"),
                       presetImage(static_cast<float>(file)));
    ASSERT_TRUE(addFolder(library / "Stress"));
    ASSERT_TRUE(addFolder(library / "Pads"));
    std::atomic<bool> done{false};
    std::atomic<int> decoded{0};
    std::thread walker(
        [&]
        {
            const int32_t mirror = scanner.addTreeMirror();
            std::unique_ptr<ParameterHandler> program(createProgram());
            std::vector<BaseNode*> entries;
            while (!done)
            {
                {
                    std::lock_guard lock(scanner.getTreeMutex());
                    entries.clear();
                    for (int64_t n = 0;; ++n)
                    {
                        // The leaf count may change from one walk to the next, so the walk runs
                        // until an index answers null.
                        CNode* leaf = scanner.getLeafInTree(n);
                        if (!leaf)
                            break;
                        // A leaf is a node without children and need not be a file entry, hence
                        // the cast.
                        if (auto* entry = dynamic_cast<BaseNode*>(leaf))
                            entries.push_back(entry);
                        (void)leaf->getFullName();
                    }
                    // Reported once entries holds only current pointers, and under the same lock,
                    // so no swap can fall between the walk and the report.
                    scanner.treeMirrorRebuilt(mirror);
                }
                // The mirror's pointers stay good outside the lock until the next rebuild.
                for (BaseNode* entry : entries)
                {
                    // Decoding happens outside the lock, so a scan can swap folders in meanwhile.
                    if (entry->decode(program.get()) != 0)
                        ++decoded;
                }
                const FileRef ref = refOf(library / "Pads/Soft.fxp");
                if (scanner.decode(program.get(), &ref, "Soft.fxp") != 0)
                    ++decoded;
            }
            scanner.removeTreeMirror(mirror);
        });
    for (int round = 0; round < 20; ++round)
    {
        scanner.run();
        // The short pause spreads the requests out; one that meets a running scan is queued.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    finish(scanner);
    scanAndWait();
    // Set only after the last scan, so the walker is active through the final swap. It is joined
    // before the locals it captures go away.
    done = true;
    walker.join();
    EXPECT_GT(decoded.load(), 0);
    // 32 files under Stress, plus Bank.fxb and Soft.fxp in Pads.
    EXPECT_EQ(scanner.getLeafCount(), 4 * 8 + 2);
}
