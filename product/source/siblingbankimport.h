#pragma once

#include <cstddef>
#include <cstdint>

class Morva;

// Banks of the sibling wavetable product, Strovelin, brought into the instrument's programs.
//
// A bank image is little-endian: per program a 32-bit count n, n / 4 floats in 0..1 (float j
// stands for the sibling's parameter j) and n more bytes that are passed over; then one
// zero-terminated name per program; then, optionally, two user wavetables of
// kStrovelinWavetableSize bytes each.
//
// An image is read whole before any program changes: one shorter than its counts, or with a
// name of more than kStrovelinMaxNameLength characters or without its end, imports nothing.

inline constexpr size_t kStrovelinWavetableSize = 16416;
inline constexpr size_t kStrovelinMaxNameLength = 255;
// The bank resource begins with this many bytes before the image.
inline constexpr size_t kStrovelinResourceLeadIn = 17;

// The compiled-in bank "default.vqt" into every program; false when it is missing or refused.
bool importStrovelinDefaultBank(Morva* plugin);

// Into every program, or only the current one; the current program is then selected again,
// so the engine plays what was imported. False when the image is refused.
bool importStrovelinBank(Morva* plugin, const uint8_t* data, size_t length, bool currentOnly);

// The plain index and the real value a sibling parameter stands for, in place.
void convertStrovelinParameter(int64_t& index, float& value);
