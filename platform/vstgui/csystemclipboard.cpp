#include "csystemclipboard.h"

#include "cxcbwindow.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace VSTGUI
{
namespace
{
struct Registry
{
    std::vector<CXcbWindow*> windows;
    CXcbWindow* owner = nullptr;
    ClipboardData offer;
    uint64_t serial = 0;
    // Cleared when another program takes the selection.
    bool current = false;
    std::thread::id mainThread;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

std::atomic<SystemClipboard::AvailabilityListener> availabilityListener{nullptr};

// The windows' connections belong to the thread that drives them.
bool onMainThread()
{
    Registry& r = registry();
    return r.windows.empty() ? (r.mainThread == std::thread::id() || r.mainThread == std::this_thread::get_id())
                             : r.mainThread == std::this_thread::get_id();
}

void claim(Registry& r)
{
    r.owner = nullptr;
    for (CXcbWindow* window : r.windows)
        if (window->takeClipboard())
        {
            r.owner = window;
            return;
        }
}
} // namespace

std::string SystemClipboard::fileURI(const std::string& path)
{
    static const char* const hex = "0123456789ABCDEF";
    std::string uri = "file://";
    for (unsigned char c : path)
    {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            (c != 0 && std::strchr("/-._~!$&'()*+,;=:@", c)))
            uri += char(c);
        else
        {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

uint64_t SystemClipboard::set(const ClipboardData& data)
{
    if (!onMainThread())
        return 0;
    Registry& r = registry();
    r.offer = data;
    r.serial += 1;
    r.current = true;
    claim(r);
    return r.serial;
}

bool SystemClipboard::get(ClipboardData& data, int timeoutMilliseconds)
{
    if (!onMainThread())
        return false;
    Registry& r = registry();
    if (r.current)
    {
        data = r.offer;
        return true;
    }
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kReadDeadlineMilliseconds);
    for (CXcbWindow* window : r.windows)
        if (window->readClipboard(data, timeoutMilliseconds, deadline))
            return true;
    return false;
}

uint64_t SystemClipboard::getCurrentSerial()
{
    const Registry& r = registry();
    return r.current ? r.serial : 0;
}

bool SystemClipboard::isAvailable()
{
    return !registry().windows.empty();
}

void SystemClipboard::setAvailabilityListener(AvailabilityListener listener)
{
    availabilityListener.store(listener);
}

void SystemClipboard::windowOpened(CXcbWindow* window)
{
    Registry& r = registry();
    if (r.windows.empty())
        r.mainThread = std::this_thread::get_id();
    r.windows.push_back(window);
    // What was copied before any window opened goes out with the first one.
    if (r.current && !r.owner && !r.offer.empty())
        claim(r);
    if (r.windows.size() == 1)
        if (const AvailabilityListener listener = availabilityListener.load())
            listener(true);
}

void SystemClipboard::windowClosed(CXcbWindow* window)
{
    Registry& r = registry();
    auto found = std::find(r.windows.begin(), r.windows.end(), window);
    if (found == r.windows.end())
        return;
    r.windows.erase(found);
    // Another window of the process goes on answering for the offer.
    if (r.owner == window)
    {
        r.owner = nullptr;
        if (r.current)
            claim(r);
    }
    if (r.windows.empty())
    {
        r.mainThread = std::thread::id();
        if (const AvailabilityListener listener = availabilityListener.load())
            listener(false);
    }
}

void SystemClipboard::ownershipLost(CXcbWindow* window)
{
    Registry& r = registry();
    if (r.owner != window)
        return;
    r.owner = nullptr;
    r.current = false;
    r.offer.clear();
}

const ClipboardData& SystemClipboard::getOffer()
{
    return registry().offer;
}
} // namespace VSTGUI
