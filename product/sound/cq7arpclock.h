#pragma once

#include <cstdint>

// Step length in arpeggiator ticks for each clock value.
extern const int32_t (&Nclk)[128];

// Clock values of older program versions in today's scale.
int32_t arpConvertOldToNewClock(int32_t value, int32_t version);
