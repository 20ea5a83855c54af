// Thread priority as the nice value, which Linux keeps per thread; critical sections as recursive mutexes.
#include "platform/thread.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <sys/resource.h>

namespace platform {
namespace {

constexpr id_t callingThread = 0;
constexpr int highestNiceness = -10;

} // namespace

int threadPriority()
{
    return getpriority(PRIO_PROCESS, callingThread);
}

int highestThreadPriority(int current)
{
    // A thread that already stands higher might not be allowed back.
    return std::min(highestNiceness, current);
}

bool setThreadPriority(int priority)
{
    return setpriority(PRIO_PROCESS, callingThread, priority) == 0;
}

struct CriticalSection {
    std::recursive_mutex mutex;
};

CriticalSection* createCriticalSection()
{
    return new (std::nothrow) CriticalSection;
}

void deleteCriticalSection(CriticalSection* section)
{
    delete section;
}

void enterCriticalSection(CriticalSection& section)
{
    section.mutex.lock();
}

void leaveCriticalSection(CriticalSection& section)
{
    section.mutex.unlock();
}

} // namespace platform
