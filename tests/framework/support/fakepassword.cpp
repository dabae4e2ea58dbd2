/*
 * Answers password lookups for the current user from a home folder that a test sets, and hands
 * them on to the C library while faking is off. The setters and the lookup share the state below
 * under one mutex, which is released before the real lookup runs.
 */
#include "fakepassword.h"

#include <cerrno>
#include <cstring>
#include <mutex>

#include <dlfcn.h>
#include <pwd.h>
#include <unistd.h>

namespace
{
std::mutex fakeLock;
// Kept apart from fakeHome because an empty fakeHome while faking means that the user has no
// entry.
bool faking = false;
std::optional<std::string> fakeHome;
} // namespace

void setFakePasswordHome(std::optional<std::string> home)
{
    const std::lock_guard<std::mutex> lock(fakeLock);
    faking = true;
    fakeHome = std::move(home);
}

void clearFakePasswordHome()
{
    const std::lock_guard<std::mutex> lock(fakeLock);
    faking = false;
    fakeHome.reset();
}

// Defined in the test program, this stands in for the C library's lookup for every caller
// linked into it.
extern "C" int getpwuid_r(uid_t uid, passwd* entry, char* buffer, size_t size, passwd** found)
{
    {
        const std::lock_guard<std::mutex> lock(fakeLock);
        if (faking)
        {
            *found = nullptr;
            if (!fakeHome || uid != ::geteuid())
                return 0;
            // The text needs its terminator too: a home of 10 characters fits a buffer of 11.
            // ERANGE tells the caller to retry with a larger one.
            if (fakeHome->size() + 1 > size)
                return ERANGE;
            std::memcpy(buffer, fakeHome->c_str(), fakeHome->size() + 1);
            *entry = passwd{};
            entry->pw_name = buffer + fakeHome->size(); // the empty text after the home
            entry->pw_passwd = entry->pw_name;
            entry->pw_gecos = entry->pw_name;
            entry->pw_shell = entry->pw_name;
            entry->pw_dir = buffer;
            entry->pw_uid = uid;
            entry->pw_gid = ::getegid();
            *found = entry;
            return 0;
        }
    }
    using Lookup = int (*)(uid_t, passwd*, char*, size_t, passwd**);
    // RTLD_NEXT finds the definition after this one; a call by name would come back here.
    static const Lookup real = reinterpret_cast<Lookup>(::dlsym(RTLD_NEXT, "getpwuid_r"));
    return real ? real(uid, entry, buffer, size, found) : ENOSYS;
}
