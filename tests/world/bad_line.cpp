// The bad line's thread.
#include "tests/world/bad_line.h"

#include "netlib/engine/wire/control_messages.h"
#include "standins/server/framing.h"
#include "tests/standins/server/loopback.h"

namespace test {

using server::OwnedSocket;

namespace {

constexpr uint32_t lostPercent = 20;
constexpr uint32_t doubledPercent = 5;
constexpr uint32_t delayedPercent = 5;

int unitsIn(std::span<const uint8_t> datagram)
{
    int units = 0;
    platform::ByteReader in(datagram);
    while (in.remaining() > 0) {
        in.u8(); // its number
        if (!server::takeMessage(in))
            break;
        ++units;
    }
    return units;
}

} // namespace

BadLine::BadLine(uint16_t serverPort)
    : serverPort_(serverPort), thread_([this](const std::stop_token& stop) { run(stop); })
{
}

void BadLine::run(const std::stop_token& stop)
{
    const auto wait = [](server::Watches watches) { return platform::waitForSockets(watches, 20); };
    while (!wait({listener_.watch()})) {
        if (stop.stop_requested())
            return;
    }
    platform::Endpoint peer;
    const OwnedSocket client = listener_.accept(peer).value();
    const OwnedSocket toServer = connectToLoopback(serverPort_);
    while (!stop.stop_requested()) {
        wait({client.watch(), toServer.watch(), udp_.watch()});
        passStream(client, toServer, up);
        passStream(toServer, client, down);
        passDatagrams();
        repeatWhatWasAskedFor();
    }
}

// Each side is told the UDP port that it is to use.
void BadLine::passStream(const OwnedSocket& from, const OwnedSocket& to, Direction& direction)
{
    std::array<uint8_t, 65536> room;
    std::vector<uint8_t>& bytes = direction.partialMessage;
    bytes.insert(bytes.end(), room.data(), room.data() + from.receive(room).value_or(0));
    platform::ByteReader in(bytes);
    while (auto message = server::takeMessage(in)) {
        direction.resendRequests += message->type() == kn::MessageType::ResendUdp;
        if (message->type() == kn::MessageType::UdpPort) {
            if (&direction == &down)
                serverUdpPort_ = kn::net_process_udp_port_num_buf(server::bodyOf(*message)).value();
            else
                carriesUdp_ = true;
            message = kn::net_construct_udp_port_num(0, &direction == &down ? udp_.local().port : serverUdpPort_);
        }
        for (auto rest = message->bytes(); !rest.empty();)
            rest = rest.subspan(to.send(rest).value_or(rest.size()));
    }
    bytes.erase(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(in.position()));
}

void BadLine::passDatagrams()
{
    const auto happens = [this](uint32_t percent) { return bad_ && random_() % 100 < percent; };
    std::array<uint8_t, 2000> room;
    while (const auto datagram = udp_.receiveDatagram(room)) {
        const bool upwards = datagram->sender.port == kn::clientUdpPort;
        Direction& direction = upwards ? up : down;
        const platform::Endpoint to{platform::loopbackAddress, upwards ? serverUdpPort_ : kn::clientUdpPort};
        if (direction.cut) {
            direction.unitsCut += unitsIn(datagram->bytes);
            continue;
        }
        if (happens(lostPercent)) {
            ++direction.lost;
            continue;
        }
        ++direction.passed;
        if (direction.delayedDatagram.empty() && happens(delayedPercent)) {
            direction.delayedDatagram.assign(datagram->bytes.begin(), datagram->bytes.end());
            continue;
        }
        udp_.sendDatagram(to, datagram->bytes);
        direction.lastPassed.assign(datagram->bytes.begin(), datagram->bytes.end());
        if (!direction.delayedDatagram.empty())
            udp_.sendDatagram(to, std::exchange(direction.delayedDatagram, {}));
        if (happens(doubledPercent))
            udp_.sendDatagram(to, datagram->bytes);
    }
}

void BadLine::repeatWhatWasAskedFor()
{
    if (up.repeatLast.exchange(false))
        udp_.sendDatagram({platform::loopbackAddress, serverUdpPort_}, up.lastPassed);
    if (down.repeatLast.exchange(false))
        udp_.sendDatagram({platform::loopbackAddress, kn::clientUdpPort}, down.lastPassed);
}

} // namespace test
