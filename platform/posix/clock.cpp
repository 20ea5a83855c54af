// The clocks over POSIX's monotonic and real-time clocks.
#include "platform/clock.h"

#include <cerrno>
#include <ctime>

namespace platform {
namespace {

// Derives the tick counts from the monotonic clock, which setting the system's time does not move,
// and the time of day from the real-time clock.
constexpr int64_t nanosecondsPerMillisecond = 1'000'000;
constexpr uint32_t millisecondsPerSecond = 1000;
constexpr int64_t nanosecondsPerSecond = nanosecondsPerMillisecond * millisecondsPerSecond;

} // namespace

int64_t counterFrequency()
{
    return nanosecondsPerSecond;
}

int64_t counterTicks()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * nanosecondsPerSecond + now.tv_nsec;
}

uint32_t tickCount()
{
    // The cast keeps the low 32 bits, so the count starts again at 0 after about 49.7 days.
    return static_cast<uint32_t>(counterTicks() / nanosecondsPerMillisecond);
}

void sleepMs(uint32_t milliseconds)
{
    // 2500 ms become 2 s and 500,000,000 ns; nanosleep refuses a nanosecond part of a whole second
    // or more.
    timespec left{.tv_sec = milliseconds / millisecondsPerSecond,
                  .tv_nsec = milliseconds % millisecondsPerSecond * nanosecondsPerMillisecond};
    // An interrupted nanosleep stores the remaining time in left, so the next turn sleeps only
    // that.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

TimeOfDay localTime()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    return {.hour = static_cast<uint16_t>(local.tm_hour),
            .minute = static_cast<uint16_t>(local.tm_min),
            .second = static_cast<uint16_t>(local.tm_sec),
            .millisecond = static_cast<uint16_t>(now.tv_nsec / nanosecondsPerMillisecond)};
}

} // namespace platform
