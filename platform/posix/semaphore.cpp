// Counting semaphores with a maximum, which POSIX's own do not have.
#include "platform/semaphore.h"

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <new>

namespace platform {

// Keeps a count between 0 and a maximum under one mutex: waiting sleeps while it is 0 and then
// takes one, releasing adds one and wakes one waiter. No thread may still be using a semaphore
// when it is closed.
struct SystemSemaphore {
    uint32_t count;
    uint32_t maximum;
    std::mutex mutex;
    std::condition_variable raised;
};

SystemSemaphore* createSemaphore(uint32_t initialCount, uint32_t maximumCount)
{
    if (initialCount > maximumCount) {
        errno = EINVAL;
        return nullptr;
    }
    return new (std::nothrow) SystemSemaphore{.count = initialCount, .maximum = maximumCount};
}

bool closeSemaphore(SystemSemaphore* semaphore)
{
    delete semaphore;
    return true;
}

bool waitForSemaphore(SystemSemaphore* semaphore)
{
    std::unique_lock lock(semaphore->mutex);
    // The count is tested again under the lock after each wake-up, as another thread may have
    // taken it first.
    semaphore->raised.wait(lock, [semaphore] { return semaphore->count > 0; });
    --semaphore->count;
    return true;
}

bool releaseSemaphore(SystemSemaphore* semaphore)
{
    const std::lock_guard lock(semaphore->mutex);
    // With a maximum of 2 and a count of 0, the third release in a row fails.
    if (semaphore->count == semaphore->maximum) {
        errno = EOVERFLOW;
        return false;
    }
    ++semaphore->count;
    semaphore->raised.notify_one();
    return true;
}

} // namespace platform
