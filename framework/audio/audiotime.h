#pragma once

#include "aeffectx.h"

// The time record the framework's processors that follow the host's tempo read
// (AudioObject::mTimeInfo), in the host interface's own form, and its start: 120 BPM,
// 44100 Hz, 4/4.
extern const VstTimeInfo kStaticTimeInfo;
