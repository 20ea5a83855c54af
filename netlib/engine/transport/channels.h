// The engine's two sockets: TCP to the server, and UDP once the server has offered a port.
#pragma once

#include "netlib/engine/sockets/sockets.h"

#include <array>
#include <cstdint>
#include <span>

namespace kn {

constexpr int32_t noSocketId = 0;

// Ids of the sockets module, or noSocketId.
int32_t tcpSocket();
int32_t udpSocket();

// The TCP socket lasts exactly as long as the connection.
inline bool isConnected()
{
    return tcpSocket() != noSocketId;
}

// Each needs its socket to be closed; the UDP socket goes to the host that the TCP socket went to.
bool openTcpSocket(const std::array<uint8_t, 4>& address, uint32_t port);
bool openUdpSocket(uint16_t port);

void closeTcpSocket();
void closeUdpSocket();

// The number that the next UDP message will carry. It is never reset.
uint8_t udp_send_seq();

// Sends a message, which on the UDP socket goes behind the next number and uses that up whatever happens. Gives the
// message's length, or KN_NET_ERROR.
int32_t kn_send(int32_t socket, std::span<const uint8_t> message);

// Whether a send on TCP has failed, after which the connection can send nothing more.
bool tcpStreamBroken();

// Whether a read on TCP has found the stream closed by the server, or broken, so that nothing more will come.
bool tcpStreamEnded();

// Reads once, without waiting. Gives the number of bytes read, which after a failure is 0 as well. Here, as UDP calls
// it for every datagram.
inline size_t attempt_msg_recv(int32_t socket, std::span<uint8_t> room)
{
    size_t received = 0;
    return kns_SocketRecv(socket, room, received) ? received : 0;
}

// Spares a polling loop its spinning: returns when TCP has something to read or has ended, and after a moment in any
// case.
void waitForTraffic();

} // namespace kn
