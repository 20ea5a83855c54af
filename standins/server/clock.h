// The server's clock, by which every client sets its own.
#pragma once

#include "platform/clock.h"

#include <chrono>

namespace server {

using namespace std::chrono_literals;

// A span, or a moment on a clock that never goes back.
using Time = std::chrono::milliseconds;

inline Time now()
{
    constexpr int64_t millisecondsPerSecond = 1000;
    static const int64_t ticksPerMillisecond = platform::counterFrequency() / millisecondsPerSecond;
    return Time{platform::counterTicks() / ticksPerMillisecond};
}

// The part of the clock that message headers carry.
inline uint16_t stamp()
{
    return static_cast<uint16_t>(now().count());
}

} // namespace server
