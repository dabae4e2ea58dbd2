#pragma once

#include <cstdint>

// Error codes of CFile: the last error and the answer of most of its operations.
// There is no code 5.
enum CFileError : int32_t
{
    kFileNoError = 0,
    kFileNoReference = 1,
    kFileNotCreated = 2,
    kFileNotOpen = 3,
    kFileIsFolder = 4,
    kFileAccessError = 6,
    kFileWriteProtected = 7,
    kFileAccessDenied = 8,
    kFileEndOfFile = 9,
    kFileDuplicateName = 10,
    kFileOtherError = 11,
};

// Results of the file routines: 0 for success, an errno value, or one of these for the
// conditions errno has no value for.
inline constexpr int kFileResultEndOfFile = -1;   // a short read, a seek before the start
inline constexpr int kFileResultBadName = -2;     // not a single valid UTF-8 path component
inline constexpr int kFileResultNotRegular = -3;  // a FIFO, socket or device where a file was expected

// The one table from routine results to CFile codes.
int32_t fileErrorFromResult(int result);
