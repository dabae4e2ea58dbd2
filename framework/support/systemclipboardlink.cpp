/*
 * Mirrors the pasteboard to the system clipboard and back. While a window is open, offerBoard is
 * the installed hook: it flattens the board's items into one text and one file list, and keeps the
 * serial of that offer in boardOffer. takeFromSystemClipboard compares this serial with the
 * current one and rebuilds the items only from a foreign offer. The static link object registers
 * windowsChanged before main runs.
 */
#include "systemclipboardlink.h"

#include "csystemclipboard.h"

#include <atomic>

namespace
{
using VSTGUI::ClipboardData;
using VSTGUI::SystemClipboard;

// The serial of the board's last offer: while it is current the CLIPBOARD holds the board.
std::atomic<uint64_t> boardOffer{0};

// Zeros inside the data stay; only those at the end go, so joined pieces have none between them.
std::string withoutTrailingZeros(const std::vector<uint8_t>& bytes)
{
    std::string text(bytes.begin(), bytes.end());
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    return text;
}

void offerBoard(const Pasteboard& board)
{
    // Texts of all items as lines; every item's files as one list.
    std::string text, uris;
    for (const auto& item : board.items)
    {
        if (auto found = item.find(SystemClipboard::kText); found != item.end())
        {
            if (!text.empty())
                text += '\n';
            text += withoutTrailingZeros(found->second);
        }
        if (auto found = item.find(SystemClipboard::kUriList); found != item.end())
        {
            std::string list = withoutTrailingZeros(found->second);
            // Each list ends in exactly one CRLF, whatever it had: "a\n" and "b" give
            // "a\r\nb\r\n".
            while (!list.empty() && (list.back() == '\n' || list.back() == '\r'))
                list.pop_back();
            if (!list.empty())
                uris += list + "\r\n";
        }
    }
    ClipboardData data;
    if (!text.empty())
        data[SystemClipboard::kText] = text;
    if (!uris.empty())
        data[SystemClipboard::kUriList] = uris;
    boardOffer.store(SystemClipboard::set(data));
}

// Installed while a window is open; what was installed before comes back when the last closes.
SystemClipboardHook& previousHook()
{
    // Built on first use, so it exists even if windowsChanged is called during static
    // initialization.
    static SystemClipboardHook hook;
    return hook;
}

void windowsChanged(bool available)
{
    if (available)
        previousHook() = setSystemClipboardHook(&offerBoard);
    else
        setSystemClipboardHook(std::move(previousHook()));
}

struct Link
{
    Link() { SystemClipboard::setAvailabilityListener(&windowsChanged); }
} link;
} // namespace

bool takeFromSystemClipboard(Pasteboard& board)
{
    if (!SystemClipboard::isAvailable())
        return false;
    // Serial 0 never counts as our own offer, since boardOffer also starts at 0.
    const uint64_t current = SystemClipboard::getCurrentSerial();
    if (current != 0 && current == boardOffer.load())
        return false;
    ClipboardData data;
    if (!SystemClipboard::get(data))
        return false;
    std::vector<std::map<std::string, std::vector<uint8_t>>> items;
    // A file list gives one item per file; text alone gives one text item.
    if (auto uris = data.find(SystemClipboard::kUriList); uris != data.end())
    {
        const std::string& list = uris->second;
        size_t start = 0;
        while (start < list.size())
        {
            size_t end = list.find('\n', start);
            if (end == std::string::npos)
                end = list.size();
            std::string line = list.substr(start, end - start);
            start = end + 1;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // In a URI list, lines starting with "#" are comments.
            if (line.empty() || line[0] == '#')
                continue;
            line += "\r\n";
            items.push_back({{SystemClipboard::kUriList, std::vector<uint8_t>(line.begin(), line.end())}});
        }
    }
    // Also reached when the list held nothing but comments.
    if (auto text = data.find(SystemClipboard::kText); items.empty() && text != data.end())
    {
        std::vector<uint8_t> bytes(text->second.begin(), text->second.end());
        // The terminating zero is taken off again by withoutTrailingZeros when the board is
        // offered.
        bytes.push_back(0);
        items.push_back({{SystemClipboard::kText, std::move(bytes)}});
    }
    if (items.empty())
        return false;
    // Locked only now, so the board is not held while the clipboard is read.
    const std::lock_guard<std::mutex> lock(board.mutex);
    board.items = std::move(items);
    return true;
}
