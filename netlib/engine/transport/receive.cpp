// The receive records of the two channels.
#include "netlib/engine/transport/receive.h"

#include "netlib/engine/base/clock.h"
#include "netlib/engine/transport/channels.h"
#include "netlib/engine/transport/recovery.h"
#include "netlib/engine/wire/message.h"

#include <cstdio>

namespace kn {
namespace {

constexpr size_t datagramRoom = 64000;

// Never more than one message, so that what follows it stays with the system.
struct {
    std::array<uint8_t, maxMessageSize> buffer;
    size_t filled;
} tcp;

struct {
    std::array<uint8_t, datagramRoom> buffer;
    size_t next; // the first byte not yet delivered
    size_t filled;

    size_t available() const { return filled - next; }
} udp;

bool fillTcpUpTo(size_t size)
{
    if (tcp.filled < size)
        tcp.filled += attempt_msg_recv(tcpSocket(), std::span(tcp.buffer).first(size).subspan(tcp.filled));
    return tcp.filled >= size;
}

// Inlined into the receive of every unit. One call fewer between the receive and the system call saves about 6 ns a
// unit, far more than its instructions account for: the returns after a system call seem to be mispredicted.
[[gnu::always_inline]] inline void appendDatagram()
{
    if (udp.filled < udp.buffer.size())
        udp.filled += attempt_msg_recv(udpSocket(), std::span(udp.buffer).subspan(udp.filled));
}

// Formatting the line anew for every unit would cost more than all else that the engine does with it, so each number's
// line is made once, and written whole with its length.
void printSequenceNumber(uint8_t sequence)
{
    struct Line {
        std::array<char, sizeof "udp receive, sequence number 255(ff)\n"> text;
        size_t length;
    };
    static std::array<Line, UINT8_MAX + 1> lines;
    Line& line = lines[sequence];
    if (line.length == 0) {
        const int length = std::snprintf(line.text.data(), line.text.size(), "udp receive, sequence number %d(%x)\n",
                                         sequence, sequence);
        line.length = static_cast<size_t>(length);
    }
    std::fwrite(line.text.data(), 1, line.length, stdout);
}

// Empty if no whole message stands there, in which case there is no telling where the next unit starts.
std::span<const uint8_t> takeUdpMessage()
{
    const size_t length = udp.available() > 0 ? udp.buffer[udp.next] : 0;
    // A message may run on into the next datagram.
    if (length >= headerSize && udp.available() < length)
        appendDatagram();
    if (length < headerSize || udp.available() < length) {
        udp.next = udp.filled;
        return {};
    }
    udp.next += length;
    return std::span(udp.buffer).subspan(udp.next - length, length);
}

} // namespace

Received kn_recv_tcp_msg()
{
    if (!fillTcpUpTo(headerSize))
        return std::nullopt;
    // A length below the header's own makes a message of the header alone.
    const size_t length = std::max<size_t>(tcp.buffer[0], headerSize);
    if (!fillTcpUpTo(length))
        return std::nullopt;
    tcp.filled = 0;
    return std::span(tcp.buffer).first(length);
}

Received kn_recv_udp_msg(std::optional<std::chrono::microseconds> passStart)
{
    if (udpSocket() == noSocketId)
        return std::nullopt;
    if (udp.available() == 0) {
        udp.next = udp.filled = 0;
        appendDatagram();
    }
    if (udp.available() == 0)
        return std::nullopt;

    const uint8_t sequence = udp.buffer[udp.next++];
    printSequenceNumber(sequence);
    // A mangled unit does not count as received, so that it is asked for again.
    const std::span<const uint8_t> message = takeUdpMessage();
    if (message.empty())
        return message;
    const uint16_t stamp = platform::ByteReader(message.subspan<2>()).u16le();
    return udp_mark_received(sequence, stamp, passStart ? *passStart : kn_time_now()) ? message : message.first(0);
}

void resetTcpReceiver()
{
    tcp.filled = 0;
}

void resetUdpReceiver()
{
    udp.next = udp.filled = 0;
    resetReceiveWindow();
}

} // namespace kn
