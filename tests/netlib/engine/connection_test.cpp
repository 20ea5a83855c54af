// Starting, connecting, closing and exiting.
#include "netlib/engine/transport/channels.h"
#include "tests/netlib/engine/fixture.h"
#include "tests/support/fake_heap.h"

namespace kn {
namespace {

using test::clock::elapsed;

TEST(StartUp, SucceedsOnceInAProcessAndExitFreesEverything)
{
    // The two counts together may reach 9999 at most. The second pair would wrap to 1 in 32 bits,
    // and must be refused all the same.
    EXPECT_EQ(kn_init(5000, 5000, 0), KN_BAD_PARAMETER);
    EXPECT_EQ(kn_init(UINT32_MAX, 2, 0), KN_BAD_PARAMETER);
    const size_t blocks = test::heap::liveBlocks();
    ASSERT_EQ(kn_init(5000, 4999, 3), KN_OK);
    EXPECT_EQ(kn_update_frame(), KN_OK);
    // The exit has to free this unsent string too, or the block count below would differ.
    kn_update_text_object_write_string_no_send(newObject(textClass), 0, "held at the exit");
    EXPECT_EQ(kn_init(1, 1, 0), -10);
    EXPECT_EQ(maxOid(), 9999U);
    EXPECT_EQ(kn_exit(), KN_OK);
    EXPECT_EQ(test::heap::liveBlocks(), blocks);

    // Exiting does not make room for another start: the engine still counts as having run.
    EXPECT_EQ(printedBy([] { EXPECT_EQ(kn_init(1, 1, 0), -10); }), "cannot re-run kn_init.\n");
    EXPECT_EQ(kn_activate(1), KN_BAD_OID);
    EXPECT_EQ(kn_set_tcp_buffer_size(65535), KN_OK);
    EXPECT_EQ(kn_set_tcp_buffer_size(65536), KN_BAD_PARAMETER);
}

using Opening = Started;

TEST_F(Opening, AnnouncesTheClientAndSetsTheClockByTenPings)
{
    peer.roundTrip = 101ms; // 50.5 ms each way
    EXPECT_EQ(printedBy([&] { EXPECT_EQ(open(), KN_OK); }), "-- kn_open_connection: server id 127.0.0.1, port " +
                                                                std::to_string(peer.port()) +
                                                                ", game 775 -- \nConnection complete. \n");
    // The announcement comes first, then ten pings of a bare header. It carries the fixture's 10
    // local and 60 remote oids and the application number 0307, which is 775, low byte first.
    Messages expected(11, hex("04 16 0000"));
    expected[0] = hex("0f 0b 0000 01 0a000000 3c000000 0703");
    EXPECT_EQ(sent(), expected);
    // Beyond the ten round trips, an opening takes 500 ms.
    EXPECT_EQ(elapsed(), 500ms + 10 * 101ms);
    // Half a round trip is 50.5 ms, rounded up to 51. The clock becomes the peer's stamp of 1000
    // plus that latency.
    EXPECT_EQ(kn_get_latency(), 51U);
    EXPECT_EQ(kn_get_time(), 1051);

    // Outside an opening, a ping is only reported. Answering it could start an endless exchange.
    EXPECT_EQ(printedBy([&] { deliver(message(22, "", 7)); }), "extra ping !\n");
    EXPECT_THAT(sent(), IsEmpty());

    // Half of 99.9 ms is 49.95, so this gives 50 where cutting off the fraction would give 49.
    peer.roundTrip = 99'900us; // 899 ms in all
    ASSERT_EQ(open(), KN_OK);
    EXPECT_EQ(kn_get_latency(), 50U);
}

TEST_F(Opening, LeavesNothingBehindWhenItFails)
{
    const auto expectNothingLeft = [&] {
        EXPECT_FALSE(isConnected());
        EXPECT_EQ(newestObject(), nullptr);
        EXPECT_EQ(kn_get_latency(), 0U);
    };
    // The temporary peer is gone at the end of this statement, which leaves a port where nobody
    // listens.
    const uint16_t deadPort = test::ScriptedPeer().port();
    EXPECT_EQ(kn_open_connection({{127, 0, 0, 1}, deadPort}, 0), KN_SOCKET_CREATE_FAILED);
    expectNothingLeft();

    // More rounds than the sockets module has ids, with a Close before the first ping and after later ones.
    for (int closeAt = 0; closeAt < 5; ++closeAt) {
        // A script returns true when it has dealt with a message, and false to leave it to the
        // peer's usual answer. Message 0 is the announcement, so closing there comes before any
        // ping.
        peer.script = [&, heard = 0](const Bytes&) mutable {
            if (heard++ != closeAt)
                return false;
            // In the later rounds an object arrives just before the Close, and the failed opening
            // must remove it again.
            peer.send((closeAt > 0 ? createReal(11) : Bytes{}) + message(21, ""));
            return true;
        };
        EXPECT_THAT(printedBy([&] { EXPECT_EQ(open(), -34); }),
                    testing::EndsWith("while timing the ping loop, the server closed the connection\n"));
        expectNothingLeft();
    }

    // Nine answers and half a message, then silence.
    peer.script = [&, pings = 0](const Bytes& heard) mutable {
        // The type is tested first, so the announcement does not count as a ping.
        if (heard[1] != 22 || ++pings < 10)
            return false;
        // The half message claims 12 bytes and brings 5, so it must neither pass for the tenth
        // answer nor keep the loop waiting for its rest.
        peer.send(createReal(11) + hex("0c 13 0000 0b"));
        peer.turn = 100ms;
        return true;
    };
    const auto start = elapsed();
    EXPECT_EQ(open(), KN_PING_LOOP_TIMED_OUT);
    EXPECT_GE(elapsed() - start, 20'500ms);
    EXPECT_LT(elapsed() - start, 21s);
    expectNothingLeft();
    EXPECT_TRUE(peer.seesClientHangUp());

    // The next opening must start with an empty input buffer: left-over bytes of the half message
    // would spoil its first answers.
    peer.script = nullptr;
    peer.turn = 0ms;
    EXPECT_EQ(open(), KN_OK);
}

using Closing = Connected;

TEST_F(Closing, DropsTheServersObjectsAndKeepsOursForTheNextConnection)
{
    const uint32_t own = activeObjectOf(realClass);
    // The second frame deletes 12 and replaces 13, so the new and deleted lists both have entries
    // when the connection closes.
    deliver(createReal(11) + createData(12) + createReal(13));
    deliver(deletion(12) + deletion(13) + createReal(13));

    const auto start = elapsed();
    EXPECT_EQ(printedBy([] { EXPECT_EQ(kn_close_connection(), KN_OK); }),
              "-- kn_close_connection -- \nEmptying internet queue...... done.\n");
    // With a silent server, closing waits five seconds for late messages.
    EXPECT_EQ(elapsed() - start, 5s);
    EXPECT_TRUE(peer.seesClientHangUp());
    EXPECT_THAT(sent(), ElementsAre(hex("04 15 e803")));
    // Our object survives but is no longer active, so it has to be activated again on the next
    // connection.
    EXPECT_EQ(object(own).hdr.status, IN_USE | DR_VELOCITY);
    EXPECT_EQ(frame(), KN_OK);
    EXPECT_THAT(listed(anyClass), ElementsAre(own));
    EXPECT_THAT(oidsOf(kn_get_new_object_list()), IsEmpty());
    EXPECT_THAT(oidsOf(kn_get_deleted_object_list()), IsEmpty());
    EXPECT_EQ(printedBy([] { EXPECT_EQ(kn_close_connection(), KN_ERROR); }),
              "-- kn_close_connection -- \nnot connected to a Kinetra server?\n");
    EXPECT_EQ(kn_update_text_object_write_string(newObject(textClass), 0, "to nobody"), KN_ERROR);

    ASSERT_EQ(open(), KN_OK);
    EXPECT_EQ(kn_activate(own), KN_OK);
    deliver(createReal(11) + createReal(12) + createReal(13));
    frame();
    EXPECT_THAT(listed(realClass), ElementsAre(13, 12, 11, own));

    // Opening once more ends the old connection in the same way.
    ASSERT_EQ(open(), KN_OK);
    EXPECT_THAT(listed(realClass), ElementsAre(own));
    EXPECT_EQ(kn_activate(own), KN_OK);

    // The exit reports on standard error, unlike the other calls here, so printedBy would miss it.
    testing::internal::CaptureStderr();
    kn_exit();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Kinetra exit... connected to server ... fixed. exit complete.\n");
}

TEST_F(Closing, IsNotHeldUpByABusyServer)
{
    Bytes backlog;
    for (int i = 0; i < 100; ++i)
        backlog = backlog + message(23, "");
    peer.send(backlog);
    // All that is already waiting is read at once and does not lengthen the five seconds.
    auto start = elapsed();
    kn_close_connection();
    EXPECT_EQ(elapsed() - start, 5s);

    ASSERT_EQ(open(), KN_OK);
    start = elapsed();
    // Sends one message whenever the clock has moved since the last call. Such fresh messages keep
    // the line from falling quiet, and the limit of ten seconds ends the wait.
    const test::clock::Meanwhile everySecond([&, last = start]() mutable {
        if (std::exchange(last, elapsed()) != elapsed())
            peer.send(message(23, ""));
    });
    kn_close_connection();
    EXPECT_EQ(elapsed() - start, 10s);
}

TEST_F(Closing, AndExitingAreSafeInsideACallback)
{
    // The exit happens halfway through a frame. The frame must then leave the remaining bytes
    // alone, as the object table they refer to is gone: object 13 is not created.
    kn_register_event_callback([](uint32_t, const kn_event_part*, uintptr_t) { kn_exit(); }, 0);
    EXPECT_EQ(deliver(createReal(12) + deletion(12) + createEvent(11) + createReal(13)), KN_OK);
    EXPECT_FALSE(isConnected());
    EXPECT_THAT(listed(anyClass), IsEmpty());
}

TEST_F(Closing, ByTheServerIsAFrameErrorAndABrokenConnectionFailsSends)
{
    // The Close makes the frame report an error, but the messages behind it are still handled and
    // the connection stays open for the signoff.
    EXPECT_EQ(deliver(message(21, "") + createReal(11)), KN_ERROR);
    EXPECT_THAT(frameErrors(), ElementsAre(kn_error_entry{KN_CLIENT_CLOSE, 0}));
    EXPECT_THAT(listed(realClass), ElementsAre(11));
    EXPECT_EQ(kn_signoff(), KN_OK);
    EXPECT_THAT(sent(), ElementsAre(hex("04 15 e803")));

    // A hang-up by itself does not fail the frame; only a later send does.
    peer.hangUp();
    EXPECT_EQ(frame(), KN_OK);
    // The system learns of the break from the answer to the first send.
    int32_t result = KN_OK;
    // The bound keeps the test from running on if no send ever fails.
    for (int tries = 0; tries < 100'000 && result == KN_OK; ++tries)
        result = kn_update_object_type(11, 1);
    EXPECT_EQ(result, KN_ERROR);
}

} // namespace
} // namespace kn
