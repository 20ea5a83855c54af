// Compiled for each level: what sets it apart from the others, as the host and the server see it.
#include "tests/netlib/session/fixture.h"

namespace vev {
namespace {

// A level between the two has both flags false, so what is split by earliest holds alike for every
// later level, and what is split by latest for every older one.
constexpr bool latest = LVNET_LEVEL == 114;
constexpr bool earliest = LVNET_LEVEL == 10;

using Level = Session;
using Templates = std::vector<kn::FilterTemplate>;

// The order counts, since the templates are compared element by element. The base goes up by eight
// per area: moving to area 5 below asks for 40, so 41 and 42 are types of that area too. FLT_MAX
// amounts to no limit of range; 2048 and 2049 are the same for every area.
Templates areaFilter(uint32_t base)
{
    return {{1, base + 1, 50, 0}, {1, base + 2, FLT_MAX, 0}, {1, 2049, FLT_MAX, 0}, {2, base + 2, FLT_MAX, 0},
            {2, base + 1, 50, 0}, {1, base, 2, 0},           {1, 2048, FLT_MAX, 0}, {2, 2048, FLT_MAX, 0}};
}

TEST_F(Level, ConnectsWithItsOwnRecordsBudgetsAndRequests)
{
    EXPECT_EQ(sizeof(VEVInitData), earliest ? 44u : 52u);
    EXPECT_EQ(sizeof(LVObjectData), earliest ? 111u : 115u);
    // Hexadecimal and octal parts count, 257 keeps only its low byte, 1, and the words after the
    // address are passed over, so this comes to 127.0.0.1.
    ASSERT_EQ(connect(area, 0, "0x7f.00.0.257 and more"), VEV_OK);

    const Sent opening = sent();
    EXPECT_THAT(opening.all(Cmt, net_process_cmt_buf),
                ElementsAre(ClientAnnouncement{1, 71, earliest ? 116u : 122u, 7}));
    std::string names;
    for (const NameMessage& message : opening.all(MessageType::Name, net_process_name_buf))
        names += std::string(message.name.data()) + " ";
    EXPECT_EQ(names, earliest ? "LVSM_TIME " : "LVSM_TIME LVSM_SAI0 LVSM_SAI1 LVSM_SAI2 LVSM_SAI3 ");
#if LVNET_LEVEL > 10
    EXPECT_THAT(opening.filters(), ElementsAre(ElementsAreArray(areaFilter(24))));
#else
    EXPECT_THAT(opening.filters(), IsEmpty());
    // The earliest sends no filter until the host gives its ranges. They are in hundredths: 200
    // and 5000 become the 2 and 50 of areaFilter.
    EXPECT_EQ(VEVSetFilterRange(std::array{200u, 5000u}.data()), VEV_OK);
    EXPECT_THAT(sent().filters(), ElementsAre(ElementsAreArray(areaFilter(24))));
#endif

    // One callback is all the data that the earliest level waits for.
    say(creation(other, 2049, DataBlock{}, "LVSM_TIME"));
    say(net_construct_name_result(0, {1, other, NameSelector::Find}));
    // Little endian: 2, five host bytes, 9, and 1 in the last word. The leading 2 becomes the
    // upper half of the earliest level's time, 0x20000 + 1010, where the later levels still show
    // the bare 1010.
    sayData(other, hex("02000000 0102030405 09000000 01000000"));
    say(creation(other + 1, 2049, EventContent{{.orient_type = 37, .orient = {7}, .app = VEV_EVENT_AREA}}));
    ASSERT_EQ(update(), VEV_OK);
    EXPECT_EQ(time, earliest ? 0x20000u + 1010 : 1010u);
    // Filled with a pattern to show how far the call writes: ten bytes at the earliest level,
    // twelve at the others. What lies beyond belongs to the host and must stay untouched.
    Bytes room(14, 0xEE);
    EXPECT_EQ(VEVStatus(reinterpret_cast<VEVStatusBlock*>(room.data())), 3);
    EXPECT_EQ(room, hex(earliest ? "0300 00000000 09000000 eeee eeee" : "0300 00000000 09000000 0700 eeee"));
    EXPECT_EQ(sizeof *VEVGetSMDataP(), earliest ? 13u : 17u);
    EXPECT_EQ(VEVGetSMDataP()->hostBytes[4], 5);

    // Only the earliest opens another connection when it has one, and so misses the server.
    EXPECT_EQ(connect(area, 0, "127.0.0.2"), earliest ? -5 : 0);
    VEVDisconnect();
    EXPECT_EQ(connect(area, 0, "127.0.0.2"), earliest ? -5 : -12);
    EXPECT_EQ(lastError(), "Unable to connect to Lumivale server!");
}

TEST_F(Level, ReportsItsUpdateIntervalOnceAndLosesItsServer)
{
    enter();
    for (int updates = 2; updates <= 22; ++updates) {
        ASSERT_EQ(update(30ms), VEV_OK);
        // The block ends in 1e00, which is 30, the interval of these updates in milliseconds.
        const EventContent report{{.timeout = 6, .orient_type = 41, .orient = block("0d0c0b0a 1e00"), .app = 5}};
        // The first argument is a count: the bool becomes 0 or 1, so the vector is empty except at
        // update 20 of a later level.
        EXPECT_EQ(sent().events(), std::vector(updates == 20 && !earliest, report)) << updates;
    }

    say(net_construct_close(0));
    // The loss is told once, as -8; after that an update finds no connection and gives -9.
    EXPECT_EQ(update(), -8);
    EXPECT_EQ(lastError(),
              earliest ? "Connection was closed by the server." : "The connection was closed by the server.");
    EXPECT_EQ(VEVUpdate(&time), -9);
    EXPECT_EQ(status().state, 2);
    if (!earliest)
        peer.seesClientHangUp();
    EXPECT_EQ(sent().types(), std::vector(!earliest, Close));

    ASSERT_EQ(connect(), VEV_OK);
    int seconds = 0;
    // The cap ends the loop if the client never gives up, so that the range check fails instead of
    // the test hanging.
    for (; seconds < 20 && VEVUpdate(&time) == VEV_OK; ++seconds)
        test::clock::advance(1s);
    EXPECT_THAT(seconds, AllOf(Ge(14), Le(16)));
    EXPECT_EQ(lastError(), earliest ? "Connection to server was dropped.\nConnection closed."
                                    : "The connection to the server was lost.");
}

// The server talks on, but reads nothing: the client's sends fill the stream until one gives up, after the stream has
// taken nothing of it for about 5 s.
TEST_F(Level, LosesAServerThatHasStoppedReading)
{
    // Small buffers on both sides let the stream fill sooner. They are set before enter() because
    // it makes the connection that uses them.
    init.tcpBufferKB = 4;
    peer.limitReceiveBuffer(4096);
    enter();
    int32_t chat = VEV_OK;
    std::chrono::steady_clock::duration lastLine{};
    for (int lines = 0; lines < 100'000 && chat == VEV_OK; ++lines) {
        // Real time, not the fake clock, measures this wait. Only the last line's duration
        // outlives the loop, and that is the call that gave up.
        const auto start = std::chrono::steady_clock::now();
        chat = VEVUpdateChat(me.objectId, lines % 2 == 0 ? "a line" : "another line");
        lastLine = std::chrono::steady_clock::now() - start;
    }
    EXPECT_EQ(chat, -202);
    EXPECT_GT(lastLine, 4s);
    EXPECT_LT(lastLine, 15s); // a loaded machine stretches the waits, never to three times
    // The failed send leaves the state at 3; it is the next update that reports the loss with -8
    // and moves it to 2.
    EXPECT_EQ(status().state, 3);
    EXPECT_EQ(update(), -8);
    EXPECT_EQ(lastError(), earliest ? "Connection to server was dropped.\nConnection closed."
                                    : "The connection to the server was lost.");
    EXPECT_EQ(status().state, 2);
    EXPECT_EQ(VEVUpdate(&time), -9);

    ASSERT_EQ(connect(), VEV_OK);
    LVObjectData again = me;
    ASSERT_EQ(create(again), VEV_OK);
    EXPECT_THAT(sent().creates(), Not(IsEmpty()));
    EXPECT_EQ(update(), VEV_OK);
}

TEST_F(Level, SeesAgesAndKeepsObjectsInItsOwnWay)
{
    ASSERT_EQ(connect(), VEV_OK);
    ASSERT_EQ(create(me), VEV_OK);
    EXPECT_EQ(sent().creates().at(0).status & deadReckoningBits, earliest ? DR_VELOCITY : DR_CUSTOM);

    sayComplex({.chat = std::string(197, 'c')});
    // 41 is a type of area 5, which the earliest leaves out when enumerating; 2048 stands in the
    // filter of every area, so all levels show it.
    sayComplex({.head = 110, .type = 41});
    sayComplex({.head = 120, .type = 2048});
    look(250ms);
    EXPECT_EQ(seen.contains(110), !earliest);
    EXPECT_TRUE(seen.contains(120));
    EXPECT_EQ(chatOf(other), std::string(earliest ? 79 : 127, 'c'));
    EXPECT_EQ(seen[other].age, earliest ? 250u : 0u);

    // The clock began at 1000 and now reaches 1500, so a state stamped 1375 is 125 ms old. After 2
    // s more the earliest gives 2000 for the one stamped 1500, while the others stay at 125.
    sayMove(1375);
    look(250ms);
    EXPECT_EQ(seen[other].age, 125u);
    sayMove(1500);
    look(2s);
    EXPECT_EQ(seen[other].age, earliest ? 2000u : 125u);

    // A state stamped a little ahead of this clock, or too long ago to be believed, is new, not as old as the last.
    struct Report {
        int32_t stampAgeMs;
        uint32_t latestAge;
        uint32_t earliestAge;
    };
    uint16_t now = 3500;
    for (const auto [stampAge, latestAge, earliestAge] :
         {Report{-20, 0, 65516}, Report{100, 100, 100}, Report{40000, 0, 40000}}) {
        now += 250;
        // The cast wraps as the 16-bit stamps do. At 4250 an age of 40000 gives the stamp 29786,
        // and the difference modulo 65536 is 40000 again; a stamp 20 ahead comes out as 65516.
        sayMove(static_cast<uint16_t>(now - stampAge));
        look(250ms);
        EXPECT_EQ(seen[other].age, earliest ? earliestAge : latestAge) << stampAge;
    }

    LVObjectData system{.type = 2049};
    ASSERT_EQ(create(system), VEV_OK);
    sent();
    EXPECT_EQ(VEVDeleteNetObject(system.objectId), VEV_OK);
    EXPECT_EQ(sent().deletes().size(), earliest ? 4u : 1u);
}

TEST_F(Level, ChangesAreaAndGivesUpLocksInItsOwnWay)
{
    enter();
    sayComplex();
    sayController(myWorldId);
    look();
#if LVNET_LEVEL == 10
    VEVSetFilterRange(std::array{200u, 5000u}.data());
#endif
    sent();

    EXPECT_EQ(VEVSetSessionArea(5), VEV_OK);
    // The later levels move as soon as the area is set. The earliest waits for an update with a
    // type of the new area, and needs this step to send the messages checked below.
    if (earliest) {
        EXPECT_THAT(sent().types(), IsEmpty());
        me.type = 41;
        EXPECT_EQ(VEVUpdateNetObject(&me, &me), VEV_OK);
    }
    const Sent move = sent();
    ASSERT_THAT(move.events(), SizeIs(1));
    EXPECT_EQ(move.events()[0].state.app, VEV_EVENT_UNLOCK);
    EXPECT_THAT(move.filters(), ElementsAre(ElementsAreArray(areaFilter(40))));
    EXPECT_THAT(move.newTypes(), ElementsAre(TypeUpdate{myHead, 41}));

    say(net_construct_uro_type(0, {other, 41}));
    look(7s);
    EXPECT_EQ(VEVDisconnect(), VEV_OK);
    ASSERT_TRUE(peer.seesClientHangUp());
    EXPECT_EQ(sent().events().size(), earliest ? 0u : 1u);
    // Even where the first deletion returns -103 the record is gone, for the second finds nothing.
    EXPECT_EQ(VEVDeleteNetObject(myHead), earliest ? -103 : 0);
    EXPECT_EQ(VEVDeleteNetObject(myHead), -1);
}

TEST_F(Level, SendsAnUnchangedShareValueInOneBuildOnly)
{
    enter();
    // A new share block is all zeros, so this sets what is there already.
    EXPECT_EQ(VEVSetShare(myHead, 0, 0), VEV_OK);
    EXPECT_EQ(VEVUpdateNetObject(&me, &me), VEV_OK);
    EXPECT_EQ(sent().data().size(), LVNET_BUILD == 2 ? 1u : 0u);
}

TEST_F(Level, SpeaksAndListensInItsOwnWay)
{
    enter();
    VEVUpdateChat(myHead, "one");
    sent();
    ASSERT_EQ(VEVZelActivate(1), VEV_OK);
    const Sent start = sent();
    // The latest creates its voice object with position and orientation filled in, the others
    // bare. The update that follows carries the whole state in either case.
    const RealState whole{.loc = {2.5, 0, 0}, .orient_type = 37, .orient = {7, 5}, .app = myWorldId};
    const RealState bare{.orient_type = 37, .app = myWorldId};
    const ObjectCreate voice = start.creates().at(0);
    EXPECT_EQ(voice.type, voiceType);
    EXPECT_EQ(std::get<RealState>(voice.content), latest ? whole : bare);
    EXPECT_THAT(start.updates<37>(), ElementsAre(ObjectUpdate{voice.id, latest ? 0x1D : 0x19, whole}));

    look(2100ms);
    EXPECT_THAT(sent().updates<37>(), SizeIs(1));
    speak(1);
    VEVZelActivate(0);
    look(2100ms);
    EXPECT_THAT(sent().updates<37>(), SizeIs(latest ? 1 : 0));
    look(1000ms);
    VEVUpdateChat(myHead, "two");
    const Sent stop = sent();
    // The messages of the 2.1 s before were already taken, so the deletion falls in the second
    // after them: stopping has a delay.
    EXPECT_THAT(stop.deletes(), ElementsAre(voice.id));
    EXPECT_THAT(stop.data(), ElementsAre(payload(myChat, hex(latest ? "02 01" : "01 01") + bytesOf("two"))));

    sayComplex();
    sayVoiceObject(110);
    look();
    remove(110);
    look();
    EXPECT_EQ(frames, std::vector(latest ? 2 : 1, Frame{otherWorldId, {}}));

    me.type = 41;
    VEVSetSessionArea(5);
    VEVUpdateNetObject(&me, &me);
    sent();
    VEVZelActivate(1);
    // The voice object comes back under its former id with the old area's type; the latest then
    // moves it to 40, the base of area 5.
    const Sent restart = sent();
    EXPECT_EQ(restart.creates().at(0).type, voiceType);
    EXPECT_EQ(restart.newTypes(), std::vector(latest, TypeUpdate{voice.id, 40}));
}

} // namespace
} // namespace vev
