// The client's end of a TCP connection to a server on this machine.
#pragma once

#include "standins/server/framing.h"
#include "standins/server/socket.h"

#include <array>
#include <stdexcept>
#include <vector>

namespace test {

inline server::OwnedSocket connectToLoopback(uint16_t port)
{
    const platform::Socket socket = platform::openSocket(platform::SocketKind::Stream);
    server::OwnedSocket owned(socket);
    platform::setSocketOption(socket, platform::SocketOption::NoDelay, 1);
    if (!platform::startConnecting(socket, {platform::loopbackAddress, port}) ||
        !platform::waitUntilConnected(socket, 10000))
        throw std::runtime_error("cannot connect");
    return owned;
}

// Takes in what has come on the connection, and hands each whole message on; a partial one waits in `unread`.
template <typename Apply>
void receiveMessages(const server::OwnedSocket& socket, std::vector<uint8_t>& unread, Apply apply)
{
    std::array<uint8_t, 4096> room;
    while (const auto received = socket.receive(room)) {
        if (*received == 0)
            break;
        unread.insert(unread.end(), room.begin(), room.begin() + static_cast<ptrdiff_t>(*received));
    }
    platform::ByteReader in(unread);
    while (const auto message = server::takeMessage(in))
        apply(*message);
    unread.erase(unread.begin(), unread.begin() + static_cast<ptrdiff_t>(in.position()));
}

} // namespace test
