// The system's clocks, and sleeping.
#pragma once

#include <cstdint>

namespace platform {

// Ticks per second of the performance counter, or 0 if the machine has none.
int64_t counterFrequency();

// The performance counter. It never goes back, and starts from no particular moment.
int64_t counterTicks();

// Milliseconds since the system started, wrapping after 49 days.
uint32_t tickCount();

void sleepMs(uint32_t milliseconds);

struct TimeOfDay {
    uint16_t hour;
    uint16_t minute;
    uint16_t second;
    uint16_t millisecond;
};

TimeOfDay localTime();

} // namespace platform
