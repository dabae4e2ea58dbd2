#pragma once

#include "cbaseobject.h"

namespace VSTGUI
{
// Sends kMsgTimer to its target every period while running. Timers fire from the frames'
// idle (fireTimers), on the editor's thread, so a target needs no lock; a target may stop or
// release its timer from inside the message.
class CVSTGUITimer : public CBaseObject
{
public:
    static const char* kMsgTimer;

    explicit CVSTGUITimer(CBaseObject* target, int32 fireTime = 100);
    ~CVSTGUITimer() override;

    bool start();
    bool stop();
    bool isRunning() const { return running; }
    // Milliseconds; the next period starts now.
    bool setFireTime(int32 newFireTime);
    int32 getFireTime() const { return fireTime; }

    // Fires every running timer whose period ended by `now` (milliseconds of the frames' clock).
    static void fireTimers(uint32_t now);
    static uint32_t getNow();

    CLASS_METHODS_NOCOPY(CVSTGUITimer, CBaseObject)

private:
    CBaseObject* target;
    int32 fireTime;
    uint32_t due = 0;
    bool running = false;
};
} // namespace VSTGUI
