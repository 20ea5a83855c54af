// Counting semaphores, and the manager that closes whichever are left when a system ends.
#pragma once

#include "codechost/memory.h"
#include "codechost/record_list.h"
#include "platform/semaphore.h"

namespace zpk {

struct SemManager;

struct Semaphore {
    static constexpr uint32_t liveMagic = 0x89498191;
    static constexpr uint32_t maximumCount = 0x7FFF;

    uint32_t magic = liveMagic;
    SemManager* owner;
    Semaphore* next;
    Semaphore* previous;
    platform::SystemSemaphore* handle;
};

// Semaphores are made and closed at start-up and cleanup only, so the list has no lock that anybody takes.
struct SemManager {
    static constexpr uint32_t liveMagic = 0x47126754;

    uint32_t magic = liveMagic;
    MemManager* memory;
    ErrorRecord* errors;
    RecordList<Semaphore> semaphores;
    Semaphore* lock;
};

Status zprSemManagerCreate(MemManager* memory, ErrorRecord* errors, SemManager** out);

// The manager stays if one of its semaphores does not close.
Status zprSemManagerDestroy(SemManager** manager);

// Takes the low 16 bits of the count.
Status zprSemCreate(SemManager* manager, uint32_t initialCount, Semaphore** out);
Status zprSemClose(Semaphore** semaphore);
Status zprSemWait(Semaphore* semaphore);
Status zprSemRelease(Semaphore* semaphore);

// Holds a semaphore of count 1 as a lock for a scope. It is not re-entrant.
class SemaphoreLock {
public:
    explicit SemaphoreLock(Semaphore* semaphore) : semaphore_(semaphore), status_(zprSemWait(semaphore)) {}
    SemaphoreLock(const SemaphoreLock&) = delete;
    SemaphoreLock& operator=(const SemaphoreLock&) = delete;

    ~SemaphoreLock()
    {
        if (status_ == ZPR_OK)
            zprSemRelease(semaphore_);
    }

    // Why the lock is not held, or 0.
    Status status() const { return status_; }

private:
    Semaphore* semaphore_;
    Status status_;
};

} // namespace zpk
