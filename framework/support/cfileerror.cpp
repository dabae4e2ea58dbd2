/*
 * Sorts errno values and the negative kFileResult codes into CFileError; a result without a case
 * of its own, such as ENOENT or kFileResultBadName, becomes kFileOtherError.
 */
#include "cfileerror.h"

#include <cerrno>

int32_t fileErrorFromResult(int result)
{
    switch (result)
    {
    case 0:
        return kFileNoError;
    case EBADF:
        return kFileAccessError;
    case EPERM:   // immutable or append-only files, sticky folders
    case EROFS:
    case ETXTBSY:
        return kFileWriteProtected;
    case EACCES:
        return kFileAccessDenied;
    case kFileResultEndOfFile:
        return kFileEndOfFile;
    case EEXIST:
        return kFileDuplicateName;
    default:
        return kFileOtherError;
    }
}
