#pragma once

#include <cstdint>

class Bank;
class ParameterHandler;

// The product supplies these: the framework makes programs, the global and preference
// blocks and the bank only through them.
ParameterHandler* createProgram();
ParameterHandler* createGlobal();
Bank* createBank(int32_t numPrograms, int32_t numParts);
ParameterHandler* createPreferences();
