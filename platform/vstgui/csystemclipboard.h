#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace VSTGUI
{
class CXcbWindow;

// The X11 CLIPBOARD selection of the process's editor windows, by MIME type: text as
// "text/plain;charset=utf-8" (no terminating zero) and files as "text/uri-list".
using ClipboardData = std::map<std::string, std::string>;

// The process keeps one offer. While a window is open one of them owns the CLIPBOARD with
// it and answers other programs; without one the offer stays inside the process. Reading
// answers the process's own offer while it holds the selection, and asks the owner
// otherwise. Main thread only: calls from other threads are refused.
class SystemClipboard
{
public:
    static constexpr const char* kText = "text/plain;charset=utf-8";
    static constexpr const char* kUriList = "text/uri-list";
    // Bytes read from another program at most; a longer answer is refused whole.
    static constexpr size_t kReadLimit = 64u << 20;

    // "file://" and the path with what a URI cannot carry percent-encoded.
    static std::string fileURI(const std::string& path);
    // Answers the offer's serial number, or 0 when refused.
    static uint64_t set(const ClipboardData& data);
    // A read from another program ends within this, every piece of a long answer included:
    // a slower owner's paste fails rather than hold the window's thread.
    static constexpr int kReadDeadlineMilliseconds = 3000;
    // False when nothing could be read: the owner did not answer within timeoutMilliseconds,
    // or the whole answer did not come within the deadline.
    static bool get(ClipboardData& data, int timeoutMilliseconds = 1000);
    // The serial of the process's offer while it is the current content, else 0: another
    // program took the selection since.
    static uint64_t getCurrentSerial();
    // Whether a window is open, so the offer is seen by other programs.
    static bool isAvailable();

    // Told when the first window opens (true) and the last one closes (false).
    using AvailabilityListener = void (*)(bool available);
    static void setAvailabilityListener(AvailabilityListener listener);

    // For the windows.
    static void windowOpened(CXcbWindow* window);
    static void windowClosed(CXcbWindow* window);
    static void ownershipLost(CXcbWindow* window);
    static const ClipboardData& getOffer();
};
} // namespace VSTGUI
