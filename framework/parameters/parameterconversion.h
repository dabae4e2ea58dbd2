#pragma once

// The one conversion between a host's normalized 0..1 value and a parameter's real value.
// Every caller (handlers, the bank, the plug-in object) goes through these two, so no two
// places can disagree about the value a host sees.

// Quantises by the step count, absorbs float error just below a whole number when the
// maximum exceeds 1, and clamps to the range. A parameter without range (minimum −1e10 or
// maximum 1e10) passes the value through. One step, or no extent, answers the minimum.
float convertNormalToReal(float normal, float minValue, float maxValue, float stepCount);

// No step rounding in this direction. No range passes the value through; no extent answers 0.
float convertRealToNormal(float real, float minValue, float maxValue);

// Nearest integer, halves away from zero, safe for any float (NaN gives 0, huge values
// the nearest representable end).
long roundToLong(double value);
