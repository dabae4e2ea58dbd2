#pragma once
// A window test of the VST 2.4 instrument as a host runs it: the module loaded from disk,
// started, idled as a host's window thread idles its editor, and typed on through XTest.
#include "vst2host.h"
#include "windowtestfixture.h"

#include <X11/keysym.h>

#include <chrono>
#include <thread>

namespace gui_test
{
class Vst2WindowTestFixture : public WindowTestFixture
{
protected:
    // Called by derived fixtures' SetUp once this fixture's part is ready.
    void loadInstrument(const char* path)
    {
        ASSERT_TRUE(host.load(path)) << host.getError();
        host.start(48000.0f, 256);
    }
    void TearDown() override
    {
        host.unload();
        WindowTestFixture::TearDown();
    }

    void idle(int times = 5)
    {
        for (int i = 0; i < times; ++i)
        {
            host.dispatch(effEditIdle);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    void press(KeySym symbol, int idles = 2)
    {
        const KeyCode code = XKeysymToKeycode(display, symbol);
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        XFlush(display);
        idle(idles);
    }

    Vst2Host host;
};
} // namespace gui_test
