#include "bank.h"

#include "programfactory.h"

Bank::Bank(int32_t count, int32_t numParts)
{
    for (int32_t n = 0; n < count; ++n)
        programs.push_back(createProgram());
    partPrograms.resize(numParts > 0 ? static_cast<size_t>(numParts) : 0, nullptr);
    partProgramNumbers.resize(partPrograms.size(), 0);
    for (int32_t part = 0; part < getNumParts(); ++part)
        setProgram(part, 0);
    global = createGlobal();
}

Bank::~Bank()
{
    for (ParameterHandler* program : programs)
        delete program;
    delete global;
}

void Bank::setProgram(int32_t part, int32_t number)
{
    if (part < 0 || part >= getNumParts() || number < 0 || number >= getNumPrograms())
        return;
    partProgramNumbers[static_cast<size_t>(part)] = static_cast<uint64_t>(number);
    partPrograms[static_cast<size_t>(part)] = programs[static_cast<size_t>(number)];
}

int32_t Bank::getProgram(int32_t part) const
{
    if (part < 0 || part >= getNumParts())
        return 0;
    return static_cast<int32_t>(partProgramNumbers[static_cast<size_t>(part)]);
}

ParameterHandler* Bank::getPartProgram(int32_t part) const
{
    if (part < 0 || part >= getNumParts())
        return nullptr;
    return partPrograms[static_cast<size_t>(part)];
}

ParameterHandler* Bank::getProgramWithNumber(int32_t number) const
{
    if (number < 0 || number >= getNumPrograms())
        return nullptr;
    return programs[static_cast<size_t>(number)];
}
