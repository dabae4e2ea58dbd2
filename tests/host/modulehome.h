#pragma once

#include "vst2host.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

// The module makes its library folders and reads its preferences in a home of the test's own.
class ModuleHomeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/morva-module-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        home = pattern;
        for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS"})
            setenv(variable, (home / variable).c_str(), 1);
    }
    void TearDown() override
    {
        for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS"})
            unsetenv(variable);
        std::filesystem::remove_all(home);
    }

    std::filesystem::path home;
};

// The module loaded from disk in that home and started as a host starts it, at 48 kHz.
class LoadedModuleTest : public ModuleHomeTest
{
protected:
    explicit LoadedModuleTest(VstInt32 block) : blockSize(block) {}
    void SetUp() override
    {
        ModuleHomeTest::SetUp();
        ASSERT_TRUE(host.load(MORVA_MODULE_PATH)) << host.getError();
        host.start(48000.0f, blockSize);
    }
    void TearDown() override
    {
        host.unload();
        ModuleHomeTest::TearDown();
    }

    VstInt32 blockSize;
    Vst2Host host;
};
