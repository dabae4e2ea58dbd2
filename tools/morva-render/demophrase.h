#pragma once

class SMF;

// Four bars at 120 BPM for the four parts: bass on channel 1, chords on 2, a melody on 3 and
// a figure on 4, each on its own track behind a tempo track.
void makeDemoPhrase(SMF& smf);
