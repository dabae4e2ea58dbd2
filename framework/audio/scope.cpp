#include "scope.h"

#include <thread>

Scope::Scope()
{
    setName("Scope");
    buffer.setSize(kBufferSize);
}

void Scope::setView(ScopeTarget* target)
{
    // Sequentially consistent on both sides: either the audio thread reads the new view, or
    // this thread sees it inside the old one and waits for it to leave.
    view.store(target);
    while (inView.load())
        std::this_thread::yield();
}

void Scope::process(float** in, float**, uint64_t count)
{
    process(in, count);
}

void Scope::process(float** in, uint64_t count)
{
    const float* x = in[0];
    float* data = buffer.getData();
    const uint64_t size = buffer.getSize();
    uint64_t i = 0;
    // States 1 and 2 use no samples, so a block that ends as the buffer fills still delivers.
    while (i < count || state == kDeliver || state == kWait)
    {
        switch (state)
        {
        case kCapture:
            while (i < count && writeIndex < size)
                data[writeIndex++] = x[i++];
            if (writeIndex >= size)
            {
                writeIndex = 0;
                state = kDeliver;
            }
            break;
        case kDeliver:
            inView.store(true);
            if (ScopeTarget* target = view.load())
                target->copyBuffer(buffer);
            inView.store(false);
            state = kWait;
            break;
        case kWait:
        {
            inView.store(true);
            ScopeTarget* target = view.load();
            const bool waiting = target != nullptr && target->isDirty();
            inView.store(false);
            if (waiting)
                return;
            state = kArm;
            break;
        }
        case kArm:
            while (i < count && !(x[i] < 0.0f))
                ++i;
            if (i < count)
            {
                ++i;
                state = kTrigger;
            }
            break;
        case kTrigger:
            while (i < count && !(x[i] >= 0.0f))
                ++i;
            if (i < count)
                state = kCapture;
            break;
        default:
            state = kCapture;
            break;
        }
    }
}
