#include "broadcaster.h"

#include <algorithm>

void Listener::listen(Broadcaster*, const char*, int32_t, int32_t, float, void*) {}

void ListenerList::push_back(Listener* listener)
{
    if (!items)
        items = std::make_unique<std::vector<Listener*>>();
    items->push_back(listener);
}

void ListenerList::remove(Listener* listener)
{
    if (items)
        std::erase(*items, listener);
}

void Broadcaster::addListener(Listener* listener)
{
    if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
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
