#pragma once

// The tables both phasers share the form of.

// The phasers' two LFO shapes over 256 steps and two guard entries: a raised cosine and a
// triangle from 1 down to 0 and back. Each phaser keeps its own table and its own angle step.
void fillPhaserLFOWaves(float (&wave)[2][258], float angleStep);

// The coefficient table, 2·sin(f · angleFactor) for 256 steps of f over 128 semitones up
// from 11.56 Hz, and two guard entries. f stops at 0.45 of the rate: above it, at low
// rates, the sweep would fold back at half the rate and then reach coefficients whose
// sections grow without bound. From 41.8 kHz up no entry is limited.
void fillPhaserCoefficients(float (&table)[258], float angleFactor, float sampleRate);
