/*
 * Tests readFileContents(), writeFileAtomically() and AtomicFile on real files, with a fresh
 * temporary folder for each test. Tests that save read the data back or compare the folder's
 * entries, so a leftover temporary file shows up as an extra name. Refused reads are checked to
 * leave the output as it was, and failed saves to leave the old content in place.
 */
#include "atomicfile.h"
#include "filecontents.h"
#include "permissionchecks.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
using Bytes = std::vector<uint8_t>;

Bytes bytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

class FileContentsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* tmp = std::getenv("TMPDIR");
        // An empty TMPDIR counts as unset. mkdtemp() replaces the X characters in place, so
        // pattern holds the real name afterwards.
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/morva-filecontents-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        // Set only after mkdtemp() succeeded, so TearDown() can take an empty folder as nothing to
        // remove.
        folder = pattern;
    }
    void TearDown() override
    {
        if (folder.empty())
            return;
        // A test may have made the folder read-only.
        std::error_code ignored;
        fs::permissions(folder, fs::perms::owner_all, ignored);
        fs::remove_all(folder, ignored);
    }

    std::string path(const std::string& name) const { return (folder / name).string(); }

    void put(const std::string& name, const std::string& text) const
    {
        std::ofstream(path(name), std::ios::binary) << text;
    }

    // Names at the top level only, hidden ones included, in a set because directory order is
    // unspecified.
    std::set<std::string> entries() const
    {
        std::set<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        return names;
    }

    fs::path folder;
};
} // namespace

TEST_F(FileContentsTest, WritesReplaceTheFileAndReadBackThroughALink)
{
    Bytes large(3 * 1024 * 1024 + 17);
    // The second term keeps the pattern from repeating every 256 bytes: byte 0 is 0, while byte
    // 256 is 1792 + 1, which is 1 as a byte.
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<uint8_t>(i * 7 + i / 251);
    // In order, each shorter than the one before, so leftovers of the old file would show.
    const Bytes cases[] = {large, bytes(std::string("pre\0set\xff", 8)), bytes("x"), {}};

    // The link is made before its target exists; the first save creates preset.
    fs::create_symlink("preset", folder / "link");
    for (const Bytes& written : cases)
    {
        SCOPED_TRACE(written.size());
        ASSERT_TRUE(writeFileAtomically(path("preset"), written.data(), written.size()));
        Bytes read = bytes("stale");
        ASSERT_TRUE(readFileContents(path("link"), read));
        EXPECT_EQ(read, written);
        EXPECT_EQ(entries(), (std::set<std::string>{"link", "preset"}));
    }
}

TEST_F(FileContentsTest, ReadRefusesWhatIsNotARegularFile)
{
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
    fs::create_directory(folder / "folder");
    // Without its O_NONBLOCK open, the FIFO (no writer) would hang here.
    const std::string paths[] = {path("missing"), path("folder"), path("fifo"), "/dev/null", ""};
    for (const std::string& p : paths)
    {
        SCOPED_TRACE(p);
        Bytes data = bytes("untouched");
        EXPECT_FALSE(readFileContents(p, data));
        // A refused read must not clear or partly fill the output.
        EXPECT_EQ(data, bytes("untouched"));
    }
    EXPECT_EQ(entries(), (std::set<std::string>{"fifo", "folder"}));
}

TEST_F(FileContentsTest, ReadRefusesAFileAboveTheLimit)
{
    put("preset", "0123456789");
    Bytes data = bytes("untouched");
    // The limit is inclusive: ten bytes are refused at 9 and accepted at 10.
    EXPECT_FALSE(readFileContents(path("preset"), data, 9));
    EXPECT_EQ(data, bytes("untouched"));
    EXPECT_TRUE(readFileContents(path("preset"), data, 10));
    EXPECT_EQ(data, bytes("0123456789"));
}

TEST_F(FileContentsTest, ReadGoesPastAZeroReportedSize)
{
    Bytes data;
    // Files in /proc report a size of 0, so the reader has to go on to the end of the data, not
    // trust the size.
    ASSERT_TRUE(readFileContents("/proc/self/status", data));
    EXPECT_EQ(std::string(data.begin(), data.begin() + 5), "Name:");
    // The limit has to count the bytes really read, as the reported 0 would pass it.
    EXPECT_FALSE(readFileContents("/proc/self/status", data, 16));
}

TEST_F(FileContentsTest, FailedWriteLeavesNoTrace)
{
    fs::create_directory(folder / "folder");
    put("folder/inside", "kept");
    const Bytes data = bytes("new");
    // A folder as the target fails only at the rename, after the temporary file exists.
    const std::string paths[] = {path("missing/preset"), path("folder"), ""};
    for (const std::string& p : paths)
    {
        SCOPED_TRACE(p);
        EXPECT_FALSE(writeFileAtomically(p, data.data(), data.size()));
        EXPECT_EQ(entries(), (std::set<std::string>{"folder"}));
    }
    Bytes inside;
    ASSERT_TRUE(readFileContents(path("folder/inside"), inside));
    EXPECT_EQ(inside, bytes("kept"));
}

TEST_F(FileContentsTest, WriteIntoAReadOnlyFolderKeepsTheOldFile)
{
    // Root is not bound by permission bits, and the save would then succeed, so the test runs only
    // where the bits bind.
    PermissionChecksBind checks;
    MORVA_SKIP_UNLESS_PERMISSIONS_BIND(checks);
    put("preset", "old");
    // Read and execute still allow listing the folder and opening its files, but not creating,
    // renaming or removing entries.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    const Bytes data = bytes("new");
    EXPECT_FALSE(writeFileAtomically(path("preset"), data.data(), data.size()));
    Bytes read;
    ASSERT_TRUE(readFileContents(path("preset"), read));
    EXPECT_EQ(read, bytes("old"));
    EXPECT_EQ(entries(), (std::set<std::string>{"preset"}));
}

TEST_F(FileContentsTest, NewFileModeFollowsTheUmask)
{
    struct Case
    {
        mode_t umask;
        mode_t mode;
    };
    // A new file gets 0666 less the umask bits: with 022 that is 0644.
    const Case cases[] = {{022, 0644}, {077, 0600}, {0, 0666}};
    const Bytes data = bytes("x");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.umask);
        // A new file each time: one that is there keeps its mode.
        fs::remove(path("preset"));
        // The umask belongs to the whole process, so it is put back before the assertions, which
        // may leave the test early.
        const mode_t old = ::umask(c.umask);
        const bool written = writeFileAtomically(path("preset"), data.data(), data.size());
        ::umask(old);
        ASSERT_TRUE(written);
        struct stat info = {};
        ASSERT_EQ(stat(path("preset").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.mode);
    }
}

// Saving replaces what a file holds, never what it is: the link stays a link (relative,
// chained or dangling, its target written), the file keeps its mode.
TEST_F(FileContentsTest, SavingKeepsLinksAndModes)
{
    fs::create_directories(folder / "banks" / "old");
    put("banks/old/bank.fxb", "old");
    ASSERT_EQ(chmod(path("banks/old/bank.fxb").c_str(), 0600), 0);
    // A relative target is resolved from the link's own folder: bank.fxb leads to
    // banks/current.fxb, and that to banks/old/bank.fxb.
    fs::create_symlink("old/bank.fxb", folder / "banks" / "current.fxb");
    fs::create_symlink("banks/current.fxb", folder / "bank.fxb");
    fs::create_symlink(path("banks/new.fxb"), folder / "dangling.fxb");
    put("own.fxp", "old");
    ASSERT_EQ(chmod(path("own.fxp").c_str(), 0640), 0);

    struct Case
    {
        const char* written;
        const char* stored;
        mode_t mode;
    } cases[] = {
        {"bank.fxb", "banks/old/bank.fxb", 0600},
        {"dangling.fxb", "banks/new.fxb", 0666 & ~0022},
        {"own.fxp", "own.fxp", 0640},
    };
    // A file created under this umask gets 0644, so the kept modes 0600 and 0640 can be told from
    // a fresh file's.
    const mode_t old = ::umask(022);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.written);
        const Bytes data = bytes(std::string("new ") + c.written);
        ASSERT_TRUE(writeFileAtomically(path(c.written), data.data(), data.size()));
        Bytes read;
        ASSERT_TRUE(readFileContents(path(c.stored), read));
        EXPECT_EQ(read, data);
        struct stat info = {};
        // lstat() does not follow links, so a link sitting at the stored path would fail the check
        // below.
        ASSERT_EQ(lstat(path(c.stored).c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_mode & 07777, c.mode);
    }
    ::umask(old);
    for (const char* link : {"bank.fxb", "banks/current.fxb", "dangling.fxb"})
        EXPECT_TRUE(fs::is_symlink(folder / link)) << link;
    EXPECT_EQ(entries(), (std::set<std::string>{"bank.fxb", "banks", "dangling.fxb", "own.fxp"}));
}

// A FIFO, a folder, or a link to either, is refused before anything is written.
TEST_F(FileContentsTest, WhatIsNotARegularFileIsNotReplaced)
{
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
    fs::create_directory(folder / "folder");
    fs::create_symlink("fifo", folder / "to-fifo");
    fs::create_symlink("folder", folder / "to-folder");
    const Bytes data = bytes("new");
    for (const char* name : {"fifo", "folder", "to-fifo", "to-folder"})
    {
        SCOPED_TRACE(name);
        EXPECT_FALSE(writeFileAtomically(path(name), data.data(), data.size()));
    }
    EXPECT_TRUE(fs::is_fifo(folder / "fifo"));
    EXPECT_TRUE(fs::is_empty(folder / "folder"));
    EXPECT_EQ(entries(), (std::set<std::string>{"fifo", "folder", "to-fifo", "to-folder"}));
}

// A save killed midway leaves its temporary file; the next save of the file removes it,
// while one that another save still writes is left to that save.
TEST_F(FileContentsTest, TheNextSaveRemovesWhatAKilledSaveLeft)
{
    put("preset", "old");
    const Bytes large(1 << 16, 7);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // Past 4 KiB the kernel kills the writer (SIGXFSZ), as a kill mid-save would.
        const struct rlimit limit = {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        writeFileAtomically(path("preset"), large.data(), large.size());
        // _exit() skips the exit handlers and buffered output copied from the parent test process.
        // Reaching it means the save was not killed, and the WIFSIGNALED check below then fails.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ);
    ASSERT_EQ(entries().size(), 2u) << "the killed save left its temporary file";
    Bytes read;
    // The kill came before the rename, so the old content is still complete.
    ASSERT_TRUE(readFileContents(path("preset"), read));
    EXPECT_EQ(read, bytes("old"));

    AtomicFile other;
    // Creates a second temporary file and keeps it open, as a save still in progress would.
    ASSERT_TRUE(other.open(path("preset")));
    const Bytes data = bytes("new");
    ASSERT_TRUE(writeFileAtomically(path("preset"), data.data(), data.size()));
    EXPECT_EQ(entries().size(), 2u) << "the file and the other save's temporary file";
    ASSERT_EQ(write(other.descriptor(), "other", 5), 5);
    // The last commit wins: the content goes from new to other, and the temporary file is used up
    // by the rename.
    EXPECT_TRUE(other.commit());
    ASSERT_TRUE(readFileContents(path("preset"), read));
    EXPECT_EQ(read, bytes("other"));
    EXPECT_EQ(entries(), (std::set<std::string>{"preset"}));
}
