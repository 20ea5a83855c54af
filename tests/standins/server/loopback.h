// The client's end of a TCP connection to a server on this machine.
#pragma once

#include "standins/server/socket.h"

#include <stdexcept>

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

} // namespace test
