#pragma once

#include "plugin.h"
#include "testproduct.h"

#include <gtest/gtest.h>

#include <vector>

// What the instance asked of its host.
struct HostCall
{
    VstInt32 opcode;
    VstInt32 index;
    float opt;
};

inline std::vector<HostCall> hostCalls;

inline VstIntPtr recordingHost(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float opt)
{
    hostCalls.push_back({opcode, index, opt});
    return opcode == audioMasterVersion ? 2400 : 0;
}

// An instance with the instrument's layout: 128 programs of 2010 rows, 3 global rows and
// one preference.
struct FullInstance : PlugIn
{
    FullInstance() : PlugIn(recordingHost, 128, kTestProgramParameters) {}
    using PlugIn::getParameter;
    using PlugIn::getMaxValue;
    using PlugIn::getMinValue;
    ParameterHandler* internal() { return internalHandler; }
    ParameterHandler* preferences() { return preferencesHandler; }

    void setProgram(VstInt32 program) override
    {
        ++programSelections;
        PlugIn::setProgram(program);
    }
    int programSelections = 0;
};

class FullInstanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testProduct = TestProduct();
        testProduct.fullPrograms = true;
        hostCalls.clear();
    }
};
