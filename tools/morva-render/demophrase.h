#pragma once

#include <cstdint>

class SMF;

// What the demo plays unless told otherwise: the factory bank's first setup of all four parts.
inline constexpr int32_t kDemoProgram = 1;

// Four bars at 120 BPM for the four parts: bass on channel 1, chords on 2, a melody on 3 and
// a figure on 4, each on its own track behind a tempo track.
void makeDemoPhrase(SMF& smf);
