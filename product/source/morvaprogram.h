#pragma once

#include "morvaparameterrows.h"
#include "newparametergraph.h"

#include <cstdint>
#include <string>

// All 2010 values of one program: four parts and the multi settings. Reading migrates
// programs written by older versions of the instrument to the current format.
class MorvaProgram : public NewParameterGraph
{
public:
    static constexpr int64_t kFormatVersionIndex = kRowFormatVersion;
    static constexpr int32_t kCurrentFormatVersion = 9;

    MorvaProgram();

    size_t readBuffer(const uint8_t* data, size_t length) override;
    // The category rows of a whole block of this instrument; other blocks are read whole.
    size_t readListedInfos(const uint8_t* data, size_t length) override;
    // The category lives in the four category rows of part 0; other keys in the info map.
    std::string getInfo(const std::string& key) const override;
    void setInfo(const std::string& key, const std::string& value) override;

    virtual int32_t getCurrentPart();
    // Part -1 stands for the part being edited; rows beyond a part pass unchanged.
    virtual int64_t convertPartIndexToPlainIndex(int32_t part, int64_t row);
};
