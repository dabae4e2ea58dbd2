#include "morvabank.h"

MorvaBank::MorvaBank(int32_t numPrograms) : Bank(numPrograms, 1) {}

// Every part reads the program of the one slot; the program answers for all its parts.
ParameterHandler* MorvaBank::getParameterHandler(int32_t part, int64_t index)
{
    if (global && global->isIndexInsideRange(index))
        return global.get();
    ParameterHandler* program = getPartProgram(0);
    return program ? program->getParameterHandler(part, index) : this;
}
