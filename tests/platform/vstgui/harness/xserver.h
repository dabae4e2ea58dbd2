#pragma once

#include <string>
#include <sys/types.h>

namespace VSTGUI::harness
{
// An X server for window tests: the one $DISPLAY names when it answers, else a private Xvfb
// started here and stopped with this object. When neither is possible, `available()` is
// false and `reason()` says why, for the test to skip with.
class XServer
{
public:
    XServer();
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool available() const { return ready; }
    const std::string& reason() const { return why; }
    // True when the server is the private Xvfb started here, which a test may reconfigure.
    bool isPrivate() const { return pid > 0; }

private:
    bool startXvfb();

    pid_t pid = -1;
    bool ready = false;
    std::string why;
    std::string previousDisplay;
    bool hadDisplay = false;
};
} // namespace VSTGUI::harness
