// The UDP channel, and loss recovery in both directions.
#include "tests/standins/server/stage.h"
#include "tests/support/fake_clock.h"

#include <numeric>

namespace test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Numbers go in; out come the same numbers, or their negatives for those to be asked for again. Each goes in stamped
// now, by the client's clock, which follows the server's.
class Window : public testing::Test {
protected:
    std::vector<int> after(const std::vector<int>& arrivals, std::chrono::milliseconds time = 0ms)
    {
        for (const int number : arrivals)
            window.put(static_cast<uint8_t>(number),
                       net_construct_resend_udp(server::stamp(), static_cast<uint8_t>(number)));
        clock::advance(time);
        std::vector<int> out;
        while (const auto slot = window.take())
            out.push_back(slot->message ? slot->message->buffer[4] : -slot->sequence);
        return out;
    }

    server::ReceiveWindow window;
};

TEST_F(Window, StartsAnywhereAndRestoresTheOrderAcrossTheWrap)
{
    EXPECT_THAT(after({252, 250}, 1s), ElementsAre(-244, -245, -246, -247, -248, -249, 250, -251, 252));
    EXPECT_THAT(after({0, 254, 254, 255}), IsEmpty());
    EXPECT_THAT(after({253, 1}), ElementsAre(253, 254, 255, 0, 1));
    EXPECT_THAT(after({251, 1, 4}, 199ms), IsEmpty());
    EXPECT_THAT(after({}, 1ms), ElementsAre(-2, -3, 4));
    EXPECT_THAT(after({3, 5}), ElementsAre(5));
}

TEST_F(Window, GivesUpAGapBeforeABurstOutrunsIt)
{
    after({0}, 1s);
    std::vector<int> out;
    for (int number = 2; number < 250; ++number) {
        for (const int next : after({number}))
            out.push_back(next);
    }
    std::vector<int> expected(249);
    std::iota(expected.begin(), expected.end(), 1);
    expected[0] = -1;
    EXPECT_EQ(out, expected);
}

// Where a client's datagrams come in together, the window takes several before it is asked for the next number. The
// first unit after a far jump must not leave the next one looking like a repeat of what came before the jump.
TEST_F(Window, TakesWhatFollowsAFarJumpInTheSameTurn)
{
    const auto givenUp = [](int first, int count) {
        std::vector<int> out(static_cast<size_t>(count));
        for (int& number : out)
            number = -(first++ % 256);
        return out;
    };
    const auto with = [](std::vector<int> out, const std::vector<int>& more) {
        out.insert(out.end(), more.begin(), more.end());
        return out;
    };
    after({10}, 1s);
    // 191 lost with no silence, the most that is made up for; then 239 lost in a silence.
    EXPECT_EQ(after({202, 203, 204}, 200ms), with(givenUp(11, 191), {202, 203, 204}));
    clock::advance(2s);
    EXPECT_EQ(after({188, 189}), with(givenUp(205, 239), {188, 189}));
}

// Nothing on the way from before a silence is worth waiting for.
TEST_F(Window, AsksAtOnceForWhatASilenceSkipped)
{
    after({10}, 1s);
    clock::advance(2s);
    EXPECT_THAT(after({13}), ElementsAre(-11, -12, 13));
    EXPECT_THAT(after({16}), IsEmpty());
    EXPECT_THAT(after({}, 200ms), ElementsAre(-14, -15, 16));

    // A copy from before the silence first, then what is new.
    clock::advance(2s);
    window.put(16, net_construct_resend_udp(static_cast<uint16_t>(server::stamp() - 2040), 16));
    EXPECT_THAT(after({19}), ElementsAre(-17, -18, 19));
}

std::vector<int> numbers(int first, int count)
{
    std::vector<int> run(static_cast<size_t>(count));
    for (int& number : run)
        number = first++ % 256;
    return run;
}

// The client's stamps follow this clock, so a copy from before a silence shows by its stamp what its number cannot.
TEST_F(Window, TakesAFarJumpForNewAndTellsACopyAfterASilenceByItsStamp)
{
    struct Unit {
        int number;
        bool copied; // stamped before the silence, or else now
    };
    const auto fresh = [](int number) { return Unit{number, false}; };
    const auto copy = [](int number) { return Unit{number, true}; };
    const struct {
        std::chrono::milliseconds silence;
        std::vector<Unit> units;
        std::vector<int> delivered;
        std::vector<int> givenUp;
    } cases[] = {
        // Jumps of 128 and 192, with a duplicate, a late and reordered unit, and one given up.
        {500ms, {fresh(128), fresh(128), fresh(127), fresh(30)}, {127, 128}, numbers(1, 126)},
        {500ms, {fresh(64), fresh(64), fresh(0)}, {64}, numbers(129, 191)},
        // The clock passes 65535 in this silence. The copy of the newest is a repeat, and what comes after it is new,
        // a jump of 255 or not.
        {3s, {copy(64), fresh(63)}, {63}, numbers(65, 254)},
        {2s, {copy(63), copy(30), fresh(10)}, {10}, numbers(64, 202)},
        // Not a silence: the number alone tells.
        {1s, {fresh(10), fresh(11)}, {11}, {}},
        {1001ms, {fresh(11), fresh(12)}, {11, 12}, numbers(12, 255)},
        // What a stamp tells goes on until a message stamped since the silence has come.
        {5s, {copy(12), copy(240), copy(241), fresh(240), fresh(241)}, {240, 241}, numbers(13, 227)},
    };
    std::vector<int> delivered;
    std::vector<int> givenUp;
    const auto takeAll = [&] {
        while (const auto slot = window.take())
            (slot->message ? delivered : givenUp).push_back(slot->message ? slot->message->buffer[4] : slot->sequence);
    };
    const auto put = [&](int number, uint16_t stamp) {
        window.put(static_cast<uint8_t>(number), net_construct_resend_udp(stamp, static_cast<uint8_t>(number)));
        takeAll();
    };
    constexpr auto patience = 200ms;
    clock::advance(std::chrono::milliseconds(static_cast<uint16_t>(64000 - server::stamp())));
    put(0, server::stamp());
    uint16_t before = server::stamp();
    clock::advance(patience);
    takeAll();
    for (const auto& row : cases) {
        delivered.clear();
        givenUp.clear();
        clock::advance(row.silence - patience);
        for (const Unit& unit : row.units)
            put(unit.number, unit.copied ? before : server::stamp());
        before = server::stamp();
        clock::advance(patience);
        takeAll();
        EXPECT_EQ(delivered, row.delivered) << row.silence.count() << " ms";
        EXPECT_EQ(givenUp, row.givenUp) << row.silence.count() << " ms";
    }
}

// Between the 64 numbers after the newest and the 64 before the front, a number may be a jump ahead after a burst of
// loss, or a message held up on the way for longer than 64 others take. The client's clock follows this one, so the
// stamp tells.
TEST_F(Window, TellsALateMessageFromAFarJumpByItsStamp)
{
    struct Unit {
        int number;
        std::chrono::milliseconds
            age; // of its stamp; below 0, ahead of the clock. Each row comes 0.3 s after the last.
    };
    const struct {
        const char* what;
        std::vector<Unit> units;
        std::vector<int> delivered;
        std::vector<int> givenUp;
    } cases[] = {
        {"held up for 0.7 s, and given up meanwhile", {{30, 700ms}}, {}, {}},
        {"a duplicate of one before the front", {{20, 1s}}, {}, {}},
        {"a jump of 150", {{251, 0ms}}, {251}, numbers(101, 150)},
        {"a copy of one from before that jump", {{99, 400ms}}, {}, {}},
        // Such as an update of an object that has not moved since, or a copy of it.
        {"a message stamped as the newest, held up on the way", {{90, 600ms}}, {}, {}},
        // Such as an update of an object that has not moved: it is asked for once, as a lost one would be.
        {"a new message stamped long ago, first after a jump", {{80, 5s}, {81, 0ms}}, {81}, numbers(252, 85)},
        {"a stamp ahead of the clock, which counts as the present",
         {{82, -2s}, {170, 0ms}},
         {82, 170},
         numbers(83, 87)},
        {"a jump of less than 64, whatever its stamp", {{200, 5s}}, {200}, numbers(171, 29)},
    };
    std::vector<int> delivered;
    std::vector<int> givenUp;
    const auto put = [&](int number, std::chrono::milliseconds age) {
        const auto stamp = static_cast<uint16_t>(server::stamp() - age.count());
        window.put(static_cast<uint8_t>(number), net_construct_resend_udp(stamp, static_cast<uint8_t>(number)));
    };
    const auto takeAll = [&] {
        while (const auto slot = window.take())
            (slot->message ? delivered : givenUp).push_back(slot->message ? slot->message->buffer[4] : slot->sequence);
    };
    // The clock passes 65535 halfway through.
    clock::advance(std::chrono::milliseconds(static_cast<uint16_t>(64000 - server::stamp())));
    EXPECT_THAT(after(numbers(0, 30), 0ms), IsEmpty());
    EXPECT_EQ(after(numbers(32, 68), 200ms).size(), 8 + 100);
    EXPECT_THAT(after({100}), ElementsAre(100));
    for (const auto& row : cases) {
        delivered.clear();
        givenUp.clear();
        for (const Unit& unit : row.units)
            put(unit.number, unit.age);
        clock::advance(300ms);
        takeAll();
        EXPECT_EQ(delivered, row.delivered) << row.what;
        EXPECT_EQ(givenUp, row.givenUp) << row.what;
    }
}

// A client that stamps every message 0 is judged by the numbers alone.
TEST_F(Window, TakesAFarJumpForNewFromAClientThatStampsNothing)
{
    for (int number = 0; number < 10; ++number)
        window.put(static_cast<uint8_t>(number), net_construct_resend_udp(0, static_cast<uint8_t>(number)));
    window.put(150, net_construct_resend_udp(0, 150));
    clock::advance(200ms);
    std::vector<int> out;
    while (const auto slot = window.take())
        out.push_back(slot->message ? slot->message->buffer[4] : -slot->sequence);
    EXPECT_EQ(out.size(), 8 + 151);
    EXPECT_EQ(out.back(), 150);
}

// The near client is on UDP, the far one on TCP. The far one owns a real object, oid 1, and a data object, oid 2.
class Udp : public Stage {
protected:
    Udp()
    {
        far.create(1, at(0));
        far.create(2, bytes({}));
        near.want(anyClass, plainType);
        while (near.inbox[MessageType::UdpPort].empty())
            pass();
        serverPort = near.take(MessageType::UdpPort, net_process_udp_port_num_buf).at(0);
        near.send(net_construct_udp_port_num(0, serverPort));
        near.send(net_construct_data_object_read(0, {ReadMode::Subscribe, near.sees(far, 2)->id}));
        for (int number = 92; number <= 100; ++number)
            sendUnit(socket, number, net_construct_time(0));
        until([&] {
            clock::advance(1ms);
            return near.inbox[MessageType::TimeOffset].size() == 9;
        });
        near.inbox.clear();
    }

    void sendUnit(const OwnedSocket& from, int number, const kn_netmsg& message) const
    {
        std::vector<uint8_t> unit(message.bytes().begin(), message.bytes().end());
        unit.insert(unit.begin(), static_cast<uint8_t>(number));
        from.sendDatagram({platform::loopbackAddress, serverPort}, unit);
    }

    // The next unit from the server, which must have the next number. The near client has not seen it yet.
    kn_netmsg intercept()
    {
        until([&] {
            std::array<uint8_t, 2000> room;
            const auto datagram = socket.receiveDatagram(room);
            for (platform::ByteReader in(datagram ? datagram->bytes : std::span<uint8_t>{}); in.remaining() > 0;) {
                EXPECT_EQ(in.u8(), nextNumber++);
                units.push_back(server::takeMessage(in).value());
            }
            return !units.empty();
        });
        const kn_netmsg unit = units.front();
        units.pop_front();
        return unit;
    }

    BareClient& near = join();
    BareClient& far = join();
    OwnedSocket socket = OwnedSocket::datagram({platform::loopbackAddress, 0}).value();
    uint16_t serverPort = 0;
    uint8_t nextNumber = 0;
    std::deque<kn_netmsg> units;
};

TEST_F(Udp, AsksForALostCreateAndKeepsWhatDependedOnIt)
{
    sendUnit(socket, 102, createMessage(2, bytes({})));
    sendUnit(socket, 103, net_construct_child_update(0, {1, ChildChange::DtList, 0, {{2}, 1}}));
    sendUnit(socket, 104, net_construct_name(0, {1, NameSelector::Check, textField<Name>("late")}));
    until([&] {
        clock::advance(1ms);
        return !near.inbox[MessageType::ResendUdp].empty();
    });
    EXPECT_THAT(near.take(MessageType::ResendUdp, net_process_resend_udp_buf), ElementsAre(101));

    sendUnit(socket, 105, createMessage(1, at(0)));
    until([&] { return !near.inbox[MessageType::NameResult].empty(); });
    pass();
    ASSERT_TRUE(far.sees(near, 1) && far.sees(near, 2));
    EXPECT_EQ(far.sees(near, 1)->name, textField<Name>("late"));
    EXPECT_THAT(far.sees(near, 1)->dtChildren.view(), ElementsAre(far.sees(near, 2)->id));
}

TEST_F(Udp, IgnoresOtherSendersAndBrokenUnits)
{
    sendUnit(OwnedSocket::datagram({platform::loopbackAddress, 0}).value(), 101, createMessage(1, at(0)));
    for (const std::vector<uint8_t>& broken : {std::vector<uint8_t>{}, {101}, {101, 0, 14, 0, 0}, {101, 9, 14, 0, 0}})
        socket.sendDatagram({platform::loopbackAddress, serverPort}, broken);
    sendUnit(socket, 101, createMessage(2, at(0)));
    until([&] { return !near.worldIds.empty(); });
    EXPECT_THAT(near.worldIds, ElementsAre(testing::Key(2)));
}

TEST_F(Udp, EachUpdateMakesUpForThoseBeforeIt)
{
    far.update(1, appField, {.app = 7});
    far.update(1, locField, at(5));
    intercept();
    near.apply(intercept());
    EXPECT_EQ(near.sees(far, 1)->real(), (RealState{.loc = {5, 0, 0}, .app = 7}));
}

TEST_F(Udp, ALostUpdateComesOverTcpWhenAskedForOrAtRest)
{
    far.update(1, locField, at(1));
    intercept();
    pass();
    EXPECT_EQ(near.sees(far, 1)->real(), at(0));
    near.send(net_construct_resend_udp(0, 0));
    pass();
    EXPECT_EQ(near.sees(far, 1)->real(), at(1));

    far.update(1, locField, at(2));
    intercept();
    pass(1s);
    EXPECT_EQ(near.sees(far, 1)->real(), at(2));
}

TEST_F(Udp, LostDataIsSentAgainUnlessItHasBeenReplaced)
{
    for (int value = 0; value < 300; ++value) {
        far.send(net_construct_dou(0, {2, bytes({static_cast<uint8_t>(value)})}));
        EXPECT_EQ(net_process_dou_buf(bodyOf(intercept())).value().data.items[0], value % 256);
    }
    near.send(net_construct_resend_udp(0, 298 % 256));
    pass(1s);
    EXPECT_THAT(near.inbox[MessageType::Dou], IsEmpty());
    near.send(net_construct_resend_udp(0, 299 % 256));
    pass();
    EXPECT_EQ(near.sees(far, 2)->data(), bytes({299 % 256}));
}

TEST_F(Udp, AClientMaySwitchToTcpAndBack)
{
    near.send(net_construct_change_connection(0, Protocol::Tcp));
    pass();
    far.update(1, locField, at(1));
    pass();
    EXPECT_EQ(near.sees(far, 1)->real(), at(1));

    near.send(net_construct_change_connection(0, Protocol::Udp));
    pass();
    EXPECT_NE(near.take(MessageType::UdpPort, net_process_udp_port_num_buf).at(0), 0);
}

} // namespace
} // namespace test
