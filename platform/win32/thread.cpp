// Thread priority and critical sections over those of Windows.
#include "platform/thread.h"

#include <new>
#include <windows.h>

namespace platform {

int threadPriority()
{
    return GetThreadPriority(GetCurrentThread());
}

int highestThreadPriority(int)
{
    return THREAD_PRIORITY_HIGHEST;
}

bool setThreadPriority(int priority)
{
    return SetThreadPriority(GetCurrentThread(), priority) != FALSE;
}

struct CriticalSection {
    CRITICAL_SECTION system;
};

CriticalSection* createCriticalSection()
{
    auto* section = new (std::nothrow) CriticalSection;
    if (section != nullptr)
        InitializeCriticalSection(&section->system);
    return section;
}

void deleteCriticalSection(CriticalSection* section)
{
    if (section != nullptr)
        DeleteCriticalSection(&section->system);
    delete section;
}

void enterCriticalSection(CriticalSection& section)
{
    EnterCriticalSection(&section.system);
}

void leaveCriticalSection(CriticalSection& section)
{
    LeaveCriticalSection(&section.system);
}

} // namespace platform
