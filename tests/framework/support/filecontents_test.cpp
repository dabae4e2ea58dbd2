#include "filecontents.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <sys/stat.h>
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
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/morva-filecontents-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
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
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<uint8_t>(i * 7 + i / 251);
    // In order, each shorter than the one before, so leftovers of the old file would show.
    const Bytes cases[] = {large, bytes(std::string("pre\0set\xff", 8)), bytes("x"), {}};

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
        EXPECT_EQ(data, bytes("untouched"));
    }
    EXPECT_EQ(entries(), (std::set<std::string>{"fifo", "folder"}));
}

TEST_F(FileContentsTest, ReadRefusesAFileAboveTheLimit)
{
    put("preset", "0123456789");
    Bytes data = bytes("untouched");
    EXPECT_FALSE(readFileContents(path("preset"), data, 9));
    EXPECT_EQ(data, bytes("untouched"));
    EXPECT_TRUE(readFileContents(path("preset"), data, 10));
    EXPECT_EQ(data, bytes("0123456789"));
}

TEST_F(FileContentsTest, ReadGoesPastAZeroReportedSize)
{
    Bytes data;
    ASSERT_TRUE(readFileContents("/proc/self/status", data));
    EXPECT_EQ(std::string(data.begin(), data.begin() + 5), "Name:");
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
    if (geteuid() == 0)
        GTEST_SKIP() << "root ignores folder permissions";
    put("preset", "old");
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
    const Case cases[] = {{022, 0644}, {077, 0600}, {0, 0666}};
    const Bytes data = bytes("x");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.umask);
        const mode_t old = ::umask(c.umask);
        const bool written = writeFileAtomically(path("preset"), data.data(), data.size());
        ::umask(old);
        ASSERT_TRUE(written);
        struct stat info = {};
        ASSERT_EQ(stat(path("preset").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.mode);
    }
}
