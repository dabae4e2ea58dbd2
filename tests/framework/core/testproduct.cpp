#include "testproduct.h"

#include "programfactory.h"

#include <new>

TestProduct testProduct;

ParameterHandler* createProgram()
{
    return new ParameterHandler();
}

ParameterHandler* createGlobal()
{
    return new ParameterHandler(nullptr, 0, 2010, "", "");
}

Bank* createBank(int32_t numPrograms, int32_t numParts)
{
    if (testProduct.failBank)
        throw std::bad_alloc();
    testProduct.bankParts = numParts;
    return new Bank(numPrograms, 1);
}

ParameterHandler* createPreferences()
{
    ++testProduct.preferencesMade;
    return new ParameterHandler(nullptr, 0, 2013, "", "");
}

AEffEditor* createEditor(PlugIn* plugIn)
{
    if (!testProduct.withEditor)
        return nullptr;
    return new TestEditor(plugIn);
}
