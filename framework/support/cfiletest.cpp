/*
 * Exercises CFile on the real file system: in a new folder it creates, writes, reads, re-times and
 * renames one file, tries a read-only folder, then deletes everything. The steps share that file
 * object and depend on their order. Each reports through Steps, which gathers the result; only the
 * two folder checks at the start end the run early, so a later failure still reaches the
 * deletions.
 */
#include "cfile.h"

#include "filenames.h"
#include "xdgfolders.h"

#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// 1 January 2001 00:00 GMT, as a Unix time.
constexpr time_t kRetimed = 978307200;

struct Steps
{
    std::FILE* out;
    bool passed = true;

    // Once false, passed stays false, so a later success cannot hide a failure. A null out
    // silences the text only.
    bool check(const char* step, bool ok)
    {
        if (out)
            std::fprintf(out, "CFile test: %s: %s\n", step, ok ? "ok" : "FAILED");
        passed = passed && ok;
        return ok;
    }
};
} // namespace

bool CFile::test(const std::string& folder, std::FILE* out)
{
    Steps steps{out};
    const std::string where = normalizeAbsolutePath(folder.empty() ? getPrivateTemporaryFolder() : folder);
    CFile place(where, kFileFind);
    if (!steps.check("a folder other than the root", !where.empty() && where != "/" && place.isFolder()))
        return false;

    // A folder of its own, so nothing that was there before is touched.
    CFile box(where + "/" + createUniqueName(where, "CFile self-test"), kFileFindOrCreateFolder);
    if (!steps.check("create the test folder", box.isFolder()))
        return false;

    CFile file(box.getFullPath() + "/test.txt", kFileFindOrCreateFile);
    static const char kText[] = "CFile self-test text";
    // The terminating zero is not written: the file gets 20 bytes.
    const uint64_t length = sizeof kText - 1;
    steps.check("create a file", file.exists() && !file.isFolder() && file.getSize() == 0);
    steps.check("open it", file.open(kFileReadWrite) == kFileNoError);
    steps.check("write", file.write(kText, length) == length && file.getSize() == length);
    char back[sizeof kText] = {};
    // Asks for 21 bytes where the file holds 20, so the read must come up short and leave getEOF
    // true.
    steps.check("read back", file.seek(kFileSeekFromStart, 0) == 0 && file.read(back, sizeof back) == length &&
                                 std::memcmp(back, kText, length) == 0 && file.getEOF());
    steps.check("close", file.close() == kFileNoError);

    // The first entry is the access time; UTIME_OMIT leaves the modification time alone.
    const struct timespec times[2] = {{kRetimed, 0}, {0, UTIME_OMIT}};
    steps.check("re-time", ::utimensat(AT_FDCWD, file.getFullPath().c_str(), times, 0) == 0 &&
                               file.getAccessTime() == double(kRetimed) - mJan1st1900 &&
                               !file.getAccessTimeString().empty());

    steps.check("rename", file.rename("renamed", true, true) == kFileNoError && file.getName(true) == "renamed.txt");

    // Writing where this user may not is refused (the superuser may write anywhere).
    CFile locked(box.getFullPath() + "/read-only", kFileFindOrCreateFolder);
    if (locked.isFolder() && ::chmod(locked.getFullPath().c_str(), 0555) == 0)
    {
        CFile refused(locked.getFullPath() + "/refused.txt", kFileFindOrCreateFile);
        steps.check("refuse a write into a read-only folder", ::geteuid() == 0 || !refused.exists());
        ::chmod(locked.getFullPath().c_str(), 0755);
    }
    else
        steps.check("make a read-only folder", false);

    // The path is kept because lstat, not the CFile object, must confirm the deletion afterwards.
    const std::string filePath = file.getFullPath();
    struct stat info = {};
    steps.check("delete the file", file.deletePermanently() == kFileNoError && ::lstat(filePath.c_str(), &info) != 0);
    const std::string boxPath = box.getFullPath();
    steps.check("delete the test folder", box.deleteDirectoryTree() == kFileNoError && ::lstat(boxPath.c_str(), &info) != 0);
    return steps.passed;
}
