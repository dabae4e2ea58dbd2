#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// Root passes every file permission check through its capabilities. A test of how a refused
// access is answered takes them from its own thread while it runs, so it runs as root too;
// capabilities are per thread, and the permitted set keeps them for the restore.
class PermissionChecksBind
{
public:
    PermissionChecksBind()
    {
        if (geteuid() != 0 || syscall(SYS_capget, &header, saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {saved[0], saved[1]};
        for (int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            lowered[capability / 32].effective &= ~(1u << (capability % 32));
        lowered_ = syscall(SYS_capset, &header, lowered) == 0;
    }
    ~PermissionChecksBind()
    {
        if (lowered_)
            syscall(SYS_capset, &header, saved);
    }
    PermissionChecksBind(const PermissionChecksBind&) = delete;
    PermissionChecksBind& operator=(const PermissionChecksBind&) = delete;

    // false only for a root whose capabilities could not be lowered
    bool bind() const { return geteuid() != 0 || lowered_; }

private:
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved[2]{};
    bool lowered_ = false;
};

#define MORVA_SKIP_UNLESS_PERMISSIONS_BIND(checks)                                                           \
    if (!(checks).bind())                                                                                    \
    GTEST_SKIP() << "running as root, and the file capabilities could not be lowered for this thread"
