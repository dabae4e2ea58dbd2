#pragma once

#include "internalparameterindex.h"
#include "staticparametertype.h"

#include <cstddef>
#include <cstdint>

// Ends with a row whose name is null.
extern const StaticParameterType kInternalParameter[];
extern const size_t kNumInternalParameters;
