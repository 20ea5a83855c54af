// Counting semaphores. After a failure lastError() says why.
#pragma once

#include <cstdint>

namespace platform {

struct SystemSemaphore;

// Null on failure, also when the initial count is above the maximum.
SystemSemaphore* createSemaphore(uint32_t initialCount, uint32_t maximumCount);
bool closeSemaphore(SystemSemaphore* semaphore);

// Waits, without a time-out, until the count is above 0, and lowers it.
bool waitForSemaphore(SystemSemaphore* semaphore);

// Raises the count; fails at the maximum.
bool releaseSemaphore(SystemSemaphore* semaphore);

} // namespace platform
