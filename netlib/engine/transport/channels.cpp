// The two sockets, and single sends and reads on them.
#include "netlib/engine/transport/channels.h"

#include "netlib/engine/base/result.h"
#include "netlib/engine/sockets/sockets.h"
#include "netlib/engine/wire/control_messages.h"
#include "platform/clock.h"

#include <utility>

namespace kn {
namespace {

// Holds the ids of the TCP and UDP sockets and routes sends to them. TCP has to be opened first,
// since it stores the server address that UDP then uses. A closed socket is noSocketId throughout,
// which the sockets module never gives out.
constexpr uint32_t clientSockets = 4;
// The UDP socket is bound to a fixed local port and does not connect, so that port is its
// reference port and decides its class.
static_assert(clientUdpPort == udpReferencePort, "the UDP socket needs an id of the client class");

// Short, as what the caller waits for may come by UDP instead.
constexpr uint32_t pollingPauseMs = 5;

// Starts zeroed, so both sockets begin as noSocketId and the first UDP number is 0; after 255 it
// wraps to 0.
struct {
    int32_t tcp;
    int32_t udp;
    platform::AddressText server_ip;
    uint8_t nextSequence;
} channels;

int32_t createSocket(uint32_t flags, uint32_t localPort, uint32_t remotePort)
{
    SocketDescriptor descriptor{.flags = flags | KNS_NONBLOCKING,
                                .localPort = localPort,
                                .remoteAddress = channels.server_ip,
                                .remotePort = remotePort};
    const int32_t id = kns_SocketCreate(descriptor);
    // A failure is -1 to the sockets module but 0 here; passed on as it is, it would make
    // isConnected() true.
    return id != socketCreateFailed ? id : noSocketId;
}

bool sendUnit(std::span<const uint8_t> message)
{
    std::array<uint8_t, 1 + maxMessageSize> unit;
    platform::ByteWriter out(unit);
    out.u8(channels.nextSequence++);
    out.bytes(message);
    // A message longer than maxMessageSize does not fit behind the number, and nothing is sent.
    return out.ok() && kns_SocketSend(channels.udp, std::span(unit).first(out.position()));
}

} // namespace

int32_t tcpSocket()
{
    return channels.tcp;
}

int32_t udpSocket()
{
    return channels.udp;
}

bool openTcpSocket(const std::array<uint8_t, 4>& address, uint32_t port)
{
    constexpr uint32_t anyPort = 0;
    channels.server_ip = platform::addressText(platform::ByteReader(address).u32be());
    // From the second connection on this only changes the port.
    kns_CreateModule(clientSockets, port, defaultNeighbourPort);
    channels.tcp = createSocket(KNS_STREAM | KNS_CONNECT, anyPort, port);
    return channels.tcp != noSocketId;
}

bool openUdpSocket(uint16_t port)
{
    channels.udp = createSocket(KNS_DATAGRAM, clientUdpPort, port);
    return channels.udp != noSocketId;
}

void closeTcpSocket()
{
    // Closing twice is harmless: the second call passes id 0, which is never in use.
    kns_SocketDestroy(std::exchange(channels.tcp, noSocketId));
}

void closeUdpSocket()
{
    kns_SocketDestroy(std::exchange(channels.udp, noSocketId));
}

uint8_t udp_send_seq()
{
    return channels.nextSequence;
}

int32_t kn_send(int32_t socket, std::span<const uint8_t> message)
{
    // Tested first, since with UDP closed this value would equal channels.udp and use up a number.
    if (socket == noSocketId)
        return KN_NET_ERROR;
    const bool sent = socket == channels.udp ? sendUnit(message) : kns_SocketSend(socket, message);
    return sent ? static_cast<int32_t>(message.size()) : KN_NET_ERROR;
}

bool tcpStreamBroken()
{
    return kns_SocketStreamBroken(channels.tcp);
}

bool tcpStreamEnded()
{
    return kns_SocketStreamEnded(channels.tcp);
}

void waitForTraffic()
{
    // Without a connection kns_SocketWait() would fail at once and the loop would spin, hence the
    // plain sleep.
    if (isConnected())
        kns_SocketWait(channels.tcp, pollingPauseMs);
    else
        platform::sleepMs(pollingPauseMs);
}

} // namespace kn
