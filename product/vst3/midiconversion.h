#pragma once

// Normalized VST 3 values to MIDI data. Values that passed through single precision sit a
// hair below their step (64/127 comes back as 63.99998...), so a small margin below each
// step is taken as the step itself before truncating.

#include <cmath>
#include <cstdint>

namespace MidiConversion
{
inline constexpr double kData7Margin = 1e-4;
inline constexpr double kData14Margin = 1e-2;

// Out-of-range values are held to 0..1; a NaN counts as 0.
inline double clampUnit(double value)
{
    return value > 0.0 ? (value < 1.0 ? value : 1.0) : 0.0;
}

inline uint8_t toData7(double normalized)
{
    const double scaled = clampUnit(normalized) * 127.0 + kData7Margin;
    return static_cast<uint8_t>(scaled >= 127.0 ? 127 : static_cast<int>(scaled));
}

inline uint16_t toData14(double normalized)
{
    const double scaled = clampUnit(normalized) * 16383.0 + kData14Margin;
    return static_cast<uint16_t>(scaled >= 16383.0 ? 16383 : static_cast<int>(scaled));
}

// A note-on of velocity 0 is a note-off in MIDI, so a sounding note keeps at least 1.
inline uint8_t toNoteOnVelocity(float velocity)
{
    const float scaled = static_cast<float>(clampUnit(velocity)) * 127.0f + static_cast<float>(kData7Margin);
    const int data = scaled >= 127.0f ? 127 : static_cast<int>(scaled);
    return static_cast<uint8_t>(data < 1 ? 1 : data);
}
} // namespace MidiConversion
