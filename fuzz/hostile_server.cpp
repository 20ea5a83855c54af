// Turns a fuzzer's input into traffic.
#include "fuzz/hostile_server.h"

#include "netlib/engine/wire/message.h"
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

constexpr uint8_t udpPort = 200;

enum class Step : uint8_t {
    Message,
    RawBytes,
    Unit,
    RawDatagram,
    OfferUdp,
    Frame,
    Wait,
    Act,
    FailSends,
    Reconnect,
    Count
};

Bytes rawBytes(ByteReader& input)
{
    const auto bytes = input.bytes(input.u8());
    return {bytes.begin(), bytes.end()};
}

// A message of a known type and an honest length, whose body is zeros with a few bytes of the input put in. Most fields
// are sound at 0, so it takes few lucky bytes to get past a decoder.
Bytes sparseMessage(ByteReader& input)
{
    constexpr int firstType = static_cast<int>(MessageType::Cmt);
    constexpr int types = static_cast<int>(MessageType::Header) - firstType;
    constexpr int mostPatches = 16;
    Bytes message(kn::maxMessageSize);
    message[1] = static_cast<uint8_t>(firstType + input.u8() % types);
    message[kn::headerSize] = input.u8() % 16; // where most bodies have their oid
    for (int patches = input.u8() % mostPatches; patches > 0; --patches) {
        const size_t position = input.u8() % message.size();
        message[position] = input.u8();
    }
    message.resize(message[0] < kn::headerSize ? message.size() : message[0]);
    message[0] = static_cast<uint8_t>(message.size());
    return message;
}

void require(const std::string& inconsistency)
{
    if (inconsistency.empty())
        return;
    std::fprintf(stderr, "inconsistent: %s\n", inconsistency.c_str());
    std::abort();
}

struct Server {
    ByteReader& input;
    const Client& client;
    Bytes greeting; // sent on the next connection, before any ping is answered
    bool sendsFail = false;

    bool hear(std::span<const uint8_t> bytes, bool isDatagram)
    {
        const auto message = bytes.subspan(isDatagram ? 1 : 0);
        if (message.size() < kn::headerSize || message.size() != message[0])
            require("the client has sent a malformed message");
        if (MessageType{message[1]} == MessageType::Cmt)
            test::sockets::queueStream(std::exchange(greeting, {}));
        if (MessageType{message[1]} == MessageType::Ping && !isDatagram)
            test::sockets::queueStream(message);
        return !sendsFail;
    }

    void sendUnit()
    {
        const uint8_t sequence = input.u8();
        Bytes unit = sparseMessage(input);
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
            return test::sockets::queueStream(sparseMessage(input));
        case Step::RawBytes:
            return test::sockets::queueStream(rawBytes(input));
        case Step::Unit:
            return sendUnit();
        case Step::RawDatagram:
            return test::sockets::queueDatagram(rawBytes(input), udpPort);
        case Step::OfferUdp:
            test::sockets::queueStream(Bytes{8, static_cast<uint8_t>(MessageType::UdpPort), 0, 0, udpPort, 0, 0, 0});
            return runFrame();
        case Step::Wait:
            return test::clock::advance(input.u8() * 256ms);
        case Step::Act:
            client.act(input);
            return require(test::findInconsistency());
        case Step::FailSends:
            sendsFail = !sendsFail;
            return;
        case Step::Reconnect:
            greeting = sparseMessage(input);
            client.connect();
            return require(test::findInconsistency());
        default:
            return runFrame();
        }
    }
};

} // namespace

void playHostileServer(ByteReader& input, const Client& client)
{
    Server server{input, client};
    test::sockets::onSend = [&server](auto bytes, bool isDatagram) { return server.hear(bytes, isDatagram); };
    // So that every wait comes to its end.
    test::sockets::onStreamEmpty = [] { test::clock::advance(150ms); };
    const platform::ScopeGuard leave([] { test::sockets::onSend = nullptr; });

    client.connect();
    while (input.remaining() > 0)
        server.take(Step(input.u8() % static_cast<int>(Step::Count)));
    server.runFrame();
}

} // namespace fuzz
