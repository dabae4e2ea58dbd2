/*
 * Runs the create, find, rename, copy, move and delete calls against real files in the fixture's
 * folder. The calls answer 0 or an error, either an errno value or a kFileResult constant, and
 * several hand a path back through an output argument. Many refusals are checked twice, by the
 * answer and by what is on disk afterwards. Steps inside a test reuse the files of earlier steps,
 * so their order matters.
 */
#include "filetree.h"
#include "permissionchecks.h"

#include "cfileerror.h"
#include "filefixture.h"

#include <cerrno>

#include <sys/stat.h>

namespace
{
class FileTree : public FileFixture
{
protected:
    FileRef ref(const std::string& relative) const { return FileRef{path(relative)}; }

    // Gives 0 for a path that cannot be examined, which the move test takes to mean there is no
    // second file system.
    static dev_t deviceOf(const std::string& path)
    {
        struct stat info = {};
        return stat(path.c_str(), &info) == 0 ? info.st_dev : 0;
    }
};

TEST_F(FileTree, FindOrCreateFileInTreeWalksFromBaseOrRoot)
{
    makeFolder("B");
    const FileRef base = ref("B");
    FileRef out;
    ASSERT_EQ(FindOrCreateFileInTree(&base, "a/b/c.fxp", 0, 0, kMacFindOrCreateFile, out), 0);
    EXPECT_EQ(out.path, path("B/a/b/c.fxp"));
    EXPECT_EQ(contents("B/a/b/c.fxp"), "");

    // An absolute path ignores the base.
    ASSERT_EQ(FindOrCreateFileInTree(&base, path("x/y.fxp"), 0, 0, kMacFindOrCreateFile, out), 0);
    EXPECT_EQ(out.path, path("x/y.fxp"));
    // Joining the absolute path onto the base would have made this folder tree under B.
    EXPECT_FALSE(present("B" + path("x")));

    // An existing folder is found, not made again; a path without components leaves out.
    ASSERT_EQ(FindOrCreateFileInTree(&base, "a/b", 0, 0, kMacFindOrCreateFolder, out), 0);
    EXPECT_EQ(out.path, path("B/a/b"));
    EXPECT_EQ(FindOrCreateFileInTree(&base, "//", 0, 0, kMacFindOrCreateFolder, out), 0);
    EXPECT_EQ(out.path, path("B/a/b"));

    // Quotes and backslashes are name characters, not quoting.
    ASSERT_EQ(FindOrCreateFileInTree(&base, "Pad \"Soft\"\\1.fxp", 0, 0, kMacFindOrCreateFile, out), 0);
    EXPECT_TRUE(present("B/Pad \"Soft\"\\1.fxp"));
}

TEST_F(FileTree, FindOnlyCreatesNothingAndNamesStayInTheirFolder)
{
    makeFolder("B/a");
    const FileRef base = ref("B");
    // A marker that survives only if no refused call writes to out.
    FileRef out{"untouched"};
    const struct
    {
        const char* path;
        int result;
    } cases[] = {
        {"a/missing.fxp", ENOENT},
        {"missing/c.fxp", ENOENT},
        {"../escape.fxp", kFileResultBadName},
        {"a/../../escape.fxp", kFileResultBadName},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindOrCreateFileInTree(&base, c.path, 0, 0, kMacFindOnly, out), c.result) << c.path;
    // A ".." component is refused and not resolved, so even the creating mode makes nothing
    // outside B.
    EXPECT_EQ(FindOrCreateFileInTree(&base, "../escape.fxp", 0, 0, kMacFindOrCreateFile, out), kFileResultBadName);
    EXPECT_EQ(out.path, "untouched");
    EXPECT_FALSE(present("B/missing"));
    EXPECT_FALSE(present("escape.fxp"));

    // These two take a single name, so a slash is refused as well as the parent folder.
    EXPECT_EQ(CreateFile(base, "..", 0, 0, &out), kFileResultBadName);
    EXPECT_EQ(CreateFolder(base, "x/y", &out), kFileResultBadName);
}

TEST_F(FileTree, RenameNeverReplaces)
{
    put("Pad.fxp", "pad");
    put("Lead.fxp", "lead");
    makeFolder("Empty");
    makeFolder("Full/inside");
    // A plain POSIX rename would replace the file Lead.fxp without a word, and would let a folder
    // take the place of an empty one. Both must answer EEXIST here.
    EXPECT_EQ(RenameFileOrFolder(path("Pad.fxp"), path("Lead.fxp")), EEXIST);
    EXPECT_EQ(RenameFileOrFolder(path("Full"), path("Empty")), EEXIST);
    EXPECT_EQ(contents("Lead.fxp"), "lead");
    EXPECT_EQ(contents("Pad.fxp"), "pad");
    EXPECT_TRUE(present("Full/inside"));

    EXPECT_EQ(RenameFileOrFolder(path("Pad.fxp"), path("Pad.fxp")), 0);
    // A folder cannot move below itself, which would cut it off from the tree.
    EXPECT_EQ(RenameFileOrFolder(path("Full"), path("Full/inside/Full")), EINVAL);
    EXPECT_EQ(RenameFileOrFolder(path("Pad.fxp"), path("Bass.fxp")), 0);
    EXPECT_EQ(contents("Bass.fxp"), "pad");
}

TEST_F(FileTree, CopyNeverOverwritesAndCopiesLinksAsLinks)
{
    put("outside/keep.txt", "keep");
    put("src/a.fxp", "a");
    put("src/.hidden", "h");
    put("src/sub/b.fxp", "b");
    ASSERT_EQ(symlink(path("outside").c_str(), path("src/link").c_str()), 0);
    makeFolder("dst");

    std::string newPath;
    // An empty new name keeps the source's own name, here src.
    ASSERT_EQ(CopyFileOrFolder(path("src"), path("dst"), "", newPath), 0);
    EXPECT_EQ(newPath, path("dst/src"));
    EXPECT_EQ(contents("dst/src/sub/b.fxp"), "b");
    EXPECT_EQ(contents("dst/src/.hidden"), "h");
    struct stat info = {};
    // lstat is needed to see the link itself; stat would follow it and report the folder outside.
    ASSERT_EQ(lstat(path("dst/src/link").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));

    // Onto an existing name: refused, nothing merged or overwritten.
    put("dst/a.fxp", "old");
    EXPECT_EQ(CopyFileOrFolder(path("src/a.fxp"), path("dst"), "", newPath), EEXIST);
    EXPECT_EQ(contents("dst/a.fxp"), "old");
    EXPECT_EQ(CopyFileOrFolder(path("src"), path("dst"), "", newPath), EEXIST);

    ASSERT_EQ(CopyFileOrFolder(path("src/a.fxp"), path("dst"), "renamed.fxp", newPath), 0);
    EXPECT_EQ(contents("dst/renamed.fxp"), "a");

    // Into itself, or a FIFO inside: refused, and no half copy stays.
    EXPECT_EQ(CopyFileOrFolder(path("src"), path("src/sub"), "", newPath), EINVAL);
    EXPECT_FALSE(present("src/sub/src"));
    // Opening a FIFO to read can block until a writer comes, so the copy has to look at the type
    // first. The FIFO is made last because it spoils src for further copies.
    ASSERT_EQ(mkfifo(path("src/sub/pipe.fxp").c_str(), 0600), 0);
    EXPECT_EQ(CopyFileOrFolder(path("src"), path("dst"), "again", newPath), kFileResultNotRegular);
    EXPECT_FALSE(present("dst/again"));
}

TEST_F(FileTree, MoveNeverReplacesAndCrossesFileSystems)
{
    put("a.fxp", "a");
    put("dst/a.fxp", "old");
    std::string newPath;
    EXPECT_EQ(MoveFileOrFolder(path("a.fxp"), path("dst"), "", newPath), EEXIST);
    EXPECT_EQ(contents("dst/a.fxp"), "old");
    ASSERT_EQ(MoveFileOrFolder(path("a.fxp"), path("dst"), "b.fxp", newPath), 0);
    EXPECT_EQ(newPath, path("dst/b.fxp"));
    EXPECT_FALSE(present("a.fxp"));

    // /dev/shm is a tmpfs of its own on most machines; where it is not, there is no other
    // file system to move to.
    if (deviceOf("/dev/shm") == 0 || deviceOf("/dev/shm") == deviceOf(root))
        GTEST_SKIP() << "no second file system";
    // This folder sits outside root, so TearDown does not remove it and the test has to.
    char pattern[] = "/dev/shm/morva-move-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    put("tree/x/y.fxp", "y");
    // rename answers EXDEV between file systems, so the move has to copy the tree and then delete
    // the source.
    ASSERT_EQ(MoveFileOrFolder(path("tree"), pattern, "", newPath), 0);
    EXPECT_EQ(newPath, std::string(pattern) + "/tree");
    EXPECT_FALSE(present("tree"));
    std::ifstream moved(newPath + "/x/y.fxp");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(moved), {}), "y");
    std::filesystem::remove_all(pattern);
}

TEST_F(FileTree, DeleteTreeRemovesHiddenItemsAndNeverFollowsLinks)
{
    put("outside/keep.txt", "keep");
    put("tree/.hidden", "h");
    put("tree/sub/.DS_Store", "d");
    put("tree/sub/a.fxp", "a");
    ASSERT_EQ(symlink(path("outside").c_str(), path("tree/sub/link").c_str()), 0);
    EXPECT_EQ(DeleteFileOrFolderTree(path("tree")), 0);
    EXPECT_FALSE(present("tree"));
    // The link itself goes, but the folder it names must keep its file.
    EXPECT_EQ(contents("outside/keep.txt"), "keep");
    EXPECT_EQ(DeleteFileOrFolderTree(path("tree")), ENOENT);
}

TEST_F(FileTree, PermissionsAnswerAccessDenied)
{
    // Mode bits do not hold back the superuser, so the expected errors appear only where
    // permission checks take effect.
    PermissionChecksBind checks;
    MORVA_SKIP_UNLESS_PERMISSIONS_BIND(checks);
    put("locked/a.fxp", "a");
    // 0500 still allows listing and entering the folder, but not adding or removing names in it.
    ASSERT_EQ(chmod(path("locked").c_str(), 0500), 0);
    FileRef out;
    EXPECT_EQ(CreateFile(ref("locked"), "b.fxp", 0, 0, &out), EACCES);
    EXPECT_EQ(DeleteFileOrFolderTree(path("locked")), EACCES);
    EXPECT_TRUE(present("locked/a.fxp"));
    // Without write permission TearDown could not delete the tree, and it ignores such errors.
    chmod(path("locked").c_str(), 0700);
}

TEST_F(FileTree, ReferencesAndParents)
{
    put("a/b.fxp", "");
    FileRef out;
    // a/x does not exist, so the path must be normalized as text first; a direct lookup would fail
    // with ENOENT.
    EXPECT_EQ(MakeFileRef(path("a/./x/../b.fxp"), out), 0);
    EXPECT_EQ(out.path, path("a/b.fxp"));
    EXPECT_EQ(MakeFileRef("relative/b.fxp", out), EINVAL);
    EXPECT_EQ(MakeFileRef(path("a/none"), out), ENOENT);
    FileRef parent;
    ASSERT_EQ(GetParent(FileRef{path("a/b.fxp")}, parent), 0);
    EXPECT_EQ(parent.path, path("a"));
    std::string name;
    ASSERT_EQ(GetFileName(FileRef{path("a/b.fxp")}, name), 0);
    EXPECT_EQ(name, "b.fxp");
}
} // namespace
