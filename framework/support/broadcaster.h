#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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

// The listeners of a broadcaster in the order of adding. One pointer while nothing listens:
// nearly every broadcaster is a program parameter, and nearly all of them have no list.
class ListenerList
{
public:
    ListenerList() = default;
    ListenerList(const ListenerList& other)
        : items(other.empty() ? nullptr : std::make_unique<std::vector<Listener*>>(*other.items))
    {
    }
    ListenerList& operator=(const ListenerList& other)
    {
        if (this != &other)
            items = other.empty() ? nullptr : std::make_unique<std::vector<Listener*>>(*other.items);
        return *this;
    }
    ListenerList(ListenerList&&) noexcept = default;
    ListenerList& operator=(ListenerList&&) noexcept = default;

    bool empty() const { return !items || items->empty(); }
    size_t size() const { return items ? items->size() : 0; }
    Listener* operator[](size_t index) const { return (*items)[index]; }
    Listener* front() const { return items->front(); }
    Listener* const* begin() const { return items ? items->data() : nullptr; }
    Listener* const* end() const { return begin() + size(); }
    void push_back(Listener* listener);
    // Removes every occurrence.
    void remove(Listener* listener);
    void clear() { items.reset(); }

private:
    std::unique_ptr<std::vector<Listener*>> items;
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
