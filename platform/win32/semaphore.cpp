// Counting semaphores over unnamed Windows semaphores.
#include "platform/semaphore.h"

#include <windows.h>

namespace platform {

SystemSemaphore* createSemaphore(uint32_t initialCount, uint32_t maximumCount)
{
    return static_cast<SystemSemaphore*>(
        CreateSemaphoreA(nullptr, static_cast<LONG>(initialCount), static_cast<LONG>(maximumCount), nullptr));
}

bool closeSemaphore(SystemSemaphore* semaphore)
{
    return CloseHandle(semaphore) != FALSE;
}

bool waitForSemaphore(SystemSemaphore* semaphore)
{
    return WaitForSingleObject(semaphore, INFINITE) == WAIT_OBJECT_0;
}

bool releaseSemaphore(SystemSemaphore* semaphore)
{
    return ReleaseSemaphore(semaphore, 1, nullptr) != FALSE;
}

} // namespace platform
