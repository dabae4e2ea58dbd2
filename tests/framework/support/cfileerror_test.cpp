/*
 * Feeds a table of results, errno values beside the kFileResult constants, to
 * fileErrorFromResult() and compares the answer with the expected error code; several results
 * share a code, as EPERM, EROFS and ETXTBSY all give kFileWriteProtected.
 */
#include "cfileerror.h"

#include <gtest/gtest.h>

#include <cerrno>

TEST(CFileError, OneTableMapsEveryResult)
{
    const struct
    {
        int result;
        int32_t code;
    } cases[] = {
        {0, kFileNoError},
        {EBADF, kFileAccessError},
        {EPERM, kFileWriteProtected},
        {EROFS, kFileWriteProtected},
        {ETXTBSY, kFileWriteProtected},
        {EACCES, kFileAccessDenied},
        {kFileResultEndOfFile, kFileEndOfFile},
        {EEXIST, kFileDuplicateName},
        {ENOENT, kFileOtherError},
        {ENOTDIR, kFileOtherError},
        {ENOTEMPTY, kFileOtherError},
        {ENOSPC, kFileOtherError},
        {EXDEV, kFileOtherError},
        {ELOOP, kFileOtherError},
        {kFileResultBadName, kFileOtherError},
        {kFileResultNotRegular, kFileOtherError},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fileErrorFromResult(c.result), c.code) << "result " << c.result;
}
