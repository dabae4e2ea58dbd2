#pragma once

#include "parameterhandler.h"

#include <cstdint>
#include <vector>

// The programs of one instance by number, the program selected for each part, and the
// global block.
class Bank : public ParameterHandler
{
public:
    Bank(int32_t count, int32_t numParts);
    ~Bank() override;

    virtual void setProgram(int32_t part, int32_t number);
    virtual int32_t getProgram(int32_t part) const;
    virtual ParameterHandler* getPartProgram(int32_t part) const;
    virtual ParameterHandler* getProgramWithNumber(int32_t number) const;
    virtual int32_t getNumPrograms() const { return static_cast<int32_t>(programs.size()); }
    virtual int32_t getNumParts() const { return static_cast<int32_t>(partPrograms.size()); }
    virtual ParameterHandler* getGlobal() const { return global; }

protected:
    std::vector<ParameterHandler*> programs;
    std::vector<ParameterHandler*> partPrograms;
    std::vector<uint64_t> partProgramNumbers;
    ParameterHandler* global = nullptr;
};
