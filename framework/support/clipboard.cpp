/*
 * Keeps typed byte items on a pasteboard that is either process-wide or private, and carries files
 * as file URIs. addItem, addText and addFile end in put, which stores bytes under the type from
 * getFormat; the getters look them up by that same type. Data added as a file is first written to
 * the temporary folder. Counting the items of the general board first takes in the system
 * clipboard, and passToSystem offers that board to the installed hook. Each board's mutex guards
 * its items, and hookMutex guards the hook.
 */
#include "clipboard.h"

#include "desktop.h"
#include "filenames.h"
#include "pluginidentity.h"
#include "systemclipboardlink.h"
#include "xdgfolders.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// passToSystem takes this before the board's mutex, and taking them in the other order could
// deadlock. It is held while the hook runs, so setSystemClipboardHook returns only after a running
// call has ended, and the hook itself must not call that function.
std::mutex hookMutex;
SystemClipboardHook systemHook;

std::shared_ptr<Pasteboard> generalBoard()
{
    static const std::shared_ptr<Pasteboard> board = std::make_shared<Pasteboard>();
    return board;
}

// A real folder of this user's, not reached through a link.
bool isOwnFolder(const std::string& path)
{
    struct stat info = {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
}

// Removes the clipboard's files when the module goes, before the private folder does.
struct TemporaryFolderCleaner
{
    ~TemporaryFolderCleaner()
    {
        if (!path.empty() && isOwnFolder(path))
        {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    }
    std::string path;
};

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

SystemClipboardHook setSystemClipboardHook(SystemClipboardHook hook)
{
    const std::lock_guard<std::mutex> lock(hookMutex);
    // After the swap, hook holds the previous one, which goes back to the caller.
    std::swap(systemHook, hook);
    return hook;
}

std::string pathFromFileURI(const std::string& uri)
{
    static constexpr const char* kScheme = "file://";
    std::string text = uri;
    // getItemFilePath cuts its lines at the line feed, so the carriage return of a "\r\n" ending
    // is still here.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '\0'))
        text.pop_back();
    if (text.compare(0, 7, kScheme) != 0)
        return {};
    text.erase(0, 7);
    // "file://localhost/path" names this machine too.
    if (text.compare(0, 9, "localhost") == 0)
        text.erase(0, 9);
    if (text.empty() || text[0] != '/')
        return {};
    std::string path;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '%')
        {
            path += text[i];
            continue;
        }
        if (i + 2 >= text.size())
            return {};
        const int high = hexDigit(text[i + 1]);
        const int low = hexDigit(text[i + 2]);
        // "%00" is refused because a zero byte inside the path would cut it short in the C calls
        // that use it later.
        if (high < 0 || low < 0 || (high == 0 && low == 0))
            return {};
        // "%20" gives 2 * 16 + 0 = 32, a space.
        path += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return normalizeAbsolutePath(path);
}

Clipboard::Clipboard(bool unique)
    : pasteboard(unique ? std::make_shared<Pasteboard>() : generalBoard()), unique(unique)
{
}

// The other methods use pasteboard without a null check, so a null board is replaced by a new,
// empty one. A board passed in counts as unique and is never offered to the system.
Clipboard::Clipboard(std::shared_ptr<Pasteboard> board)
    : pasteboard(board ? std::move(board) : std::make_shared<Pasteboard>()), unique(true)
{
}

std::string Clipboard::getTemporaryFolder()
{
    const std::string base = getPrivateTemporaryFolder();
    if (base.empty())
        return {};
    // Must be constructed after getPrivateTemporaryFolder has run: statics are destroyed in
    // reverse order, so any static that call sets up outlives this cleaner.
    static TemporaryFolderCleaner cleaner;
    const std::string folder = joinPath(base, kPlugInPreferenceDomain);
    // A folder left by an earlier call is fine; isOwnFolder below decides whether what exists may
    // be used.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    if (!isOwnFolder(folder))
        return {};
    cleaner.path = folder;
    return folder;
}

std::string Clipboard::writeTemporaryFile(const std::string& name, const void* data, size_t length)
{
    const std::string folder = getTemporaryFolder();
    if (folder.empty() || (!data && length > 0))
        return {};
    std::string valid = createValidFileName(name);
    if (!isValidFileName(valid))
        valid = "Untitled";
    const std::string path = joinPath(folder, CFile::createUniqueName(folder, valid));
    // O_EXCL makes the open fail if the name has been taken since createUniqueName chose it, so an
    // existing file is never overwritten.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return {};
    const auto* bytes = static_cast<const uint8_t*>(data);
    size_t written = 0;
    while (written < length)
    {
        // write may take fewer bytes than it is offered, so each round goes on from what has been
        // written so far.
        const ssize_t n = ::write(fd, bytes + written, length - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += static_cast<size_t>(n);
    }
    // close stands first in the test so that the descriptor is released after a short write too.
    // Its result counts because some file systems report a failed write only then.
    const bool complete = ::close(fd) == 0 && written == length;
    if (!complete)
    {
        ::unlink(path.c_str());
        return {};
    }
    return path;
}

void Clipboard::clear()
{
    {
        const std::lock_guard<std::mutex> lock(pasteboard->mutex);
        pasteboard->items.clear();
    }
    tempFiles.clear();
    // The folder is common to all Clipboard objects, so the files of other boards go too.
    // getTemporaryFolder makes it again at the next use.
    const std::string folder = getTemporaryFolder();
    if (!folder.empty())
    {
        // remove_all does not follow links inside.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
}

void Clipboard::put(int32_t index, const std::string& type, const void* data, size_t length)
{
    if (index < 0)
        return;
    const std::lock_guard<std::mutex> lock(pasteboard->mutex);
    auto& items = pasteboard->items;
    // Items are numbered in the order they are first written; a gap is not made.
    if (static_cast<size_t>(index) > items.size())
        return;
    // With two items on the board, index 2 appends a third, 0 and 1 add or replace a type in an
    // existing item, and 3 has been turned away above.
    if (static_cast<size_t>(index) == items.size())
        items.emplace_back();
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Null data stores an empty entry, and containsFlavor then finds the type.
    items[static_cast<size_t>(index)][type].assign(bytes, bytes + (bytes ? length : 0));
}

void Clipboard::addItem(int32_t index, const char* flavour, const void* data, size_t length)
{
    if (!flavour)
        return;
    if (std::strcmp(flavour, "FILE") == 0)
    {
        if (!data)
            return;
        // length bounds the scan, so the path may come without a terminating zero.
        const std::string path(static_cast<const char*>(data),
                               strnlen(static_cast<const char*>(data), length));
        addFile(index, CFile(path, kFileFind));
        return;
    }
    put(index, getFormat(flavour), data, length);
}

void Clipboard::addText(int32_t index, const char* text)
{
    if (text)
        addItem(index, "TEXT", text, std::strlen(text) + 1);
}

void Clipboard::addFile(int32_t index, const CFile& file)
{
    CFile copy(file);
    if (!copy.exists())
        return;
    const std::string uri = fileURI(copy.getFullPath()) + "\r\n";
    put(index, getFormat("FILE"), uri.data(), uri.size());
}

bool Clipboard::addDataAsTempFile(int32_t index, const std::string& name, const void* data, size_t length)
{
    const std::string path = writeTemporaryFile(name, data, length);
    if (path.empty())
        return false;
    tempFiles.push_back(path);
    addFile(index, CFile(path, kFileFind));
    // True means that the file was made; put still ignores an index that would leave a gap.
    return true;
}

void Clipboard::passToSystem()
{
    // Runs before either lock is taken, so a derived board can still add items here: put locks the
    // board's mutex, which is not recursive.
    prepareForSystem();
    if (unique)
        return;
    const std::lock_guard<std::mutex> hook(hookMutex);
    if (!systemHook)
        return;
    const std::lock_guard<std::mutex> lock(pasteboard->mutex);
    systemHook(*pasteboard);
}

int32_t Clipboard::getItemCount()
{
    // A paste starts by counting: the general board first takes what other programs copied.
    if (!unique)
        takeFromSystemClipboard(*pasteboard);
    const std::lock_guard<std::mutex> lock(pasteboard->mutex);
    return static_cast<int32_t>(pasteboard->items.size());
}

bool Clipboard::containsFlavor(const char* flavour)
{
    // Counting this way also refreshes the general board, while the overload with an index looks
    // only at what is already there. The lock is not held between items, so that overload checks
    // the index again each time.
    const int32_t count = getItemCount();
    for (int32_t i = 0; i < count; ++i)
        if (containsFlavor(i, flavour))
            return true;
    return false;
}

bool Clipboard::containsFlavor(int32_t index, const char* flavour)
{
    if (!flavour || index < 0)
        return false;
    const std::string type = getFormat(flavour);
    const std::lock_guard<std::mutex> lock(pasteboard->mutex);
    const auto& items = pasteboard->items;
    return static_cast<size_t>(index) < items.size() && items[static_cast<size_t>(index)].count(type) != 0;
}

std::unique_ptr<uint8_t[]> Clipboard::getItem(int32_t index, const char* flavour, size_t& length)
{
    length = 0;
    if (!flavour || index < 0)
        return nullptr;
    const std::string type = getFormat(flavour);
    const std::lock_guard<std::mutex> lock(pasteboard->mutex);
    const auto& items = pasteboard->items;
    if (static_cast<size_t>(index) >= items.size())
        return nullptr;
    const auto found = items[static_cast<size_t>(index)].find(type);
    if (found == items[static_cast<size_t>(index)].end())
        return nullptr;
    const std::vector<uint8_t>& bytes = found->second;
    // One byte more, so that a text without its zero still ends.
    auto copy = std::make_unique<uint8_t[]>(bytes.size() + 1);
    std::memcpy(copy.get(), bytes.data(), bytes.size());
    copy[bytes.size()] = 0;
    // The extra zero is not counted.
    length = bytes.size();
    return copy;
}

std::string Clipboard::getItemAsText(int32_t index)
{
    size_t length = 0;
    const auto bytes = getItem(index, "TEXT", length);
    if (!bytes)
        return {};
    const char* text = reinterpret_cast<const char*>(bytes.get());
    // addText stores "abc" as four bytes; stopping at the zero gives three characters back.
    return std::string(text, strnlen(text, length));
}

std::string Clipboard::getItemFilePath(int32_t index)
{
    size_t length = 0;
    const auto bytes = getItem(index, "FILE", length);
    if (!bytes)
        return {};
    std::string list(reinterpret_cast<const char*>(bytes.get()), length);
    // A uri-list names one file per line; "#" lines are comments.
    size_t start = 0;
    std::string uri;
    while (start < list.size())
    {
        const size_t end = list.find('\n', start);
        std::string line = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? list.size() : end + 1;
        if (!line.empty() && line[0] != '#')
        {
            uri = line;
            // Only the first file of the list is used.
            break;
        }
    }
    const std::string path = pathFromFileURI(uri);
    if (path.empty())
        return {};
    struct stat info = {};
    // stat follows links, so a link to a regular file is accepted. A file of exactly 64 MiB
    // (67108864 bytes) still passes.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<uint64_t>(info.st_size) > kClipboardFileLimit)
        return {};
    return path;
}

std::unique_ptr<CFile> Clipboard::getItemAsFile(int32_t index)
{
    const std::string path = getItemFilePath(index);
    if (path.empty())
        return nullptr;
    auto file = std::make_unique<CFile>(path, kFileFind);
    return file->exists() ? std::move(file) : nullptr;
}

std::string Clipboard::getFormat(const char* flavour) const
{
    const std::string name = flavour ? flavour : "";
    if (name == "TEXT")
        return "text/plain;charset=utf-8";
    if (name == "FILE")
        return "text/uri-list";
    // Other flavours, such as "HEX", get a type that carries the plug-in's domain, which keeps
    // them apart from the types of other programs.
    return std::string("application/x-") + kPlugInPreferenceDomain + "-" + name;
}
