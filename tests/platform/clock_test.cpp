// The real clocks, which the other tests replace.
#include "platform/clock.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Clock, BothClocksSeeASleep)
{
    const int64_t ticks = counterTicks();
    const uint32_t milliseconds = tickCount();
    sleepMs(60);
    // The tick count may be as coarse as 16 ms.
    EXPECT_GE(tickCount() - milliseconds, 40U);
    EXPECT_GE(static_cast<double>(counterTicks() - ticks) / static_cast<double>(counterFrequency()), 0.04);
}

} // namespace
} // namespace platform
