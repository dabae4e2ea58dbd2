#pragma once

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
