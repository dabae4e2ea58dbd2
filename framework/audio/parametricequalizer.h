#pragma once

#include "audioobject.h"
#include "cresonator.h"

#include <vector>

// An equalizer of any number of resonator bands; nothing adds bands yet.
class ParametricEqualizer : public AudioObject
{
public:
    ParametricEqualizer() = default;
    ~ParametricEqualizer() override = default;

    std::vector<CResonator> bands;
};
