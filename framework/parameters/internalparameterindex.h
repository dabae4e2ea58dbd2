#pragma once

#include <cstdint>

// The framework's own parameters, from plain index 32000 on; they never reach the host.
inline constexpr int64_t kInternalParameterOffset = 32000;

enum InternalParameterIndex : int64_t
{
    kInternalPart = 32000,
    kInternalDisplayParameter = 32001,
    kInternalDisplayValue = 32002,
    kInternalDisplayController = 32003,
    kInternalFile = 32004, // the command menus, one per table of kCommand
    kInternalEdit = 32005,
    kInternalBank = 32006,
    kInternalSound = 32007,
    kInternalAll = 32008,
    kInternalRecallBank = 32009,
    kInternalProgramName = 32010,
    kInternalProgram = 32011,
    kInternalProgramList = 32012,
    kInternalProgramCategoryList = 32013,
    kInternalCategoryList = 32014,
    kInternalVersionNumber = 32015,
    kInternalCopyright = 32016,
    kInternalInfoString = 32017,
    kInternalAboutBox = 32018,
    kInternalBrowserFilter = 32029,
    kInternalSearchEdit = 32030,
    kInternalSearchRecent = 32031,
    kInternalSearchClear = 32032,
    kInternalPageFirst = 32033, // "Internal/Page A" to "Internal/Page P"
    kInternalVUFirst = 32049,   // "Internal/VU 000" to "Internal/VU 063"
};

inline constexpr int kInternalPageCount = 16;
inline constexpr int kInternalVUCount = 64;
