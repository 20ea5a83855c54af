// Pointer probes for Linux.
//
// Catching the fault would take a signal handler, which a library has no business installing. Instead the kernel is
// asked to touch one word of each page, through futex operations that have no other effect, and answers EFAULT.
#include "platform/probe.h"

#include <cerrno>
#include <cstdint>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {
namespace {

// Compares the word with 0, then wakes and moves no waiter whatever the outcome.
bool kernelCanRead(uintptr_t word)
{
    uint32_t unused = 0;
    return syscall(SYS_futex, word, FUTEX_CMP_REQUEUE_PRIVATE, 0, 0L, &unused, 0) >= 0 || errno == EAGAIN;
}

// Adds 0 to the word atomically, so another thread's write to it cannot be lost.
bool kernelCanWrite(uintptr_t word)
{
    uint32_t unused = 0;
    constexpr int addZero = FUTEX_OP(FUTEX_OP_ADD, 0, FUTEX_OP_CMP_EQ, 0);
    return syscall(SYS_futex, &unused, FUTEX_WAKE_OP_PRIVATE, 0, 0L, word, addZero) >= 0;
}

bool everyPageAllows(bool (*access)(uintptr_t), const void* start, size_t size)
{
    const auto first = reinterpret_cast<uintptr_t>(start);
    if (start == nullptr || size > UINTPTR_MAX - first)
        return false;
    if (size == 0)
        return true;

    const auto pageSize = static_cast<uintptr_t>(getpagesize());
    const uintptr_t lastPage = (first + size - 1) / pageSize;
    const int callersError = errno;
    bool allowed = true;
    for (uintptr_t page = first / pageSize; allowed && page <= lastPage; ++page)
        allowed = access(page * pageSize);
    errno = callersError;
    return allowed;
}

} // namespace

bool isReadable(const void* start, size_t size)
{
    return everyPageAllows(kernelCanRead, start, size);
}

bool isWritable(const void* start, size_t size)
{
    return everyPageAllows(kernelCanWrite, start, size);
}

} // namespace platform
