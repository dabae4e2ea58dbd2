#pragma once
// What the window tests of the whole instrument stand on: an X server (they skip without one),
// a connection to it for the user's pointer and keys through XTest, and a private home, so
// that the preferences and libraries the instrument finds are the test's own.
#include "xserver.h"

#include <gtest/gtest.h>

// After gtest: Xlib's macros would break its headers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdlib>
#include <filesystem>

namespace gui_test
{
class WindowTestFixture : public ::testing::Test
{
protected:
    // Derived fixtures load the instrument after this, unless it skipped or failed.
    void SetUp() override
    {
        if (!server.available())
            GTEST_SKIP() << server.reason();
        char pattern[] = "/tmp/morva-window-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        home = pattern;
        for (const char* variable : kHomeVariables)
            setenv(variable, (home / variable).c_str(), 1);
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(display, &event, &error, &major, &minor))
            GTEST_SKIP() << "no XTest on the X server";
    }
    // Derived fixtures unload the instrument before this.
    void TearDown() override
    {
        if (display)
            XCloseDisplay(display);
        display = nullptr;
        for (const char* variable : kHomeVariables)
            unsetenv(variable);
        if (!home.empty())
            std::filesystem::remove_all(home);
    }
    bool ready() const { return !IsSkipped() && !HasFatalFailure(); }

    static constexpr const char* kHomeVariables[] = {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS"};
    VSTGUI::harness::XServer server;
    std::filesystem::path home;
    Display* display = nullptr;
};
} // namespace gui_test
