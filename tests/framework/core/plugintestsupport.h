#pragma once

#include "plugin.h"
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

// Each test keeps its library folders and preferences in a folder of its own.
class FullInstanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testProduct = TestProduct();
        testProduct.fullPrograms = true;
        hostCalls.clear();
        char pattern[] = "/tmp/morva-instance-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS"})
            setenv(variable, (root / variable).c_str(), 1);
    }
    void TearDown() override
    {
        for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS"})
            unsetenv(variable);
        std::filesystem::remove_all(root);
    }

    std::filesystem::path root;
};
