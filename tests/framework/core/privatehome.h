#pragma once

#include "testproduct.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

// Each test keeps the library folders and preferences an instance makes in a home of its
// own: user data under root/user, machine data under root/machine, settings under root/config.
class PrivateHomeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testProduct = TestProduct();
        char pattern[] = "/tmp/morva-home-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        setenv("XDG_DATA_HOME", (root / "user").c_str(), 1);
        setenv("XDG_DATA_DIRS", (root / "machine").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        // The machine-wide library is an installer's to make; an instance only finds it.
        std::filesystem::create_directories(root / "machine/Corvane/Morva/Presets");
    }
    void TearDown() override
    {
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_DATA_DIRS");
        unsetenv("XDG_CONFIG_HOME");
        std::filesystem::remove_all(root);
    }

    std::filesystem::path root;
};
