// What real sockets and a real heap cannot be made to do on cue.
#include "netlib/engine/engine.h"
#include "netlib/engine/transport/channels.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_heap.h"
#include "tests/support/fake_sockets.h"

#include <gmock/gmock.h>

namespace kn {
namespace {

using namespace std::chrono_literals;

constexpr ServerAddress server{{127, 0, 0, 1}, 2000};

TEST(Failures, StartUpReportsALackOfSocketsOrMemory)
{
    test::sockets::canStart = false;
    // A start refused for lack of sockets does not use up the single start, and neither does one
    // that runs out of memory, so the loop can try again.
    EXPECT_EQ(kn_init(2, 2, 0), KN_WARN);
    test::sockets::canStart = true;

    // Without objects the pools stay uncreated, so that each of the other allocations can fail in turn.
    size_t successes = 0;
    for (;; ++successes) {
        // Lets a growing number of allocations succeed before one fails. The loop ends with the
        // first start that needs no more than it is allowed.
        test::heap::failAfter(successes);
        const int32_t result = kn_init(0, 0, 0);
        const bool failed = test::heap::stopFailing();
        ASSERT_EQ(result, failed ? KN_NO_MEMORY : KN_OK);
        kn_exit();
        if (!failed)
            break;
    }
    // Makes sure that at least three different allocations have had their turn to fail.
    EXPECT_GT(successes, 2U);
}

TEST(Failures, AnAnnouncementThatCannotBeSentLeavesNoSocket)
{
    ASSERT_EQ(kn_init(2, 2, 0), KN_OK);
    // The second argument tells a datagram from stream data. Here neither gets through.
    test::sockets::onSend = [](auto, bool) { return false; };
    testing::internal::CaptureStdout();
    EXPECT_EQ(kn_open_connection(server, 0), KN_MTYPE_MSG_FAILED);
    EXPECT_THAT(testing::internal::GetCapturedStdout(), testing::EndsWith("-- \nmachine type update failed.\n"));
    EXPECT_EQ(test::sockets::openCount(), 0);
    EXPECT_FALSE(isConnected());
    kn_exit();
}

// Answers the pings of an opening, each after 10 ms.
void answerPings()
{
    // Runs when the engine finds the stream empty, so an answer appears without any ping being
    // looked at. Advancing the clock here lets time pass while the engine reads.
    test::sockets::onStreamEmpty = [] {
        test::sockets::queueStream(std::array<uint8_t, 4>{4, 22, 0, 0});
        test::clock::advance(10ms);
    };
}

TEST(Failures, AServerOnTheClientsUdpPortStillGetsAStream)
{
    ASSERT_EQ(kn_init(2, 2, 0), KN_OK);
    answerPings();
    // Stream data gets through and datagrams fail, and the opening must succeed all the same.
    test::sockets::onSend = [](auto, bool datagram) { return !datagram; };
    EXPECT_EQ(kn_open_connection({server.address, 2004}, 0), KN_OK);
    kn_exit();
}

TEST(Failures, AClosingEndsAfterTenSecondsEvenInMidPause)
{
    ASSERT_EQ(kn_init(2, 2, 0), KN_OK);
    answerPings();
    ASSERT_EQ(kn_open_connection(server, 0), KN_OK);

    const auto start = test::clock::elapsed();
    // The capture copies the old handler before the assignment replaces it. Messages stop after
    // 7.5 seconds; five quiet seconds from there would end at 12.5, so the total limit has to cut
    // the wait short at 10.
    test::sockets::onStreamEmpty = [start, busy = test::sockets::onStreamEmpty] {
        if (test::clock::elapsed() - start < 7500ms)
            busy();
    };
    EXPECT_EQ(kn_close_connection(), KN_OK);
    EXPECT_EQ(test::clock::elapsed() - start, 10s);
    kn_exit();
}

// The peer stops reading, and keeps talking.
TEST(Failures, AStreamThatCanTakeNoMoreIsALostConnection)
{
    ASSERT_EQ(kn_init(2, 2, 0), KN_OK);
    uint32_t oid = noOid;
    ASSERT_EQ(kn_new_object(realClass, 7, oid), KN_OK);
    // Its stream has room for nothing of the next message, or for part of it.
    for (const size_t room : {0, 5}) {
        answerPings();
        ASSERT_EQ(kn_open_connection(server, 0), KN_OK);
        test::sockets::onStreamEmpty = [] { test::sockets::queueStream(std::array<uint8_t, 4>{4, 23, 0, 0}); };
        EXPECT_EQ(kn_activate(oid), KN_OK) << "a new connection has a whole stream";
        EXPECT_EQ(kn_update_frame(), KN_OK);

        test::sockets::streamRoom = room;
        // Five bytes would be a header and one byte more, so the peer is left in the middle of a
        // message.
        EXPECT_EQ(kn_update_object_type(oid, 8), KN_ERROR);
        test::sockets::streamRoom = SIZE_MAX;
        // Room alone does not mend the connection: the peer would take this message for the rest
        // of the cut one. Sends must keep failing until a new connection is opened.
        EXPECT_EQ(kn_update_object_type(oid, 9), KN_ERROR);
        // The error is reported anew in each frame, even though messages from the peer still
        // arrive.
        for (int frames = 0; frames < 2; ++frames) {
            EXPECT_EQ(kn_update_frame(), KN_ERROR);
            EXPECT_THAT(kn_get_error_list(), testing::ElementsAre(kn_error_entry{KN_NET_ERROR, 0}));
        }
        // Silences the peer before closing. The lost stream does not make the close itself fail.
        test::sockets::onStreamEmpty = nullptr;
        EXPECT_EQ(kn_close_connection(), KN_OK);
    }
    kn_exit();
}

TEST(Failures, AServerThatNeverStopsSendingHangsNothing)
{
    ASSERT_EQ(kn_init(2, 2, 0), KN_OK);
    uint8_t type = 22; // pings, and then Time messages that hold the clock still
    test::sockets::onStreamEmpty = [&type] {
        test::sockets::queueStream(std::array<uint8_t, 4>{4, type, 0, 0});
        test::clock::advance(10ms);
    };
    ASSERT_EQ(kn_open_connection(server, 0), KN_OK);
    type = 23;
    // The stream is refilled each time it runs empty, so a frame that read until nothing was left
    // would not return.
    EXPECT_EQ(kn_update_frame(), KN_OK);
    uint32_t oid = noOid;
    // The messages keep setting the engine's clock back, so a wait measured by that clock might
    // not reach its limit.
    EXPECT_EQ(kn_new_named_object("unheard", realClass, 0, oid), KN_TIMEOUT);

    test::sockets::onSend = [](auto, bool) { return false; };
    testing::internal::CaptureStdout();
    EXPECT_EQ(kn_set_protocol(Protocol::Udp), KN_ERROR);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "change connection msg to udp send failed (KN_ERROR)\n");
    // Closing succeeds although the signoff cannot be sent and the server keeps talking.
    EXPECT_EQ(kn_close_connection(), KN_OK);
    kn_exit();
}

} // namespace
} // namespace kn
