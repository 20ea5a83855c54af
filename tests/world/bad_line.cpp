// The bad line's thread.
#include "tests/world/bad_line.h"

#include "netlib/engine/wire/control_messages.h"
#include "standins/server/framing.h"
#include "tests/standins/server/loopback.h"

namespace test {

using server::OwnedSocket;

namespace {

// Bounds how late the thread notices a stop or a set repeatLast while the sockets are quiet.
constexpr uint32_t longestWaitMs = 20;

} // namespace

// thread_ is the last member, so it starts once everything that run uses exists, and is stopped
// and joined before any of that goes.
BadLine::BadLine(uint16_t serverPort, Faults faults)
    : serverPort_(serverPort), faults_(faults), thread_([this](const std::stop_token& stop) { run(stop); })
{
}

void BadLine::run(const std::stop_token& stop)
{
    const auto wait = [](server::Watches watches, uint32_t ms) { return platform::waitForSockets(watches, ms); };
    // Waits in short turns, so that a line that no client ever joins can still be stopped.
    while (!wait({listener_.watch()}, longestWaitMs)) {
        if (stop.stop_requested())
            return;
    }
    platform::Endpoint peer;
    const OwnedSocket client = listener_.accept(peer).value();
    const OwnedSocket toServer = connectToLoopback(serverPort_);
    while (!stop.stop_requested()) {
        wait({client.watch(), toServer.watch(), udp_.watch()}, untilNextRelease());
        passStream(client, toServer, up);
        passStream(toServer, client, down);
        passDatagrams();
        releaseHeldDatagrams();
        repeatWhatWasAskedFor();
    }
}

// Each side is told the UDP port that it is to use.
void BadLine::passStream(const OwnedSocket& from, const OwnedSocket& to, Direction& direction)
{
    std::array<uint8_t, 65536> room;
    std::vector<uint8_t>& bytes = direction.partialMessage;
    // A failed receive counts as no bytes. What arrives is added to the start of a message left
    // from an earlier pass.
    bytes.insert(bytes.end(), room.data(), room.data() + from.receive(room).value_or(0));
    platform::ByteReader in(bytes);
    // A resend request travels against the datagrams it is about, so it is counted with the other
    // direction.
    Direction& other = &direction == &down ? up : down;
    while (auto message = server::takeMessage(in)) {
        direction.resendRequests += message->type() == kn::MessageType::ResendUdp;
        // If the server offers port 5000 and udp_ has 40000, the client is told 40000, and its
        // answer reaches the server as 5000. Both ends thus send their datagrams to the line.
        if (message->type() == kn::MessageType::UdpPort) {
            if (&direction == &down)
                serverUdpPort_ = kn::net_process_udp_port_num_buf(server::bodyOf(*message)).value();
            else
                carriesUdp_ = true;
            message = kn::net_construct_udp_port_num(0, &direction == &down ? udp_.local().port : serverUdpPort_);
        }
        if (message->type() == kn::MessageType::ResendUdp) {
            if (const auto sequence = kn::net_process_resend_udp_buf(server::bodyOf(*message)))
                ++(other.units[*sequence] > 0 ? other.asked[*sequence] : other.askedUnused);
        }
        // A send may take only part of the message. A failed one counts as having taken the rest,
        // which ends the loop.
        for (auto rest = message->bytes(); !rest.empty();)
            rest = rest.subspan(to.send(rest).value_or(rest.size()));
    }
    // The bytes go only after the loop, as the reader works on them until then.
    bytes.erase(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(in.position()));
}

void BadLine::passDatagrams()
{
    // At 20 percent, draws of 0 to 19 out of 100 count. Once the line is mended, nothing happens
    // whatever the draw.
    const auto happens = [this](uint32_t percent) { return bad_ && random_() % 100 < percent; };
    std::array<uint8_t, 2000> room;
    while (const auto datagram = udp_.receiveDatagram(room)) {
        // One socket serves both ways, so the sender's port tells them apart; whatever is not from
        // the client's port is taken as the server's.
        const bool upwards = datagram->sender.port == kn::clientUdpPort;
        Direction& direction = upwards ? up : down;
        const platform::Endpoint to{platform::loopbackAddress, upwards ? serverUdpPort_ : kn::clientUdpPort};
        ++direction.sent;
        // Units are counted before any fault, so that numbers lost on the way still count as used
        // when a resend request names them.
        const int units = countUnits(datagram->bytes, direction);
        // Comes before the percentages and does not look at bad_. A cut datagram counts in sent
        // and unitsCut, but not in lost.
        if (direction.cut) {
            direction.unitsCut += units;
            continue;
        }
        if (happens(faults_.lostPercent)) {
            ++direction.lost;
            continue;
        }
        ++direction.passed;
        // A jitter of 30 gives delays of 0 to 30 ms. Datagrams held this way skip the delaying and
        // doubling below.
        if (bad_ && faults_.jitter.count() > 0) {
            const auto delay = std::chrono::milliseconds(random_() % (faults_.jitter.count() + 1));
            held_.emplace(Clock::now() + delay, Held{to, {datagram->bytes.begin(), datagram->bytes.end()}});
            continue;
        }
        // One datagram at a time waits in each direction. If A waits and B passes, B goes first
        // and then A, and a doubled B follows as B, A, B.
        if (direction.delayedDatagram.empty() && happens(faults_.delayedPercent)) {
            direction.delayedDatagram.assign(datagram->bytes.begin(), datagram->bytes.end());
            continue;
        }
        udp_.sendDatagram(to, datagram->bytes);
        direction.lastPassed.assign(datagram->bytes.begin(), datagram->bytes.end());
        if (!direction.delayedDatagram.empty())
            udp_.sendDatagram(to, std::exchange(direction.delayedDatagram, {}));
        if (happens(faults_.doubledPercent))
            udp_.sendDatagram(to, datagram->bytes);
    }
}

int BadLine::countUnits(std::span<const uint8_t> datagram, Direction& direction)
{
    int units = 0;
    platform::ByteReader in(datagram);
    // Each unit is a sequence byte and a message. Units numbered 7 and 8 raise those two counters
    // and give 2; the read past the end then stops the loop.
    for (uint8_t sequence = in.u8(); in.ok() && server::takeMessage(in); sequence = in.u8(), ++units)
        ++direction.units[sequence];
    return units;
}

uint32_t BadLine::untilNextRelease() const
{
    if (held_.empty())
        return longestWaitMs;
    // Rounded up, so that the thread does not wake just before the time and find nothing due. 3.2
    // ms becomes 4, an overdue datagram gives 0, and 50 ms is cut to 20.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(held_.begin()->first - Clock::now());
    return static_cast<uint32_t>(std::clamp<int64_t>(wait.count(), 0, longestWaitMs));
}

void BadLine::releaseHeldDatagrams()
{
    // Takes in everything due by now. The map is sorted by release time, so a datagram due at 5 ms
    // overtakes an earlier one due at 12.
    const auto due = held_.upper_bound(Clock::now());
    for (auto held = held_.begin(); held != due; ++held)
        udp_.sendDatagram(held->second.to, held->second.bytes);
    held_.erase(held_.begin(), due);
}

void BadLine::repeatWhatWasAskedFor()
{
    // The flag is read and cleared in one step. The copy goes straight out, even while the
    // direction is cut, and no counter includes it.
    if (up.repeatLast.exchange(false))
        udp_.sendDatagram({platform::loopbackAddress, serverUdpPort_}, up.lastPassed);
    if (down.repeatLast.exchange(false))
        udp_.sendDatagram({platform::loopbackAddress, kn::clientUdpPort}, down.lastPassed);
}

} // namespace test
