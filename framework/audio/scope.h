#pragma once

#include "audioobject.h"
#include "buffer.h"
#include "scopetarget.h"

#include <atomic>
#include <cstdint>

// Triggered capture of channel 0 for a scope view: fills its buffer, delivers it, waits
// until the view has drawn it, then starts the next capture on the first sample at or above
// 0 that follows one below 0.
class Scope : public AudioObject
{
public:
    static constexpr uint64_t kBufferSize = 88200;

    enum State : int32_t
    {
        kCapture = 0,
        kDeliver = 1,
        kWait = 2,
        kArm = 3,
        kTrigger = 4
    };

    Scope();

    // Main thread. Once it returns, the audio thread no longer calls the previous view, so
    // that view may be destroyed.
    void setView(ScopeTarget* target);
    ScopeTarget* getView() const { return view.load(); }
    // Consumes count samples of channel 0, keeping its state between blocks.
    void process(float** in, uint64_t count);
    using AudioObject::process;
    // The capture only: out is not written.
    void process(float** in, float** out, uint64_t count) override;

    int32_t state = kCapture;
    uint64_t writeIndex = 0;
    Buffer buffer;
    std::atomic<ScopeTarget*> view{nullptr};
    // Up while the audio thread is inside a call to the view.
    std::atomic<bool> inView{false};
};
