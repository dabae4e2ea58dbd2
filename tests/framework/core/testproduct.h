#pragma once

#include "aeffeditor.h"
#include "plugin.h"

// What the framework asks of a product, made observable for the tests.
struct TestProduct
{
    bool withEditor = false;
    // Programs of 2010 rows, a global block of 3 and one preference, as the instrument has.
    bool fullPrograms = false;
    bool failBank = false;
    int bankParts = 0;
    int preferencesMade = 0;
    int editorsDeleted = 0;
};

extern TestProduct testProduct;

struct TestEditor : AEffEditor
{
    explicit TestEditor(PlugIn* plugIn) : AEffEditor(plugIn) {}
    ~TestEditor() override { ++testProduct.editorsDeleted; }
    void setParameter(VstInt32 index, float value) override
    {
        lastIndex = index;
        lastValue = value;
    }
    VstInt32 lastIndex = -1;
    float lastValue = -1.0f;
};

// The full layout's numbers.
inline constexpr int kTestProgramParameters = 2010;
inline constexpr int kTestGlobalParameters = 3;
