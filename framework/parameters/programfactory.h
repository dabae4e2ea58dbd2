#pragma once

#include <cstdint>

class Bank;
class ParameterHandler;

// What the product makes for the framework: its programs, the global and preference blocks
// and the bank. Each answer is a new object the caller owns. Called from the host's threads
// and the library's scan thread, never from the audio thread.
class ProgramFactory
{
public:
    virtual ParameterHandler* createProgram() const = 0;
    virtual ParameterHandler* createGlobal() const = 0;
    virtual Bank* createBank(int32_t numPrograms, int32_t numParts) const = 0;
    virtual ParameterHandler* createPreferences() const = 0;

protected:
    ~ProgramFactory() = default;
};

// The product's one entry to its factories, defined once by the product (as it defines
// createEffectInstance): a program that reaches the factories without it does not link.
const ProgramFactory& getProgramFactory();

inline ParameterHandler* createProgram()
{
    return getProgramFactory().createProgram();
}

inline ParameterHandler* createGlobal()
{
    return getProgramFactory().createGlobal();
}

inline Bank* createBank(int32_t numPrograms, int32_t numParts)
{
    return getProgramFactory().createBank(numPrograms, numParts);
}

inline ParameterHandler* createPreferences()
{
    return getProgramFactory().createPreferences();
}
