#pragma once

#include "plugin.h"
#include "privatehome.h"
#include "testproduct.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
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
    using PlugIn::getMaxValue;
    using PlugIn::getMinValue;
    using PlugIn::getParameter;
    ParameterHandler* internal() { return internalHandler.get(); }
    ParameterHandler* preferences() { return preferencesHandler.get(); }

    void setProgram(VstInt32 program) override
    {
        ++programSelections;
        PlugIn::setProgram(program);
    }
    int programSelections = 0;
};

// An instance of the full layout in a home of its own.
class FullInstanceTest : public PrivateHomeTest
{
protected:
    void SetUp() override
    {
        PrivateHomeTest::SetUp();
        testProduct.fullPrograms = true;
        hostCalls.clear();
    }
};
