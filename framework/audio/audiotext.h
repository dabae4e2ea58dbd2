#pragma once

#include <string>

// Display-text helpers of the framework's processors, independent of the locale.

// As "%w.pf" would print value.
std::string printFixed(double value, int width, int precision);
// As "%+w.pf": a sign in front of every value, zero included.
std::string printSigned(double value, int width, int precision);
// sprintFloat's text (about `digits` digits) as a string.
std::string printDigits(float value, int digits);
// A display value clamped to lo..hi; not a number gives lo.
float displayValue(float v, float lo = 0.0f, float hi = 1.0f);
