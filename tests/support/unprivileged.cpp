// Child processes for tests, one of which gives up the power to read past permissions.
#include "tests/support/unprivileged.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test {
namespace {

// The two capabilities that let root read and list what its permissions forbid.
bool dropPermissionOverride()
{
    __user_cap_header_struct header{.version = _LINUX_CAPABILITY_VERSION_3, .pid = 0};
    __user_cap_data_struct sets[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, sets) != 0)
        return false;
    constexpr unsigned overrides = 1U << CAP_DAC_OVERRIDE | 1U << CAP_DAC_READ_SEARCH;
    sets[0].effective &= ~overrides;
    sets[0].permitted &= ~overrides;
    sets[0].inheritable &= ~overrides;
    return syscall(SYS_capset, &header, sets) == 0;
}

} // namespace

bool inChildProcess(const std::function<bool()>& check)
{
    const pid_t child = fork();
    if (child == 0)
        _exit(check() ? 0 : 1);
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool boundByPermissions(const std::function<bool()>& check)
{
    return inChildProcess([&check] { return dropPermissionOverride() && check(); });
}

} // namespace test
