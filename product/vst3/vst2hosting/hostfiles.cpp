#include "hostfiles.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace HostFiles
{
bool readFile(const char* path, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    if (!path || !*path)
        return false;
    // Not blocking: a pipe or device given as a path is refused below, not waited on.
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info{};
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0 &&
              static_cast<uint64_t>(info.st_size) <= kMaxFileSize;
    if (ok)
    {
        bytes.resize(static_cast<size_t>(info.st_size));
        size_t done = 0;
        while (done < bytes.size())
        {
            const ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += static_cast<size_t>(got);
        }
        // A file that shrank while it was read is taken as it was found.
        bytes.resize(done);
    }
    close(fd);
    if (!ok)
        bytes.clear();
    return ok;
}

bool writeFile(const char* path, const std::vector<uint8_t>& bytes)
{
    if (!path || !*path)
        return false;
    std::FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}
} // namespace HostFiles
