/*
 * Exercises CFile on real files below the test's own folder: creating, reading, renaming, copying,
 * deleting, times, special folders, the trash and the built-in self test. Much of the contract
 * lies in what a failure leaves behind, so the tests look at three things after one: the returned
 * code or getLastError, the path the object refers to, and what is on disk. Tests that rely on
 * refused access run only where permission bits really stop the process.
 */
#include "cfile.h"
#include "permissionchecks.h"

#include "filefixture.h"
#include "xdgfolders.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>

namespace
{
class CFileTest : public FileFixture
{
protected:
    static CFile at(const std::string& path)
    {
        const FileRef ref{path};
        return CFile(&ref);
    }
};

TEST(CFileBasics, FreshObjectHasNoReference)
{
    CFile file;
    // Has to be read first: the calls below replace this initial state with kFileNoReference.
    EXPECT_EQ(file.getLastError(), kFileNotCreated);
    EXPECT_EQ(file.open(kFileReadOnly), kFileNoReference);
    EXPECT_EQ(file.getFullPath(), "");
    EXPECT_EQ(file.getLastError(), kFileNoReference);
    EXPECT_FALSE(file.exists());
    EXPECT_EQ(file.getSize(), 0u);
    // Without a file the answer is true, so a loop that reads until the end stops at once.
    EXPECT_TRUE(file.getEOF());
    EXPECT_EQ(file.deletePermanently(), kFileNoReference);
    EXPECT_EQ(file.rename("x", false, false), kFileNoReference);
    EXPECT_EQ(file.copyTo("/tmp", ""), nullptr);
    EXPECT_EQ(file.getSpecialFolder(8), nullptr);
    EXPECT_EQ(file.getSpecialFolder(-1), nullptr);
}

TEST(CFileBasics, NamesOfAPath)
{
    // The last dot of the name starts the extension, and dots in folder names do not count. A name
    // beginning with its only dot keeps it when the extension is left off, yet still reports
    // "hidden" as its extension. A file directly below the root has an empty folder, not "/".
    const struct
    {
        const char* path;
        const char* name;
        const char* bare;
        const char* folder;
        const char* extension;
    } cases[] = {
        {"/x/Pad.fxp", "Pad.fxp", "Pad", "/x", "fxp"},
        {"/x/a.b/c", "c", "c", "/x/a.b", ""},
        {"/x/.hidden", ".hidden", ".hidden", "/x", "hidden"},
        {"/Pad", "Pad", "Pad", "", ""},
        {"/", "/", "/", "", ""},
    };
    for (const auto& c : cases)
    {
        const FileRef ref{c.path};
        CFile file(&ref);
        EXPECT_EQ(file.getName(true), c.name) << c.path;
        EXPECT_EQ(file.getName(false), c.bare) << c.path;
        EXPECT_EQ(file.getPathWithoutName(), c.folder) << c.path;
        EXPECT_EQ(file.getExtension(), c.extension) << c.path;
    }

    const FileRef ref{"/Users/anna/a"};
    CFile file(&ref);
    // The common part comes back without a leading slash. Backslashes in the argument count as
    // separators too, as the next case shows.
    EXPECT_EQ(file.getCommonPath("/Users/anna/b"), "Users/anna");
    EXPECT_EQ(file.getCommonPath("\\Users\\anna\\a\\deeper"), "Users/anna/a");
    EXPECT_EQ(file.getCommonPath("/home/anna"), "");
    EXPECT_TRUE(file.isEqual(CFile(&ref)));
    // Leading dots and the trailing space go, and each forbidden character becomes one underscore.
    // The dot before the space stays.
    EXPECT_EQ(CFile::createValidFileName("..a<b>:c?. "), "a_b__c_.");
}

TEST_F(CFileTest, CreateMakesFoldersOnlyWhenAskedTo)
{
    CFile file(path("a/b/c.fxp"), kFileFindOrCreateFile);
    EXPECT_EQ(file.getLastError(), kFileNoError);
    EXPECT_EQ(file.getFullPath(), path("a/b/c.fxp"));
    EXPECT_TRUE(present("a/b/c.fxp"));

    // Plain finding must not create anything: the missing file leaves the object without a
    // reference and its folders unmade.
    CFile missing(path("x/y/z.fxp"), kFileFind);
    EXPECT_EQ(missing.getLastError(), kFileOtherError);
    EXPECT_EQ(missing.getFileRef(), nullptr);
    EXPECT_FALSE(present("x"));

    CFile folder(path("a"), kFileFind);
    // A parent reference with a relative name, which may itself contain folders.
    CFile below(folder.getFileRef(), "b/c.fxp", kFileFind);
    EXPECT_EQ(below.getFullPath(), path("a/b/c.fxp"));
    CFile made;
    EXPECT_EQ(made.create(&folder, "new/deeper", kFileFindOrCreateFolder, kFileReadWrite), kFileNoError);
    EXPECT_TRUE(made.isFolder());

    // A relative name below a file does not land at the root; a folder that cannot be
    // made answers 8.
    CFile notAFolder(path("a/b/c.fxp"), kFileFind);
    // The parent is a file, so nothing can lie below it.
    EXPECT_EQ(made.create(&notAFolder, "d.fxp", kFileFindOrCreateFile, kFileReadWrite), kFileNoReference);
    // Here the parent is a folder, but the name leads through the file c.fxp, where a folder would
    // be needed.
    EXPECT_EQ(made.create(&folder, "b/c.fxp/d.fxp", kFileFindOrCreateFile, kFileReadWrite), kFileAccessDenied);
    // The object referred to new/deeper before; a failed create gives that up instead of keeping
    // the old target.
    EXPECT_EQ(made.getFileRef(), nullptr);
    EXPECT_EQ(made.create(&folder, "", kFileFind, kFileReadWrite), kFileNoReference);
}

TEST_F(CFileTest, ReadWriteSeekAndEndOfFile)
{
    CFile file(path("data.bin"), kFileFindOrCreateFile);
    ASSERT_EQ(file.open(kFileReadWrite), kFileNoError);
    EXPECT_EQ(file.write("0123456789", 10), 10u);
    EXPECT_EQ(file.getSize(), 10u);

    EXPECT_EQ(file.seek(kFileSeekFromStart, 4), 4);
    char buffer[16] = {};
    // Asks for 16 bytes where 6 remain. They are delivered, and the end of file is reported along
    // with them, so kFileEndOfFile does not mean that nothing was read.
    EXPECT_EQ(file.read(buffer, 16), 6u);
    EXPECT_EQ(std::string(buffer, 6), "456789");
    EXPECT_EQ(file.getLastError(), kFileEndOfFile);
    EXPECT_TRUE(file.getEOF());

    // readAll takes exactly what lies after the position.
    file.seek(kFileSeekFromEnd, -3);
    uint64_t size = 0;
    const std::unique_ptr<uint8_t[]> rest = file.readAll(size);
    ASSERT_EQ(size, 3u);
    EXPECT_EQ(std::memcmp(rest.get(), "789", 3), 0);
    // The position is now at the end, so there is no buffer and the size is reset to 0.
    EXPECT_EQ(file.readAll(size), nullptr);
    EXPECT_EQ(size, 0u);

    // From position 10 this would lead to -10. The move is refused and the position stays at 10;
    // the 0 returned is not the new position.
    EXPECT_EQ(file.seek(kFileSeekFromCurrent, -20), 0);
    EXPECT_EQ(file.getLastError(), kFileEndOfFile);
    EXPECT_EQ(file.getPosition(), 10);

    // After clear the next write starts at 0, leaving no hole.
    EXPECT_EQ(file.clear(), kFileNoError);
    EXPECT_EQ(file.write("ab", 2), 2u);
    file.close();
    EXPECT_EQ(contents("data.bin"), "ab");

    // Closing keeps the reference, so the error is "not open" and not "no reference".
    EXPECT_EQ(file.read(buffer, 1), 0u);
    EXPECT_EQ(file.getLastError(), kFileNotOpen);
    // 0 is also a valid position, so only getLastError tells this failure from success.
    EXPECT_EQ(file.seek(kFileSeekFromStart, 0), 0);
    EXPECT_EQ(file.getLastError(), kFileNotOpen);

    // Writing what was opened read-only is a handle error.
    ASSERT_EQ(file.open(kFileReadOnly), kFileNoError);
    EXPECT_EQ(file.write("x", 1), 0u);
    EXPECT_EQ(file.getLastError(), kFileAccessError);
    // A zero result leaves the last error.
    EXPECT_EQ(file.handleSystemError(0), kFileAccessError);
}

TEST_F(CFileTest, OpensRegularFilesOnly)
{
    makeFolder("folder");
    ASSERT_EQ(mkfifo(path("pipe.fxp").c_str(), 0600), 0);
    ASSERT_EQ(symlink(path("folder").c_str(), path("folder-link").c_str()), 0);

    CFile folder(path("folder"), kFileFind);
    // The refusal is in the returned code alone; getLastError still says no error.
    EXPECT_EQ(folder.open(kFileReadOnly), kFileIsFolder);
    EXPECT_EQ(folder.getLastError(), kFileNoError);
    CFile link(path("folder-link"), kFileFind);
    // isFolder looks at the link itself, while open follows it and finds the folder.
    EXPECT_FALSE(link.isFolder());
    EXPECT_EQ(link.open(kFileReadOnly), kFileIsFolder);
    // A FIFO without a writer would block a plain open forever.
    CFile pipe(path("pipe.fxp"), kFileFind);
    EXPECT_EQ(pipe.open(kFileReadOnly), kFileOtherError);
    // Linux opens a FIFO for reading and writing without waiting, so in this mode it has to be
    // refused because of its type.
    EXPECT_EQ(pipe.open(kFileReadWrite), kFileOtherError);
}

TEST_F(CFileTest, RenameKeepsExtensionAndNeverReplaces)
{
    put("Pad.fxp", "pad");
    CFile file(path("Pad.fxp"), kFileFind);
    // The second argument keeps the old extension, turning "Lead" into "Lead.fxp". The third
    // allows a number to be added when the name is taken.
    EXPECT_EQ(file.rename("Lead", true, false), kFileNoError);
    EXPECT_EQ(file.getFullPath(), path("Lead.fxp"));

    put("Bass.fxp", "bass");
    // Both files must survive: the existing one keeps its contents, and the renamed one keeps its
    // old path.
    EXPECT_EQ(file.rename("Bass.fxp", false, false), kFileDuplicateName);
    EXPECT_EQ(contents("Bass.fxp"), "bass");
    EXPECT_EQ(file.getFullPath(), path("Lead.fxp"));
    EXPECT_EQ(file.rename("Bass", true, true), kFileNoError);
    // Bass.fxp exists, so the first free number is put before the extension.
    EXPECT_EQ(file.getFullPath(), path("Bass 1.fxp"));
    EXPECT_EQ(contents("Bass 1.fxp"), "pad");

    // Same name, other case: not made unique.
    EXPECT_EQ(file.rename("bass 1.fxp", false, true), kFileNoError);
    EXPECT_EQ(file.getName(true), "bass 1.fxp");

    const struct
    {
        // Every rename starts from the result of the one before. Slashes become underscores and
        // leading dots are dropped, so "../up" stays in the same folder as "_up.fxp".
        const char* name;
        const char* result;
    } sanitized[] = {{"a/b", "a_b.fxp"}, {"../up", "_up.fxp"}, {"x:y?", "x_y_.fxp"}};
    for (const auto& c : sanitized)
    {
        EXPECT_EQ(file.rename(c.name, true, false), kFileNoError) << c.name;
        EXPECT_EQ(file.getFullPath(), path(c.result));
    }
    // Nothing remains of "..." once its leading dots are gone, and the next name is not valid
    // UTF-8. Neither may change the path.
    EXPECT_EQ(file.rename("...", false, false), kFileOtherError);
    EXPECT_EQ(file.rename("\xff", false, false), kFileOtherError);
    EXPECT_EQ(file.getFullPath(), path("x_y_.fxp"));
}

TEST_F(CFileTest, UniqueNames)
{
    put("Pad.fxp", "");
    put("Pad 1.fxp", "");
    put("Pad", "");
    // "Pad 1.fxp" is taken too, so counting goes on to 2. For "Pad" below, a file with an
    // extension is no obstacle, and "Pad 1" is free.
    EXPECT_EQ(CFile::createUniqueName(root, "Pad.fxp"), "Pad 2.fxp");
    EXPECT_EQ(CFile::createUniqueName(root, "Pad"), "Pad 1");
    // Names that differ in case count as different, so this one is free as it stands.
    EXPECT_EQ(CFile::createUniqueName(root, "pad.fxp"), "pad.fxp");
    CFile folder(root, kFileFind);
    EXPECT_EQ(CFile::createUniqueName(&folder, "Lead.fxp"), "Lead.fxp");
}

TEST_F(CFileTest, CopyMoveAndDelete)
{
    put("a.fxp", "a");
    put("dst/a.fxp", "old");
    CFile file(path("a.fxp"), kFileFind);
    // An empty name keeps the file's own, which already exists in the target folder. The copy is
    // refused instead of overwriting it.
    EXPECT_EQ(file.copyTo(path("dst"), ""), nullptr);
    EXPECT_EQ(file.getLastError(), kFileDuplicateName);
    EXPECT_EQ(contents("dst/a.fxp"), "old");
    const std::unique_ptr<CFile> copy = file.copyTo(path("dst"), "b.fxp");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getFullPath(), path("dst/b.fxp"));

    // Unlike copyTo, a failed move still returns an object, which carries the error. The file
    // follows to the new path only when the move succeeds.
    EXPECT_EQ(file.moveTo(path("dst"), "")->getLastError(), kFileDuplicateName);
    EXPECT_EQ(file.getFullPath(), path("a.fxp"));
    EXPECT_EQ(file.moveTo(path("dst"), "c.fxp")->getLastError(), kFileNoError);
    EXPECT_EQ(file.getFullPath(), path("dst/c.fxp"));

    EXPECT_EQ(file.deletePermanently(), kFileNoError);
    // After deletion the object refers to nothing.
    EXPECT_EQ(file.getFileRef(), nullptr);
    EXPECT_FALSE(present("dst/c.fxp"));
}

TEST_F(CFileTest, DeleteDirectoryTreeRemovesEverythingAndReportsIt)
{
    put("outside/keep.txt", "keep");
    put("tree/.hidden", "");
    put("tree/Pad.fxp", "");
    put("tree/sub/b.fxp", "");
    // The link leads out of the tree. Deleting must remove the link itself and leave the folder it
    // points to alone.
    ASSERT_EQ(symlink(path("outside").c_str(), path("tree/link").c_str()), 0);

    CFile notFolder(path("tree/Pad.fxp"), kFileFind);
    // Refused for anything but a folder, so a single file cannot be deleted this way by mistake.
    EXPECT_EQ(notFolder.deleteDirectoryTree(), kFileNoReference);
    CFile tree(path("tree"), kFileFind);
    EXPECT_EQ(tree.deleteDirectoryTree(), kFileNoError);
    EXPECT_FALSE(present("tree"));
    EXPECT_EQ(contents("outside/keep.txt"), "keep");

    PermissionChecksBind checks;
    // A process such as root's may ignore permission bits, and the rest would then prove nothing.
    if (!checks.bind())
        return;
    put("locked/sub/a.fxp", "");
    // Without write permission on sub, its entries cannot be removed. The tree must then report
    // the refusal, and the file must still be there.
    ASSERT_EQ(chmod(path("locked/sub").c_str(), 0500), 0);
    CFile locked(path("locked"), kFileFind);
    EXPECT_EQ(locked.deleteDirectoryTree(), kFileAccessDenied);
    EXPECT_TRUE(present("locked/sub/a.fxp"));
    // Write permission is given back so that the folder can be cleaned up afterwards.
    chmod(path("locked/sub").c_str(), 0700);
}

TEST_F(CFileTest, TimesMatchStat)
{
    put("t.fxp", "x");
    // The access time comes first, then the modification time, which has half a second to check
    // that fractions are kept.
    const struct timespec times[2] = {{1000000000, 0}, {1200000000, 500000000}};
    ASSERT_EQ(utimensat(AT_FDCWD, path("t.fxp").c_str(), times, 0), 0);
    struct stat info = {};
    ASSERT_EQ(stat(path("t.fxp").c_str(), &info), 0);

    CFile file(path("t.fxp"), kFileFind);
    double creation = 0, modification = 0, access = 0;
    file.getFileTimes(creation, modification, access);
    // Seconds from 1900 to 1970, where Unix time starts: 70 years with 17 leap days are 25567 days
    // of 86400 seconds.
    const double since1900 = 2208988800.0;
    EXPECT_DOUBLE_EQ(access, 1000000000 + since1900);
    // The attribute change (utimensat itself) is later than the content time set.
    const double changed = info.st_ctim.tv_sec + info.st_ctim.tv_nsec * 1e-9;
    // The reported modification is the later of content change and attribute change. The tolerance
    // is needed because a double of this size has steps of about half a microsecond.
    EXPECT_NEAR(modification, std::max(changed, 1200000000.5) + since1900, 1e-6);
    EXPECT_LE(creation, modification);
    EXPECT_GT(creation, since1900);
    EXPECT_FALSE(file.getModificationTimeString().empty());

    // An object without a file reports the failure through getLastError, since the call itself
    // returns nothing.
    CFile none;
    none.getFileTimes(creation, modification, access);
    EXPECT_EQ(none.getLastError(), kFileNoReference);
}

TEST_F(CFileTest, SpecialFoldersFollowTheXdgLayout)
{
    makeFolder("home/Docs");
    // The documents folder is read from this file, with $HOME replaced. The name differs from the
    // usual one, so a built-in default would not pass.
    put("home/.config/user-dirs.dirs", "# written by xdg-user-dirs-update\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
    // User presets and application support share one folder, so they cannot be told apart by path.
    const struct
    {
        FileSpecialFolder folder;
        std::string path;
    } cases[] = {
        {kFolderLocalPresets, path("system")},
        {kFolderUserPresets, path("home/.local/share")},
        {kFolderUserApplicationSupport, path("home/.local/share")},
        {kFolderUserDocuments, path("home/Docs")},
    };
    for (const auto& c : cases)
    {
        CFile folder(c.folder);
        EXPECT_EQ(folder.getFullPath(), c.path) << c.folder;
    }

    CFile documents(kFolderLocalDocuments);
    EXPECT_EQ(documents.getFileRef(), nullptr);
    EXPECT_EQ(documents.getLastError(), kFileOtherError);
    // The trash cannot be had as a folder, although moveToTrash works.
    CFile trash(kFolderUserTrash);
    EXPECT_EQ(trash.getFileRef(), nullptr);

    CFile temporary(kFolderUserTemporary);
    ASSERT_TRUE(temporary.isFolder());
    struct stat info = {};
    // lstat does not follow links, so the mode checked is that of the folder itself.
    ASSERT_EQ(lstat(temporary.getFullPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(temporary.getPathWithoutName(), path("runtime"));

    // A special folder can also serve as parent: the missing folders below it are made along with
    // the file.
    CFile preset(kFolderUserPresets, "Corvane/Morva/Presets/Pad.fxp", kFileFindOrCreateFile);
    EXPECT_EQ(preset.getFullPath(), path("home/.local/share/Corvane/Morva/Presets/Pad.fxp"));
}

TEST_F(CFileTest, MoveToTrashUsesTheFreedesktopLayout)
{
    put("Pad.fxp", "pad");
    CFile file(path("Pad.fxp"), kFileFind);
    EXPECT_EQ(file.moveToTrash(), kFileNoError);
    // The object follows its file into the trash, so it can still be used afterwards.
    EXPECT_EQ(file.getFullPath(), path("home/.local/share/Trash/files/Pad.fxp"));
    EXPECT_EQ(contents("home/.local/share/Trash/files/Pad.fxp"), "pad");
    // The layout asks for an info file beside each trashed file, named after it.
    EXPECT_TRUE(present("home/.local/share/Trash/info/Pad.fxp.trashinfo"));

    // The copy has its own reference. Deleting through it leaves file pointing at something that
    // no longer exists, which moveToTrash must report without changing the path.
    CFile missing = file;
    missing.deletePermanently();
    EXPECT_EQ(file.moveToTrash(), kFileOtherError);
    EXPECT_EQ(file.getFullPath(), path("home/.local/share/Trash/files/Pad.fxp"));
}

TEST_F(CFileTest, PermissionsAnswerAccessDenied)
{
    PermissionChecksBind checks;
    MORVA_SKIP_UNLESS_PERMISSIONS_BIND(checks);
    put("locked/a.fxp", "a");
    ASSERT_EQ(chmod(path("locked/a.fxp").c_str(), 0), 0);
    CFile file(path("locked/a.fxp"), kFileFind);
    // Finding the file needs no rights on the file itself, so the refusal comes only when it is
    // opened.
    EXPECT_EQ(file.open(kFileReadOnly), kFileAccessDenied);
    // Renaming changes the folder's entries, so write permission on the folder decides, not the
    // mode of the file.
    ASSERT_EQ(chmod(path("locked").c_str(), 0500), 0);
    EXPECT_EQ(file.rename("b.fxp", false, false), kFileAccessDenied);
    chmod(path("locked").c_str(), 0700);
}
} // namespace

namespace
{
// Names without their paths. A set is used because the order in which a directory is read is not
// defined.
std::set<std::string> listing(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}
} // namespace

TEST_F(CFileTest, TheSelfTestWorksInItsOwnFolderAndLeavesNothingBehind)
{
    put("work/keep.txt", "mine");
    char* text = nullptr;
    size_t size = 0;
    // Collects the output in memory. The text and its size are reliable only after the stream is
    // closed, and the text must be released with free.
    std::FILE* out = open_memstream(&text, &size);
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(CFile::test(path("work"), out));
    std::fclose(out);
    const std::string printed(text, size);
    std::free(text);
    // One known step is looked for as well, because the absence of "FAILED" alone would also hold
    // for empty output.
    EXPECT_NE(printed.find("CFile test: re-time: ok"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("FAILED"), std::string::npos) << printed;
    EXPECT_EQ(listing(path("work")), std::set<std::string>{"keep.txt"});
    EXPECT_EQ(contents("work/keep.txt"), "mine");

    // Without a folder it uses the private temporary folder, and leaves it as it was.
    const std::string temporary = getPrivateTemporaryFolder();
    ASSERT_FALSE(temporary.empty());
    // This folder may already hold entries of other users of it, so the listing is compared before
    // and after instead of expecting it to be empty.
    const std::set<std::string> before = listing(temporary);
    // Without an output stream the test runs silently and still returns its result.
    EXPECT_TRUE(CFile::test("", nullptr));
    EXPECT_EQ(listing(temporary), before);

    // Never at the root, nor in a folder that is not there.
    EXPECT_FALSE(CFile::test("/", nullptr));
    EXPECT_FALSE(CFile::test(path("missing"), nullptr));
    // The refused folder must not have been created on the way.
    EXPECT_FALSE(present("missing"));
}
