// The clocks over the Windows time services.
#include "platform/clock.h"

#include <windows.h>

namespace platform {

int64_t counterFrequency()
{
    LARGE_INTEGER frequency{};
    return QueryPerformanceFrequency(&frequency) ? frequency.QuadPart : 0;
}

int64_t counterTicks()
{
    LARGE_INTEGER ticks{};
    QueryPerformanceCounter(&ticks);
    return ticks.QuadPart;
}

uint32_t tickCount()
{
    return GetTickCount();
}

void sleepMs(uint32_t milliseconds)
{
    Sleep(milliseconds);
}

TimeOfDay localTime()
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return {.hour = now.wHour, .minute = now.wMinute, .second = now.wSecond, .millisecond = now.wMilliseconds};
}

} // namespace platform
