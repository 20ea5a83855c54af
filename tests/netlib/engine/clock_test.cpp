// The engine clock, and how the server sets and corrects it.
#include "tests/netlib/engine/fixture.h"

namespace kn {
namespace {

TEST(Clock, RunsFromTheServersTimePlusTheLatencyAndStandsBetweenLatches)
{
    kn_set_latency(40);
    kn_set_clock(1000);
    EXPECT_EQ(kn_live_time(), 1040);
    // The frame time stays at 0 until the first latch, however the live clock is set.
    EXPECT_EQ(kn_get_time(), 0);

    kn_latch_frame_time();
    // Live time rounds to the nearest millisecond: 1040.499 still reads 1040, and 1040.5 reads
    // 1041.
    test::clock::advance(499us);
    EXPECT_EQ(kn_live_time(), 1040);
    test::clock::advance(1us);
    EXPECT_EQ(kn_live_time(), 1041);

    // Times have 16 bits: 65520 + 40 is 65560, which wraps to 24. After 66 seconds, 66024 wraps to
    // 488.
    kn_set_clock(65520);
    EXPECT_EQ(kn_live_time(), 24);
    test::clock::advance(66s);
    EXPECT_EQ(kn_live_time(), 488);
    EXPECT_EQ(kn_get_time(), 1040);
}

TEST(Clock, FallsBackOnTheTickCount)
{
    test::clock::removeCounter();
    kn_set_clock(100);
    // The fake clock stands still by itself, so without this the busy wait would not end.
    const test::clock::Meanwhile passing([] { test::clock::advance(1ms); });
    kn_busy_wait_ms(250);
    EXPECT_NEAR(kn_live_time(), 353, 2);
}

using ServerClock = Connected;

TEST_F(ServerClock, IsSetByATimeMessageAndCorrectedByFiveOffsetsThatAgree)
{
    kn_set_latency(5);
    // Offsets are signed 16-bit numbers, low byte first: 1100 is 17 and e7ff is -25. All rows
    // share one connection, so their order matters: the third would be corrected again if the
    // second's samples were still there.
    const struct {
        std::vector<const char*> offsets;
        int correction;
    } cases[] = {
        {{"4100"}, 0},                                   // one sample among the empty ones
        {{"1100", "1100", "1100", "1100", "1100"}, -12}, // 17, less the latency
        {{"1100"}, 0},                                   // a correction empties the ring
        {{"0f00", "0f00", "0f00", "0500", "0f00", "0f00", "0f00", "0f00", "0f00"}, 0}, // 10 is tolerated
        {{"0500", "2d00", "2d00", "2d00", "2d00"}, 0},                                 // one disagrees
        {{"e7ff", "e7ff", "e7ff", "e7ff", "e5ff"}, 30},                                // -30.4
    };
    for (const auto& row : cases) {
        // Puts the clock back to 4995 + 5 = 5000 before the row's offsets arrive.
        Bytes bytes = message(23, "", 4995);
        for (const char* offset : row.offsets)
            bytes = bytes + message(42, offset);
        deliver(bytes);
        EXPECT_EQ(kn_get_time(), 5000 + row.correction) << row.offsets[0];
    }
}

} // namespace
} // namespace kn
