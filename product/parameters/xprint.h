#pragma once

#include <cstddef>
#include <cstdint>

#include "clockvalues.h"
#include "displaycodes.h"

// Display texts of the instrument's values and the musical clock lengths they stand for.

// The text of a row's integer value by its display type, cut to the buffer and always ended.
void xprint(char* buffer, size_t size, int64_t type, int32_t value);

float getDelay(int32_t value);
int32_t lfoConvertOldToNewClock(int32_t oldSpeed, int32_t version);
int32_t delayConvertOldPingPongToNew(int32_t oldValue);
void xoldarpclock(char* buffer, size_t size, int64_t type, int32_t value);
