#pragma once

#include <cstdint>

class Bank;
class ParameterHandler;

// The product supplies these: the framework makes programs, the global and preference
// blocks and the bank only through them. Weak, so that a program which never makes a bank
// still links when the linker takes the bank's object for an inline function it also holds.
[[gnu::weak]] ParameterHandler* createProgram();
[[gnu::weak]] ParameterHandler* createGlobal();
[[gnu::weak]] Bank* createBank(int32_t numPrograms, int32_t numParts);
[[gnu::weak]] ParameterHandler* createPreferences();
