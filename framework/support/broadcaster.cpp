#include "broadcaster.h"

#include <algorithm>

void Listener::listen(Broadcaster*, const char*, int32_t, int32_t, float, void*) {}

ListenerList::ListenerList(const ListenerList& other)
{
    *this = other;
}

ListenerList& ListenerList::operator=(const ListenerList& other)
{
    if (this == &other)
        return *this;
    clear();
    if (const Several* list = other.several())
    {
        if (!list->empty())
            bits = reinterpret_cast<uintptr_t>(new Several(*list)) | 1;
    }
    else
        bits = other.bits;
    return *this;
}

ListenerList& ListenerList::operator=(ListenerList&& other) noexcept
{
    if (this != &other)
    {
        clear();
        bits = other.bits;
        other.bits = 0;
    }
    return *this;
}

size_t ListenerList::size() const
{
    if (const Several* list = several())
        return list->size();
    return bits ? 1 : 0;
}

Listener* ListenerList::operator[](size_t index) const
{
    if (const Several* list = several())
        return (*list)[index];
    return reinterpret_cast<Listener*>(bits);
}

bool ListenerList::contains(const Listener* listener) const
{
    if (const Several* list = several())
        return std::find(list->begin(), list->end(), listener) != list->end();
    return bits && reinterpret_cast<const Listener*>(bits) == listener;
}

void ListenerList::push_back(Listener* listener)
{
    if (Several* list = several())
    {
        list->push_back(listener);
        return;
    }
    if (!bits && listener)
    {
        bits = reinterpret_cast<uintptr_t>(listener);
        return;
    }
    auto* list = new Several;
    if (bits)
        list->push_back(reinterpret_cast<Listener*>(bits));
    list->push_back(listener);
    bits = reinterpret_cast<uintptr_t>(list) | 1;
}

void ListenerList::remove(const Listener* listener)
{
    if (Several* list = several())
    {
        std::erase(*list, listener);
        // A broadcast walking the list by index stops at the new size.
        if (list->empty())
            clear();
    }
    else if (bits && reinterpret_cast<const Listener*>(bits) == listener)
        bits = 0;
}

void ListenerList::clear()
{
    delete several();
    bits = 0;
}

void Broadcaster::addListener(Listener* listener)
{
    if (!listeners.contains(listener))
        listeners.push_back(listener);
}

void Broadcaster::removeListener(Listener* listener)
{
    listeners.remove(listener);
}

void Broadcaster::broadcast(Broadcaster* sender, const char* message, int32_t i1, int32_t i2, float f,
                            void* p)
{
    // By index, so a list changed from inside listen() is never read past its end.
    for (size_t i = 0; i < listeners.size(); ++i)
        listeners[i]->listen(sender, message, i1, i2, f, p);
}

void Broadcaster::broadcast(const char* message, int32_t i1, int32_t i2, float f, void* p)
{
    broadcast(this, message, i1, i2, f, p);
}
