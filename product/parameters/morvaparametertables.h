#pragma once

#include "staticparametertype.h"

#include <cstdint>

// The plain index space of a program and the blocks beside it.
inline constexpr int32_t kNumParts = 4;
inline constexpr int32_t kNumPartParameters = 501;
inline constexpr int32_t kNumMultiParameters = 6;
inline constexpr int32_t kNumGlobalParameters = 3;
inline constexpr int32_t kNumPreferenceParameters = 1;
inline constexpr int64_t kMultiOffset = kNumParts * kNumPartParameters;        // 2004
inline constexpr int64_t kNumProgramParameters = kMultiOffset + kNumMultiParameters; // 2010
inline constexpr int64_t kGlobalOffset = kNumProgramParameters;                // 2010
inline constexpr int64_t kPreferenceOffset = kGlobalOffset + kNumGlobalParameters; // 2013

// Each table ends with a row whose name is null.
extern const StaticParameterType kProgramPartParameter[kNumPartParameters + 1];
extern const StaticParameterType kProgramMultiParameter[kNumMultiParameters + 1];
extern const StaticParameterType kGlobalParameter[kNumGlobalParameters + 1];
extern const StaticParameterType kPreferenceParameter[kNumPreferenceParameters + 1];
