#pragma once

#include <cstdint>
#include <vector>

class Broadcaster;

// Messages are addresses of process-wide constant texts: compare the pointer, never the text.
class Listener
{
public:
    Listener() = default;
    virtual ~Listener() = default;

    virtual void listen(Broadcaster* sender, const char* message, int32_t i1, int32_t i2, float f, void* p);
};

// Kept to one vector and no lock: every program parameter is a broadcaster, and an
// instance holds hundreds of thousands of them. A broadcaster whose broadcast runs on
// another thread than its list changes (CThread) adds its own lock.
class Broadcaster
{
public:
    Broadcaster() = default;
    virtual ~Broadcaster() = default;

    // Appends the listener unless it is already in the list.
    virtual void addListener(Listener* listener);
    // Removes every occurrence of the listener.
    virtual void removeListener(Listener* listener);
    // Calls each listener in the order of adding.
    virtual void broadcast(Broadcaster* sender, const char* message, int32_t i1, int32_t i2, float f,
                           void* p);
    // The same with this broadcaster as sender.
    virtual void broadcast(const char* message, int32_t i1, int32_t i2, float f, void* p);

protected:
    std::vector<Listener*> listeners; // not owned
};
