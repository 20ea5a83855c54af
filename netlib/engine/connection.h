// Opening and closing the connection to the server. These calls block, and report their progress on standard output.
#pragma once

#include "netlib/engine/wire/control_messages.h"

#include <array>
#include <cstdint>

namespace kn {

struct ServerAddress {
    std::array<uint8_t, 4> address; // in the order of the dotted form
    uint32_t port;
};

// Connects, announces the client, and sets the latency and the clock by ten pings. An earlier connection is dropped
// first. A failure leaves none: KN_SOCKET_CREATE_FAILED, KN_MTYPE_MSG_FAILED, KN_PING_LOOP_TIMED_OUT after 20 s, or
// KN_CLOSED_DURING_PINGS as soon as the server has sent Close or closed the stream.
int32_t kn_open_connection(const ServerAddress& server, uint16_t gameId);

// Takes 5 to 10 s. The server's objects go, unreported; this client's stay, inactive. KN_ERROR if not connected.
int32_t kn_close_connection();

// Tells the server that the client is leaving, and does nothing else.
int32_t kn_signoff();

// Asks the server to use TCP alone, or to offer a UDP port, for which it waits 3 s (KN_TIMEOUT).
int32_t kn_set_protocol(Protocol protocol);

// For the dispatcher: the server's answer to a ping, and its offer of a UDP port.
void client_received_server_ping(uint16_t serverTime);
void receiveUdpPort(uint16_t port);

} // namespace kn
