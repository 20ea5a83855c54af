// Counting semaphores and their manager.
#include "codechost/semaphores.h"

#include "platform/last_error.h"

namespace zpk {
namespace {

// Validates the semaphore, makes one call on its handle and records that call's failure.
Status callSystem(Semaphore* semaphore, bool (*call)(platform::SystemSemaphore*), Status failure)
{
    if (!isLive(semaphore))
        return ZPRERR_BAD_SEMAPHORE;
    if (!call(semaphore->handle))
        return zprErrorSet(failure, platform::lastError(), semaphore->owner->errors);
    return ZPR_OK;
}

} // namespace

Status zprSemManagerCreate(MemManager* memory, ErrorRecord* errors, SemManager** out)
{
    Owned<SemManager> manager;
    if (allocate(memory, manager) != ZPR_OK)
        return zprErrorSet(ZPRERR_ALLOC_SEM_MANAGER, sizeof(SemManager), errors);
    manager->memory = memory;
    manager->errors = errors;
    if (const Status status = zprSemCreate(manager.get(), 1, &manager->lock))
        return status;
    *out = manager.release();
    return ZPR_OK;
}

Status zprSemManagerDestroy(SemManager** manager)
{
    if (!isLive(*manager))
        return ZPRERR_BAD_SEM_MANAGER;
    while (Semaphore* semaphore = (*manager)->semaphores.first) {
        if (const Status status = zprSemClose(&semaphore))
            return status;
    }
    return destroyRecord((*manager)->memory, manager);
}

Status zprSemCreate(SemManager* manager, uint32_t initialCount, Semaphore** out)
{
    if (!isLive(manager))
        return ZPRERR_BAD_SEM_MANAGER;
    Owned<Semaphore> semaphore;
    if (allocate(manager->memory, semaphore) != ZPR_OK)
        return zprErrorSet(ZPRERR_ALLOC_SEMAPHORE, sizeof(Semaphore), manager->errors);
    semaphore->handle = platform::createSemaphore(static_cast<uint16_t>(initialCount), Semaphore::maximumCount);
    if (semaphore->handle == nullptr)
        return zprErrorSet(ZPRERR_SEM_CREATE, platform::lastError(), manager->errors);
    semaphore->owner = manager;
    manager->semaphores.pushFront(*semaphore);
    *out = semaphore.release();
    return ZPR_OK;
}

Status zprSemClose(Semaphore** semaphore)
{
    if (const Status status = callSystem(*semaphore, platform::closeSemaphore, ZPRERR_SEM_CLOSE))
        return status;
    SemManager& manager = *(*semaphore)->owner;
    manager.semaphores.remove(**semaphore);
    return destroyRecord(manager.memory, semaphore);
}

Status zprSemWait(Semaphore* semaphore)
{
    return callSystem(semaphore, platform::waitForSemaphore, ZPRERR_SEM_WAIT);
}

Status zprSemRelease(Semaphore* semaphore)
{
    return callSystem(semaphore, platform::releaseSemaphore, ZPRERR_SEM_RELEASE);
}

} // namespace zpk
