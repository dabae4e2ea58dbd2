#pragma once

// The phasers' two LFO shapes over 256 steps and two guard entries: a raised cosine and a
// triangle from 1 down to 0 and back. Each phaser keeps its own table and its own angle step.
void fillPhaserLFOWaves(float (&wave)[2][258], float angleStep);
