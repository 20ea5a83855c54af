// The UDP channel and its loss recovery. These tests bind the client's fixed port.
#include "netlib/engine/transport/channels.h"
#include "netlib/engine/transport/senders.h"
#include "tests/netlib/engine/fixture.h"

namespace kn {
namespace {

// The numbers that units of marked() have delivered.
Bytes delivered;

// A unit that shows its delivery through the subscription to object 11. The server's clock is the client's.
Bytes marked(uint8_t sequence, uint16_t stamp = kn_live_time())
{
    return Bytes{sequence} + message(27, hex("0b000000 01000000") + Bytes{sequence}, stamp);
}

Bytes run(int first, int count)
{
    Bytes numbers;
    for (int i = 0; i < count; ++i)
        numbers.push_back(static_cast<uint8_t>(first + i));
    return numbers;
}

class Udp : public Connected {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Connected::SetUp());
        deliver(createData(11));
        kn_read_data_object_duo(
            11, [](uint32_t, uint32_t, const uint8_t* data, uintptr_t) { delivered.push_back(data[0]); }, 0);
        sent();
        ASSERT_EQ(printedBy([&] { deliver(peer.udpOffer()); }), "Created UDP socket 2.\n");
        ASSERT_THAT(sent(), ElementsAre(peer.udpOffer()));
    }

    Bytes deliveredFrom(const Bytes& datagram)
    {
        peer.sendDatagram(datagram);
        frame();
        return std::exchange(delivered, {});
    }

    // One datagram with a unit for each number.
    Bytes arrive(const Bytes& numbers, uint16_t stamp = kn_live_time())
    {
        Bytes datagram;
        for (const uint8_t number : numbers)
            datagram = datagram + marked(number, stamp);
        return deliveredFrom(datagram);
    }

    // Requests go by the frame time, so it takes one frame to latch the time and another to ask.
    Bytes askedForAfter(std::chrono::milliseconds time)
    {
        frame(time);
        frame();
        Bytes numbers;
        for (const Bytes& request : sent()) {
            EXPECT_EQ(Bytes(request.begin(), request.begin() + 2), hex("05 2d"));
            numbers.push_back(request.back());
        }
        return numbers;
    }

    Messages resent(uint8_t sequence)
    {
        deliver(message(45, Bytes{sequence}));
        return peer.heard().udp;
    }
};

TEST_F(Udp, DeliversEachUnitOfADatagramUpToAMangledOne)
{
    EXPECT_EQ(
        printedBy([&] {
            EXPECT_EQ(arrive({0, 1, 2}), run(0, 3));
        }),
        "udp receive, sequence number 0(0)\nudp receive, sequence number 1(1)\nudp receive, sequence number 2(2)\n");
    EXPECT_EQ(deliveredFrom(marked(3) + hex("04 00") + marked(5)), Bytes{3});
    EXPECT_EQ(deliveredFrom(hex("04 03 17 00") + marked(5)), Bytes{});
    EXPECT_EQ(deliveredFrom(marked(6) + hex("07 0d 1b e803 0b000000")), Bytes{6});
    EXPECT_EQ(deliveredFrom(marked(8) + hex("09")), Bytes{8});
    EXPECT_EQ(askedForAfter(1s), (Bytes{4, 5, 7}));
    EXPECT_EQ(printedBy([&] { arrive({26}); }), "udp receive, sequence number 26(1a)\n");

    // A message may run on into the next datagram, if that is already there.
    peer.sendDatagram(hex("1b 04 15"));
    peer.sendDatagram(hex("e803"));
    EXPECT_EQ(frame(), KN_ERROR);
}

TEST_F(Udp, AsksOnceForWhatIsLostAndDropsRepeatsAcrossTheWrap)
{
    EXPECT_EQ(arrive(run(0, 253)), run(0, 253));
    EXPECT_EQ(arrive({254, 1, 3, 254, 252}), (Bytes{254, 1, 3}));
    EXPECT_EQ(askedForAfter(100ms), Bytes{});
    EXPECT_EQ(arrive({2, 2, 5}), (Bytes{2, 5}));
    EXPECT_EQ(askedForAfter(100ms), Bytes{});
    EXPECT_EQ(askedForAfter(1ms), (Bytes{253, 255, 0}));
    EXPECT_EQ(askedForAfter(100ms), Bytes{4});

    // The missing units turn up after all, before and after the window has passed them.
    EXPECT_EQ(arrive({255, 6, 0, 6, 7}), (Bytes{6, 7}));
    EXPECT_EQ(askedForAfter(1s), Bytes{});

    // A burst of loss, over numbers that all arrived in the last lap.
    EXPECT_EQ(arrive({158, 159}), (Bytes{158, 159}));
    EXPECT_EQ(askedForAfter(1s), run(8, 150));
    EXPECT_THAT(printedBy(kn_close_connection), testing::EndsWith(" done.\nudp dropped packet count = 154\n"));
}

// The server's numbers go on while its datagrams are lost, so after a long silence any number may come next.
TEST_F(Udp, TakesWhatComesAfterALongSilenceForNewWhicheverNumberItSeemsToRepeat)
{
    EXPECT_EQ(arrive(run(0, 100) + Bytes{150}), run(0, 100) + Bytes{150});
    EXPECT_EQ(askedForAfter(300ms), run(100, 50));
    EXPECT_EQ(arrive({120, 99}), Bytes{});

    // Among the numbers asked for, and then among the latest that passed.
    frame(20s);
    EXPECT_EQ(arrive({120, 121, 121}), (Bytes{120, 121}));
    EXPECT_EQ(askedForAfter(300ms), run(151, 225));
    frame(90s);
    EXPECT_EQ(arrive({100}), Bytes{100});
    EXPECT_EQ(askedForAfter(300ms), run(122, 234));
}

// Only the first unit after a silence is taken for new: a copy of one asked for before it is still a repeat.
TEST_F(Udp, TakesAUnitAskedForBeforeASilenceForARepeatAfterIt)
{
    EXPECT_EQ(arrive(run(0, 11) + Bytes{12}), run(0, 11) + Bytes{12});
    EXPECT_EQ(askedForAfter(300ms), Bytes{11});
    frame(2s);
    EXPECT_EQ(arrive({13, 11}), Bytes{13});
    EXPECT_EQ(askedForAfter(300ms), Bytes{});
    EXPECT_EQ(arrive({14, 15}), (Bytes{14, 15}));
}

// The stamp tells a copy from before a silence from a new unit whose number seems to repeat an earlier one.
TEST_F(Udp, TellsByItsStampWhetherAUnitAfterASilenceIsACopyOrNew)
{
    // Stamped now, as the server would, or copied from before the silence.
    struct Unit {
        uint8_t number;
        bool copied;
    };
    const auto fresh = [](uint8_t number) { return Unit{number, false}; };
    const auto copy = [](uint8_t number) { return Unit{number, true}; };
    const struct {
        std::chrono::milliseconds silence;
        std::vector<Unit> units;
        Bytes delivered;
        Bytes askedFor;
    } cases[] = {
        // A late copy of a number asked for, and a duplicate of the newest, each followed by what is new.
        {2s, {copy(11), fresh(13)}, {13}, {}},
        {2s, {copy(13), fresh(14)}, {14}, {}},
        {1001ms, {copy(14), copy(12), fresh(15)}, {15}, {}},
        {30s, {copy(15), fresh(16)}, {16}, {}},
        // Not a silence: the number alone tells.
        {1s, {fresh(16), fresh(17)}, {17}, {}},
        // New units whose numbers the server has used again meanwhile, in the lap that a jump of 255 or 192 leaves.
        {1001ms, {fresh(16), fresh(17)}, {16, 17}, run(18, 254)},
        {3s, {copy(17), fresh(210), fresh(211), fresh(210)}, {210, 211}, run(18, 192)},
        // What a stamp tells goes on until a unit stamped since the silence has come.
        {5s, {copy(211), copy(150), copy(151), fresh(150), fresh(151)}, {150, 151}, run(212, 194)},
        // The clock passes 65535 in this silence.
        {20s, {copy(151), fresh(100)}, {100}, run(152, 204)},
        // Jumps of 128 and 192 with no silence, with a duplicate and a reordered unit.
        {500ms, {fresh(101), fresh(229), fresh(229), fresh(228)}, {101, 229, 228}, run(102, 126)},
        {500ms, {fresh(230), fresh(166), fresh(166)}, {230, 166}, run(231, 191)},
    };
    constexpr auto waitForRequests = 300ms;
    EXPECT_EQ(arrive(run(0, 11) + Bytes{12}), run(0, 11) + Bytes{12});
    uint16_t before = kn_live_time();
    EXPECT_EQ(askedForAfter(waitForRequests), Bytes{11});
    for (const auto& row : cases) {
        frame(row.silence - waitForRequests);
        Bytes numbers;
        for (const Unit& unit : row.units) {
            if (&unit != &row.units.front())
                frame(1ms); // made after the one before, which a stamp of the same time would not show
            numbers = numbers + arrive({unit.number}, unit.copied ? before : kn_live_time());
        }
        before = kn_live_time();
        EXPECT_EQ(numbers, row.delivered) << row.silence.count() << " ms";
        EXPECT_EQ(askedForAfter(waitForRequests), row.askedFor) << row.silence.count() << " ms";
    }
    EXPECT_LT(before, 20000);
    EXPECT_THAT(printedBy(kn_close_connection), testing::EndsWith(" done.\nudp dropped packet count = 1162\n"));
}

// Between the 64 numbers after the newest and the 64 before it, a number may be a jump ahead after a burst of loss, or
// a unit held up on the way for longer than 64 others take. The server's clock is this one's, so the stamp tells.
TEST_F(Udp, TellsALateUnitFromAFarJumpByItsStamp)
{
    struct Unit {
        uint8_t number;
        std::chrono::milliseconds
            age; // of its stamp; below 0, ahead of the clock. Each row comes 0.3 s after the last.
    };
    const struct {
        const char* what;
        std::vector<Unit> units;
        Bytes delivered;
        Bytes askedFor;
    } cases[] = {
        {"held up for 0.7 s, and asked for meanwhile", {{30, 700ms}}, {}, {}},
        {"a duplicate of one before the newest 64", {{20, 1s}}, {}, {}},
        {"a jump of 150", {{251, 0ms}}, {251}, run(101, 150)},
        {"a copy of one from before that jump", {{99, 400ms}}, {}, {}},
        // Such as an update of an object that has not moved since, or a copy of it.
        {"a late unit stamped as the newest", {{90, 600ms}}, {}, {}},
        // Such as an update of an object that has not moved: it is asked for once, as a lost one would be.
        {"a new unit stamped long ago, first after a jump", {{80, 5s}, {81, 0ms}}, {81}, run(252, 85)},
        {"a stamp ahead of the clock, which counts as the present", {{82, -2s}, {170, 0ms}}, {82, 170}, run(83, 87)},
        {"a jump of less than 64, whatever its stamp", {{200, 5s}}, {200}, run(171, 29)},
    };
    constexpr auto waitForRequests = 300ms;
    // The clock passes 65535 halfway through.
    frame(std::chrono::milliseconds(static_cast<uint16_t>(64000 - kn_live_time())));
    EXPECT_EQ(arrive(run(0, 30) + run(32, 68)), run(0, 30) + run(32, 68));
    EXPECT_EQ(askedForAfter(waitForRequests), (Bytes{30, 31}));
    EXPECT_EQ(arrive({100}), Bytes{100});
    for (const auto& row : cases) {
        Bytes numbers;
        for (const Unit& unit : row.units)
            numbers = numbers + arrive({unit.number}, static_cast<uint16_t>(kn_live_time() - unit.age.count()));
        EXPECT_EQ(numbers, row.delivered) << row.what;
        EXPECT_EQ(askedForAfter(waitForRequests), row.askedFor) << row.what;
    }
}

// After a jump of more than 128, the 64 numbers before the window are among the 64 after the newest as well: a copy of
// one of the last units before the jump, a duplicate or a unit held up on the way, cannot be told by its number from a
// unit just after the newest. It comes after the first new unit, and its stamp shows it.
TEST_F(Udp, DropsACopyOfAUnitFromBeforeAFarJumpThatComesAfterIt)
{
    const struct {
        std::chrono::milliseconds silence; // or a burst of loss with none
        int jump;
        int back; // how far before the last unit before the jump the copy's number lies
    } cases[] = {
        {3s, 191, 1}, {3s, 200, 0}, {3s, 255, 0}, {2s, 140, 60}, {0ms, 150, 50}, {0ms, 191, 10},
    };
    constexpr auto waitForRequests = 300ms;
    EXPECT_EQ(arrive(run(0, 11)), run(0, 11));
    uint8_t last = 10;
    for (const auto& row : cases) {
        const uint16_t before = kn_live_time();
        frame(row.silence);
        const auto next = static_cast<uint8_t>(last + row.jump);
        frame(1ms);
        Bytes numbers = arrive({next});
        numbers = numbers + arrive({static_cast<uint8_t>(last - row.back)}, before);
        numbers = numbers + arrive({static_cast<uint8_t>(next + 1)});
        EXPECT_EQ(numbers, (Bytes{next, static_cast<uint8_t>(next + 1)})) << row.jump;
        EXPECT_EQ(askedForAfter(waitForRequests), run(last + 1, row.jump - 1)) << row.jump;
        last = static_cast<uint8_t>(next + 2);
        EXPECT_EQ(arrive({last}), Bytes{last}); // which closes the window
    }
}

TEST_F(Udp, AsksAtOnceForANumberThatABacklogIsAboutToLap)
{
    EXPECT_EQ(arrive(run(1, 600)), run(1, 600));
    EXPECT_EQ(askedForAfter(0ms), Bytes{0});
    EXPECT_EQ(askedForAfter(1s), Bytes{});
}

TEST_F(Udp, NumbersWhatItSendsAndResendsUnderANewNumberAcrossTheWrap)
{
    for (int i = 0; i < 255; ++i) {
        kn_update_object_type(11, i);
        ASSERT_THAT(peer.heard().udp, ElementsAre(run(i, 1) + message(38, hex("0b000000") + run(i, 1) + Bytes(3))));
    }
    frame(24ms);
    EXPECT_THAT(resent(200), ElementsAre(hex("ff 0c 26 0004 0b000000 c8000000")));
    EXPECT_THAT(resent(255), ElementsAre(hex("00 0c 26 0004 0b000000 c8000000")));
    EXPECT_THAT(resent(0), ElementsAre(hex("01 0c 26 0004 0b000000 c8000000")));
    EXPECT_SENDS(kn_read_data_object_d(11, nullptr, 0), KN_OK, message(30, "00 0b000000", 1024));
    EXPECT_EQ(udp_send_seq(), 2);
}

TEST_F(Udp, SendsNothingOfAnEarlierChannelAgainAndNumbersOn)
{
    kn_update_object_type(11, 7);
    const uint8_t sequence = peer.heard().udp.at(0)[0];
    EXPECT_THAT(resent(sequence), testing::SizeIs(1));

    printedBy([&] { deliver(peer.udpOffer()); }); // a new channel
    ASSERT_THAT(sent(), ElementsAre(peer.udpOffer()));
    EXPECT_THAT(resent(sequence), testing::IsEmpty());
    kn_update_object_type(11, 8);
    EXPECT_EQ(peer.heard().udp.at(0)[0], static_cast<uint8_t>(sequence + 2));
}

TEST_F(Udp, ResendsOnlyWhatStillHolds)
{
    const uint32_t real = newObject(realClass);
    const uint32_t event = newObject(eventClass);
    const uint32_t data = newObject(dataClass);
    const uint32_t text = newObject(textClass);
    kn_activate(event);
    kn_activate(data);
    kn_activate(text);
    peer.heard();

    uint8_t objectClass = 0;
    uint32_t ignored = 0;
    const struct {
        std::function<void()> send;
        bool whileActive;
        bool afterwards;
    } cases[] = {
        {[&] { kn_activate(real); }, true, false},
        {[&] { kn_update_real_object_fields(real, {.app = 5}, appField); }, true, false},
        {[&] { kn_set_dr_method(real, 0); }, true, false},
        {[&] { kn_express_object(real, 4); }, true, false},
        {[&] { kn_update_event_object(event, {.app = 5}); }, true, false},
        {[&] { kn_set_event_affected_list(event, Oids{real}); }, true, false},
        {[&] { kn_update_data_object(data, Bytes{5}); }, true, false},
        {[&] { kn_update_text_object_write_string(text, 0, std::string(80, 'x')); }, true, false},
        {[&] {
             net_send_name({real, NameSelector::Check, textField<Name>("twenty letters long!")});
         },
         true, false},
        {[&] { kn_find_named_object("lost", objectClass, ignored, ignored, nullptr, 0); }, true, true},
        {[&] {
             kn_set_dt_children(real, Oids{data, text});
         },
         true, true},
        {[&] { net_send_ping(); }, true, true},
        {[&] { net_send_time_offset(-5); }, true, true},
        {[&] {
             net_send_world_id({real, 1});
         },
         false, false},
        {[&] { net_send_odm(real); }, false, true},
    };
    Messages units;
    const auto expectResend = [&](const Bytes& unit, bool expected) {
        Bytes again = unit;
        again[0] = udp_send_seq();
        EXPECT_EQ(resent(unit[0]), expected ? Messages{again} : Messages{}) << "type " << int{unit[2]};
    };
    for (const auto& row : cases) {
        row.send();
        units.push_back(peer.heard().udp.at(0));
        expectResend(units.back(), row.whileActive);
    }

    // What describes an object describes it as it is now, and a Time message tells the time now.
    object(data).data.data[0] = 6;
    EXPECT_EQ(resent(units[6][0]).at(0).back(), 6);
    net_send_time();
    const uint8_t time = peer.heard().udp.at(0)[0];
    test::clock::advance(24ms);
    EXPECT_THAT(resent(time), ElementsAre(run(time + 1, 1) + hex("04 17 0004")));
    deliver(message(23, "", 1000));

    for (const uint32_t oid : {real, event, data, text})
        kn_deactivate(oid);
    peer.heard();
    for (size_t i = 0; i < units.size(); ++i)
        expectResend(units[i], cases[i].afterwards);

    // The three oids pass to objects of another class, which no update of the old kind can describe.
    for (const uint32_t oid : {real, event, data})
        kn_delete_object(oid);
    while (firstFreeOid() != noOid)
        activeObjectOf(textClass);
    for (const size_t update : {1, 4, 6})
        expectResend(units[update], false);
}

// A server that asks too soon, or asks again for what it has had, must not make copies breed copies, nor give those
// who see the object a second object or a second event.
TEST_F(Udp, SendsACreateOrAnEventAgainOnceForItsNumberAndStateAsOftenAsAsked)
{
    const uint32_t real = newObject(realClass);
    const uint32_t event = newObject(eventClass);
    const struct {
        std::function<void()> send;
        size_t copies; // when its number is asked for three times
    } cases[] = {
        {[&] { kn_activate(event); }, 1},
        {[&] { kn_activate(real); }, 1},
        {[&] { kn_update_event_object(event, {.app = 5}); }, 1},
        {[&] { kn_update_real_object_fields(real, {.app = 5}, appField); }, 3},
        {[&] { kn_set_event_affected_list(event, Oids{real}); }, 3},
    };
    for (const auto& row : cases) {
        peer.heard();
        row.send();
        const uint8_t sequence = peer.heard().udp.at(0)[0];
        Messages copies;
        for (int ask = 0; ask < 3; ++ask) {
            for (const Bytes& copy : resent(sequence))
                copies.push_back(copy);
        }
        ASSERT_EQ(copies.size(), row.copies) << "type " << int{copies.at(0)[2]};
        // A copy that goes astray in its turn is sent again as well.
        EXPECT_THAT(resent(copies.back()[0]), testing::SizeIs(1)) << "type " << int{copies.at(0)[2]};
    }
}

TEST_F(Udp, SendsAtMostTwoCopiesForEachMessageBeyondALapInReserve)
{
    kn_update_object_type(11, 7);
    const uint8_t sequence = peer.heard().udp.at(0)[0];
    const auto copiesOf = [&](uint8_t number, int asks) {
        size_t copies = 0;
        for (int ask = 0; ask < asks; ++ask)
            copies += resent(number).size();
        return copies;
    };
    EXPECT_EQ(copiesOf(sequence, 1000), 256U);
    kn_update_object_type(11, 8);
    EXPECT_EQ(copiesOf(peer.heard().udp.at(0)[0], 10), 2U);
    EXPECT_EQ(copiesOf(sequence, 10), 0U);

    // The reserve is the channel's.
    printedBy([&] { deliver(peer.udpOffer()); });
    ASSERT_THAT(sent(), ElementsAre(peer.udpOffer()));
    kn_update_object_type(11, 9);
    EXPECT_EQ(copiesOf(peer.heard().udp.at(0)[0], 300), 256U);
}

TEST_F(Udp, CanBeSwitchedOffAndOn)
{
    EXPECT_SENDS(kn_set_protocol(Protocol::Udp), KN_OK);
    EXPECT_SENDS(kn_set_protocol(Protocol{2}), KN_BAD_PARAMETER);
    EXPECT_EQ(arrive({0, 1}), run(0, 2));
    EXPECT_SENDS(kn_set_protocol(Protocol::Tcp), KN_OK, message(43, "00"));
    EXPECT_SENDS(kn_update_object_type(11, 1), KN_OK, message(38, "0b000000 01000000"));

    const auto serving = peer.serve();
    peer.turn = 100ms;
    EXPECT_SENDS(kn_set_protocol(Protocol::Udp), KN_TIMEOUT, message(43, "01"), message(43, "00"));
    peer.turn = 0ms;
    peer.send(message(44, "00000000"));
    EXPECT_SENDS(kn_set_protocol(Protocol::Udp), KN_ERROR, message(43, "01"), message(43, "00"));
    {
        const auto rival = test::ScriptedPeer::occupyClientUdpPort();
        peer.send(peer.udpOffer());
        EXPECT_EQ(printedBy([] { EXPECT_EQ(kn_set_protocol(Protocol::Udp), KN_ERROR); }), "Cannot open UDP socket\n");
        sent();
    }
    peer.send(peer.udpOffer());
    EXPECT_SENDS(kn_set_protocol(Protocol::Udp), KN_OK, message(43, "01"), peer.udpOffer());
    EXPECT_EQ(arrive({0, 1}), run(0, 2));

    // A second offer replaces the first, and a name's answer may come by UDP.
    deliver(peer.udpOffer());
    peer.sendDatagram(Bytes{0} + message(25, "01 0b000000 00"));
    EXPECT_EQ(kn_name_object("by datagram", 11), KN_OK);
}

} // namespace
} // namespace kn
