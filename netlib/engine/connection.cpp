// The life of the connection: the handshake, the UDP channel, and the close.
#include "netlib/engine/connection.h"

#include "netlib/engine/base/clock.h"
#include "netlib/engine/dispatcher.h"
#include "netlib/engine/frame.h"
#include "netlib/engine/objects/deletion.h"
#include "netlib/engine/objects/diagnostics.h"
#include "netlib/engine/objects/frame_lists.h"
#include "netlib/engine/transport/channels.h"
#include "netlib/engine/transport/receive.h"
#include "netlib/engine/transport/recovery.h"
#include "netlib/engine/transport/senders.h"
#include "platform/clock.h"

#include <algorithm>
#include <cstdio>

using namespace std::chrono;

namespace kn {
namespace {

constexpr uint32_t settlingMs = 500; // for the server to take the announcement in
constexpr uint32_t pingsWanted = 10;
constexpr seconds pingTimeout{20};
constexpr seconds udpOfferTimeout{3};

constexpr uint32_t drainPauseMs = 1000;
constexpr int quietPausesWanted = 5;
constexpr seconds longestDrain{10};

struct {
    uint32_t count;
    microseconds firstReply;
    microseconds lastReply;
    uint16_t serverTime; // in the last reply
} pings;

bool udp_port_received;

// Ends the connection without a word to the server.
void dropConnection()
{
    closeTcpSocket();
    closeUdpSocket();
    for (kn_object* object = newestObject(); object != nullptr; object = olderObject(*object))
        object->hdr.status &= static_cast<uint8_t>(~ACTIVE);
    deleteRemoteObjects();
    unlistRemoteObjects();
    forgetSentMessages();
}

// One turn of a wait for the server. Gives the dispatcher's result.
int32_t pollTcp()
{
    if (const Received message = kn_recv_tcp_msg())
        return kn_parse_message(*message);
    waitForTraffic();
    return KN_OK;
}

// By its Close, or by closing the stream: either way the server will answer nothing more, and waiting out the ping loop
// would only keep the caller.
bool closedByServer(int32_t dispatched)
{
    return dispatched == KN_CLIENT_CLOSE || tcpStreamEnded();
}

int32_t closedDuringPings()
{
    std::printf("while timing the ping loop, the server closed the connection\n");
    return KN_CLOSED_DURING_PINGS;
}

// Half a round trip, to the nearest millisecond.
uint32_t measuredLatency()
{
    constexpr uint32_t oneWayTrips = 2 * (pingsWanted - 1);
    const auto elapsed = static_cast<uint32_t>(floor<milliseconds>(pings.lastReply - pings.firstReply).count());
    return (elapsed + oneWayTrips / 2) / oneWayTrips;
}

// Each reply sends the next ping.
int32_t time_ping_loop()
{
    pings.count = 0;
    const Deadline deadline(pingTimeout);
    while (pings.count < pingsWanted) {
        if (closedByServer(pollTcp()))
            return closedDuringPings();
        if (deadline.reached())
            return KN_PING_LOOP_TIMED_OUT;
    }
    kn_set_latency(measuredLatency());
    kn_set_clock(pings.serverTime);
    kn_latch_frame_time();
    return KN_OK;
}

int32_t synchronise()
{
    platform::sleepMs(settlingMs);
    const Received message = kn_recv_tcp_msg();
    if (closedByServer(message ? kn_parse_message(*message) : KN_OK))
        return closedDuringPings();
    net_send_ping();
    return time_ping_loop();
}

void printAtOnce(const char* text)
{
    std::fputs(text, stdout);
    std::fflush(stdout);
}

// Reads what the server still sends, lest closing on unread bytes reset the connection before the server has read ours.
// Each message undoes one quiet pause.
void drainConnection()
{
    printAtOnce("Emptying internet queue.");
    const Deadline deadline(longestDrain);
    for (int quietPauses = 0; quietPauses < quietPausesWanted && !deadline.reached();) {
        if (kn_recv_tcp_msg()) {
            quietPauses = std::max(quietPauses - 1, 0);
        } else {
            printAtOnce(".");
            platform::sleepMs(std::min(drainPauseMs, deadline.millisecondsLeft()));
            ++quietPauses;
        }
    }
    std::printf(" done.\n");
}

int32_t notConnected()
{
    std::printf("not connected to a Kinetra server?\n");
    return KN_ERROR;
}

bool requestProtocol(Protocol protocol)
{
    const int32_t result = net_send_change_connection(protocol);
    if (result != KN_OK)
        std::printf("change connection msg to %s send failed (%s)\n", protocol == Protocol::Tcp ? "tcp" : "udp",
                    kn_error_name(result));
    return result == KN_OK;
}

int32_t switchToTcp()
{
    if (!requestProtocol(Protocol::Tcp))
        return KN_ERROR;
    closeUdpSocket();
    return KN_OK;
}

int32_t switchToUdp()
{
    if (!requestProtocol(Protocol::Udp))
        return KN_ERROR;
    udp_port_received = false;
    for (const Deadline deadline(udpOfferTimeout); !udp_port_received && !deadline.reached();)
        pollTcp();
    if (udpSocket() != noSocketId)
        return KN_OK;
    net_send_change_connection(Protocol::Tcp);
    return udp_port_received ? KN_ERROR : KN_TIMEOUT;
}

} // namespace

int32_t kn_open_connection(const ServerAddress& server, uint16_t gameId)
{
    const auto& address = server.address;
    std::printf("-- kn_open_connection: server id %d.%d.%d.%d, port %d, game %d -- \n", address[0], address[1],
                address[2], address[3], static_cast<int>(server.port), gameId);
    if (isConnected())
        dropConnection();
    resetTcpReceiver();
    resetWatchdog();

    if (!openTcpSocket(address, server.port))
        return KN_SOCKET_CREATE_FAILED;
    if (net_send_cmt({clientMachineType, maxLocalOid(), maxOid() - maxLocalOid(), gameId}) != KN_OK) {
        std::printf("machine type update failed.\n");
        closeTcpSocket();
        return KN_MTYPE_MSG_FAILED;
    }
    std::printf("Connection complete. \n");

    const int32_t result = synchronise();
    if (result != KN_OK)
        dropConnection();
    return result;
}

int32_t kn_close_connection()
{
    std::printf("-- kn_close_connection -- \n");
    if (!isConnected())
        return notConnected();
    net_send_signoff();
    drainConnection();
    if (udpSocket() != noSocketId)
        std::printf("udp dropped packet count = %lu\n", static_cast<unsigned long>(udp_dropped_packets()));
    dropConnection();
    return KN_OK;
}

int32_t kn_signoff()
{
    const int32_t result = net_send_signoff();
    if (result != KN_OK)
        std::perror("kn_signoff: error on net_send_signoff ()");
    return result;
}

int32_t kn_set_protocol(Protocol protocol)
{
    if (!isConnected())
        return notConnected();
    const bool udpOn = udpSocket() != noSocketId;
    if (protocol == Protocol::Tcp)
        return udpOn ? switchToTcp() : KN_OK;
    if (protocol == Protocol::Udp)
        return udpOn ? KN_OK : switchToUdp();
    return KN_BAD_PARAMETER;
}

void client_received_server_ping(uint16_t serverTime)
{
    if (pings.count == pingsWanted) {
        std::printf("extra ping !\n");
        return;
    }
    pings.lastReply = kn_time_now();
    pings.serverTime = serverTime;
    if (pings.count == 0)
        pings.firstReply = pings.lastReply;
    if (++pings.count < pingsWanted)
        net_send_ping();
}

void receiveUdpPort(uint16_t port)
{
    udp_port_received = true;
    if (port == 0)
        return;
    // The socket of an earlier offer would be in the way: the local port is always the same.
    closeUdpSocket();
    if (!openUdpSocket(port)) {
        std::printf("Cannot open UDP socket\n");
        return;
    }
    std::printf("Created UDP socket %d.\n", udpSocket());
    // The server asks a new channel for the numbers just before the first it receives: what went out on the old one
    // has been delivered or lost with it, and is not sent again.
    resetUdpReceiver();
    forgetSentMessages();
    net_send_udp_port_num(port);
}

} // namespace kn
