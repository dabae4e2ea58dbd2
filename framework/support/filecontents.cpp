#include "filecontents.h"

#include "atomicfile.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
bool readRegularFile(int fd, std::vector<uint8_t>& data, size_t maxSize)
{
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    if (static_cast<uint64_t>(info.st_size) > maxSize)
        return false;
    // O_NONBLOCK was only for the open; left on, a locked or remote file could answer EAGAIN.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return false;

    try
    {
        // The reported size is only a hint: the file may grow while being read, and files
        // under /proc report none. The spare byte tells whether anything follows.
        std::vector<uint8_t> contents(static_cast<size_t>(info.st_size) + 1);
        size_t filled = 0;
        for (;;)
        {
            if (filled == contents.size())
            {
                if (filled > maxSize)
                    return false;
                const size_t growth = std::min(std::max<size_t>(filled, 4096), maxSize - filled);
                contents.resize(filled + growth + 1);
            }
            const ssize_t got = ::read(fd, contents.data() + filled, contents.size() - filled);
            if (got < 0)
            {
                if (errno == EINTR)
                    continue;
                return false;
            }
            if (got == 0)
                break;
            filled += static_cast<size_t>(got);
        }
        contents.resize(filled);
        data = std::move(contents);
        return true;
    }
    catch (const std::exception&)
    {
        // Out of memory, or a maxSize beyond what a vector can hold.
        return false;
    }
}

bool writeAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0)
    {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        // Nothing written and no error: give up rather than spin.
        if (written == 0)
            return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}
} // namespace

bool readFileContents(const std::string& path, std::vector<uint8_t>& data, size_t maxSize)
{
    // O_NONBLOCK keeps the open of a FIFO without a writer from hanging; fstat then refuses it.
    int fd = -1;
    do
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    const bool ok = readRegularFile(fd, data, maxSize);
    ::close(fd);
    return ok;
}

bool writeFileAtomically(const std::string& path, const uint8_t* data, size_t size)
{
    if (path.empty() || (data == nullptr && size > 0))
        return false;
    AtomicFile file;
    if (!file.open(path))
    {
        errno = file.error();
        return false;
    }
    if (!writeAll(file.descriptor(), data, size))
    {
        const int error = errno;
        file.discard();
        errno = error;
        return false;
    }
    if (!file.commit())
    {
        errno = file.error();
        return false;
    }
    return true;
}
