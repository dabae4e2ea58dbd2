#pragma once

#include <cstddef>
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

// The listeners of a broadcaster in the order of adding, in one word: nothing, the one
// listener, or a list of several. Nearly every broadcaster is a program parameter, an
// instance holds a quarter million of them, and each has its handler alone.
class ListenerList
{
public:
    ListenerList() = default;
    ListenerList(const ListenerList& other);
    ListenerList& operator=(const ListenerList& other);
    ListenerList(ListenerList&& other) noexcept : bits(other.bits) { other.bits = 0; }
    ListenerList& operator=(ListenerList&& other) noexcept;
    ~ListenerList() { clear(); }

    bool empty() const { return bits == 0; }
    size_t size() const;
    // index < size()
    Listener* operator[](size_t index) const;
    bool contains(const Listener* listener) const;
    void push_back(Listener* listener);
    // Removes every occurrence.
    void remove(const Listener* listener);
    void clear();

private:
    using Several = std::vector<Listener*>;
    // 0 for none; a listener's address for that one alone (a listener's address is even);
    // a list's address with the lowest bit set for several, or for a null one.
    uintptr_t bits = 0;
    Several* several() const { return bits & 1 ? reinterpret_cast<Several*>(bits & ~uintptr_t(1)) : nullptr; }
};

// Kept to one list and no lock: every program parameter is a broadcaster, and an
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
    ListenerList listeners; // not owned
};
