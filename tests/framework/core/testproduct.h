#pragma once

#include "aeffeditor.h"
#include "plugin.h"

// What the framework asks of a product, made observable for the tests.
struct TestProduct
{
    bool withEditor = false;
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
};
