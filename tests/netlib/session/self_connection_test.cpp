// Compiled for each level: a connection that the system joins to itself is no server.
#include "tests/netlib/session/level_connect.h"
#include "tests/support/fake_sockets.h"

#include <gmock/gmock.h>

namespace vev {
namespace {

TEST(SelfConnection, IsRefusedLikeAnAbsentServerAndLeavesNoSocket)
{
    VEVInitData init{.scale = 1, .objectCount = 4, .maxUsers = 4, .maxEvents = 8, .tcpBufferKB = 8};
    ASSERT_EQ(VEVCreate(&init), VEV_OK);
    test::sockets::streamsMeetThemselves = true;

    // It would hear its own announcement and take its own pings for the answers.
    EXPECT_EQ(connectTo("127.0.0.1", 40001), noServer);
    char text[VEV_ERROR_TEXT_SIZE];
    EXPECT_STREQ(VEVGetLastNetError(text), "Unable to connect to Lumivale server!");
    EXPECT_EQ(test::sockets::openCount(), 0);
    VEVStatusBlock status{};
    EXPECT_EQ(VEVStatus(&status), 2);
    uint32_t time = 0;
    EXPECT_EQ(VEVUpdate(&time), VEVERR_NOT_CONNECTED);
    EXPECT_EQ(VEVRelease(), VEV_OK);
}

} // namespace
} // namespace vev
