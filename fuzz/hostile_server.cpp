// Turns a fuzzer's input into traffic.
#include "fuzz/hostile_server.h"

#include "netlib/engine/transport/channels.h"
#include "netlib/engine/wire/messages.h"
#include "platform/scope_guard.h"
#include "tests/support/engine_checks.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_sockets.h"

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

using namespace std::chrono_literals;
using kn::MessageType;
using platform::ByteReader;

namespace fuzz {
namespace {

using Bytes = std::vector<uint8_t>;

// The port that OfferUdp announces must be the one that datagrams are queued from. It fits in one
// byte, which lets OfferUdp write it as that byte followed by zeros.
constexpr uint8_t udpPort = 200;

// Kept outside Server because the builders in soundMessages are given only the reader.
// playHostileServer() sets it anew for each input.
uint8_t oidsDrawn = oidChoices;

enum class Step { Message, RawBytes, Unit, RawDatagram, OfferUdp, Frame, Wait, Act, FailSends, Reconnect };

// The steps that wipe out what has been built up are rare.
Step chooseStep(uint8_t byte)
{
    constexpr Step rare[] = {Step::FailSends, Step::Reconnect, Step::RawBytes, Step::RawDatagram, Step::OfferUdp};
    // Repeated entries are weights: three of nine are messages. Byte 13 gives 13 % 9 = 4, a Frame.
    constexpr Step common[] = {Step::Message, Step::Message, Step::Message, Step::Unit, Step::Frame,
                               Step::Frame,   Step::Act,     Step::Act,     Step::Wait};
    // Leaves the ten values from 246 to 255 for the five rare steps, two each: 246 and 251 both
    // give remainder 1, Reconnect.
    constexpr uint8_t firstRare = 246;
    return byte >= firstRare ? rare[byte % std::size(rare)] : common[byte % std::size(common)];
}

Bytes rawBytes(ByteReader& input)
{
    const auto bytes = input.bytes(input.u8());
    return {bytes.begin(), bytes.end()};
}

uint32_t anyOid(ByteReader& input)
{
    // From 0 to one below oidsDrawn, so the range follows the client's table.
    return input.u8() % oidsDrawn;
}

kn::DataBlock anyBlock(ByteReader& input)
{
    constexpr int longest = 40;
    // Asks for 0 to 39 bytes, after one byte that gives the length.
    return kn::DataBlock::of(input.bytes(input.u8() % longest));
}

kn::RealState anyState(ByteReader& input)
{
    const uint8_t first = input.u8();
    // Initializers in braces are evaluated from left to right, so an input decodes the same way
    // everywhere. The elements of the arrays after the first stay zero.
    return {.orient_type = input.u8(), .orient = {first}, .orient_derivative = {first}, .app = input.u8()};
}

kn::EventState anyEvent(ByteReader& input)
{
    const kn::RealState state = anyState(input);
    return {.orient_type = state.orient_type, .orient = state.orient, .app = state.app};
}

kn::ObjectCreate anyObject(ByteReader& input)
{
    // All four contents are built before one is picked, so an object takes the same number of
    // bytes from the input whatever its class turns out to be.
    const kn::ClassContent contents[] = {anyState(input), kn::EventContent{anyEvent(input)}, kn::TextState{},
                                         kn::DataBlock{}};
    const uint32_t oid = anyOid(input);
    return {.id = oid,
            .owner = input.u8(),
            .type = input.u8(),
            .world_id = oid,
            .status = input.u8(),
            .content = contents[input.u8() % std::size(contents)]};
}

kn::ChildUpdate anyChildUpdate(ByteReader& input)
{
    constexpr int forms = 6;
    constexpr int choices = 4;
    // The count of ids is 0 to 3, so it stays within the three ids drawn here. Only a patch in
    // spoiledMessage() can push it higher.
    return {.oid = anyOid(input),
            .subtype = static_cast<kn::ChildChange>(input.u8() % forms),
            .slot = static_cast<uint8_t>(input.u8() % choices),
            .ids = {{anyOid(input), anyOid(input), anyOid(input)}, static_cast<uint8_t>(input.u8() % choices)}};
}

// Most fields are sound at 0, and most bodies start with an oid.
kn::kn_netmsg zeroMessage(ByteReader& input)
{
    constexpr int firstType = static_cast<int>(MessageType::Cmt);
    constexpr int types = static_cast<int>(MessageType::Header) - firstType;
    // Claims the greatest size, so that spoiledMessage() keeps the whole zeroed body unless a
    // patch changes the length byte.
    return {{kn::maxMessageSize, static_cast<uint8_t>(firstType + input.u8() % types), 0, 0,
             static_cast<uint8_t>(anyOid(input))}};
}

// Random bytes would hardly ever get past the decoders, let alone name an object of the right class.
constexpr kn::kn_netmsg (*soundMessages[])(ByteReader&) = {
    zeroMessage,
    zeroMessage,
    [](ByteReader& input) { return kn::net_construct_ocm(0, anyObject(input)); },
    [](ByteReader& input) {
        return kn::net_construct_name_result(0, {input.u8(), anyOid(input), kn::NameSelector(input.u8() % 2)});
    },
    [](ByteReader& input) { return kn::net_construct_odm(0, anyOid(input)); },
    [](ByteReader& input) {
        return kn::net_construct_eoum(0, {anyOid(input), anyEvent(input)});
    },
    [](ByteReader& input) {
        return kn::net_construct_dou(0, {anyOid(input), anyBlock(input)});
    },
    [](ByteReader& input) { return kn::net_construct_child_update(0, anyChildUpdate(input)); },
    [](ByteReader& input) {
        // Asks for one of the last sixteen or so datagrams. The cast wraps the sequence as a byte:
        // 3 - 5 becomes 254.
        return kn::net_construct_resend_udp(0, static_cast<uint8_t>(kn::udp_send_seq() - input.u8() % oidChoices));
    },
};

// A sound message with a few bytes, or none, overwritten. It may be cut short, but its length is honest.
Bytes spoiledMessage(ByteReader& input)
{
    constexpr int mostPatches = 4;
    const kn::kn_netmsg sound = soundMessages[input.u8() % std::size(soundMessages)](input);
    Bytes message(sound.bytes().begin(), sound.bytes().end());
    // Makes 0 to 3 patches, so about a quarter of the messages stay as they were built.
    for (int patches = input.u8() % mostPatches; patches > 0; --patches) {
        const size_t position = input.u8() % message.size();
        message[position] = input.u8();
    }
    // A patch may have hit the length byte. A 12-byte message that now claims 40 is padded with 28
    // zeros, and one that claims 0 keeps just its header.
    message.resize(std::max<size_t>(message[0], kn::headerSize));
    // Needed for the case where the claim was below the header size and the message was kept
    // longer than it said.
    message[0] = static_cast<uint8_t>(message.size());
    return message;
}

// An empty string means that nothing was found. The abort is what makes the fuzzer report the
// input.
void require(const std::string& inconsistency)
{
    if (inconsistency.empty())
        return;
    std::fprintf(stderr, "inconsistent: %s\n", inconsistency.c_str());
    std::abort();
}

// Plays the server for one input. take() acts on its own account, while hear() is called back from
// the fake sockets whenever the client sends.
struct Server {
    ByteReader& input;
    const Client& client;
    Bytes greeting; // sent on the next connection, before any ping is answered
    bool sendsFail = false;

    // The result tells the fake socket whether the send succeeds. Replies are queued before that
    // is decided, so even a failed send can be answered.
    bool hear(std::span<const uint8_t> bytes, bool isDatagram)
    {
        // A datagram carries a sequence byte ahead of its message, which sendUnit() adds in the
        // other direction.
        const auto message = bytes.subspan(isDatagram ? 1 : 0);
        // Each send has to hold exactly one whole message. The size is tested first, so that
        // message[0] is there to read.
        if (message.size() < kn::headerSize || message.size() != message[0])
            require("the client has sent a malformed message");
        // The exchange empties the greeting, so it goes out once and later connections start
        // without it unless Reconnect sets another.
        if (MessageType{message[1]} == MessageType::Cmt)
            test::sockets::queueStream(std::exchange(greeting, {}));
        // Pings on the stream are echoed unchanged; those that come as datagrams get no answer.
        if (MessageType{message[1]} == MessageType::Ping && !isDatagram)
            test::sockets::queueStream(message);
        return !sendsFail;
    }

    void sendUnit()
    {
        const uint8_t sequence = input.u8();
        Bytes unit = spoiledMessage(input);
        unit.insert(unit.begin(), sequence);
        test::sockets::queueDatagram(unit, udpPort);
    }

    void runFrame() const
    {
        client.runFrame();
        require(test::findInconsistency());
    }

    void take(Step step)
    {
        switch (step) {
        case Step::Message:
            return test::sockets::queueStream(spoiledMessage(input));
        case Step::RawBytes:
            // Nothing gives these bytes a true length, so they can throw off the reading of the
            // messages queued behind them.
            return test::sockets::queueStream(rawBytes(input));
        case Step::Unit:
            return sendUnit();
        case Step::RawDatagram:
            return test::sockets::queueDatagram(rawBytes(input), udpPort);
        case Step::OfferUdp:
            // The frame follows at once so that the client can take up the offer before the next
            // step.
            test::sockets::queueStream(Bytes{8, static_cast<uint8_t>(MessageType::UdpPort), 0, 0, udpPort, 0, 0, 0});
            return runFrame();
        case Step::Wait:
            // From nothing up to 255 * 256 ms, about 65 seconds, in a single step.
            return test::clock::advance(input.u8() * 256ms);
        case Step::Act:
            client.act(input);
            return require(test::findInconsistency());
        case Step::FailSends:
            // Lasts until the next such step, even across a reconnection.
            sendsFail = !sendsFail;
            return;
        case Step::Reconnect:
            // Must be set before connect(), during which hear() may already send it.
            greeting = spoiledMessage(input);
            client.connect();
            return require(test::findInconsistency());
        case Step::Frame:
            return runFrame();
        }
    }
};

} // namespace

void playHostileServer(ByteReader& input, const Client& client)
{
    oidsDrawn = client.oids;
    Server server{input, client};
    // The callback refers to the local server, so it must not outlive this function. The guard
    // below is destroyed before the server is, and clears it on every way out.
    test::sockets::onSend = [&server](auto bytes, bool isDatagram) { return server.hear(bytes, isDatagram); };
    // So that every wait comes to its end.
    test::sockets::onStreamEmpty = [] { test::clock::advance(150ms); };
    const platform::ScopeGuard leave([] { test::sockets::onSend = nullptr; });

    client.connect();
    // Each step takes at least the byte that chose it, so the loop ends.
    while (input.remaining() > 0)
        server.take(chooseStep(input.u8()));
    // Lets the client handle what the last steps queued.
    server.runFrame();
}

} // namespace fuzz
