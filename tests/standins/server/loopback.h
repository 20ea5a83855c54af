// The client's end of a TCP connection to a server on this machine.
#pragma once

#include "netlib/engine/wire/control_messages.h"
#include "netlib/engine/wire/data_messages.h"
#include "standins/server/framing.h"
#include "standins/server/socket.h"

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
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

// A client of the bare protocol, over TCP only, that asks to be shown the real objects of one type. What it makes of
// each message that comes is its owner's.
class BareObserver {
public:
    BareObserver(uint16_t port, uint32_t localOids, uint32_t remoteOids, uint32_t type)
        : socket_(connectToLoopback(port))
    {
        send(kn::net_construct_cmt(0, {kn::clientMachineType, localOids, remoteOids, 0}));
        send(kn::net_construct_filter_template(
            0, kn::FilterTemplates::of(std::array{kn::FilterTemplate{kn::realClass, type, FLT_MAX}})));
    }

    void send(const kn::kn_netmsg& message) { ASSERT_EQ(socket_.send(message.bytes()), message.length()); }

    template <typename Apply>
    void receive(Apply apply)
    {
        receiveMessages(socket_, unread_, apply);
    }

private:
    server::OwnedSocket socket_;
    std::vector<uint8_t> unread_;
};

} // namespace test
