// One client's UDP channel. Each has a socket of its own, so that clients on one host cannot be taken for each other.
#pragma once

#include "standins/server/receive_window.h"
#include "standins/server/socket.h"

#include <vector>

namespace server {

// What a datagram was about: enough to make up for its loss.
struct Cargo {
    uint32_t object;
    uint32_t revision;
};

class UdpChannel {
public:
    UdpChannel(OwnedSocket socket, uint32_t clientAddress) : socket_(std::move(socket)), clientAddress_(clientAddress)
    {
    }

    const OwnedSocket& socket() const { return socket_; }

    // The first datagram from the client's address shows which port to send to, whatever lies in between.
    bool canSend() const { return client_.has_value(); }

    // Reads a fair share of what is waiting into the window.
    void receive();
    ReceiveWindow& window() { return window_; }

    // Messages share a datagram until it is full or flushed.
    void send(const kn::kn_netmsg& message, Cargo cargo);
    void flush();

    // Of the message with that number; it is given out once.
    Cargo takeCargo(uint8_t sequence) { return std::exchange(sent_[sequence], {}); }

private:
    OwnedSocket socket_;
    uint32_t clientAddress_;
    std::optional<platform::Endpoint> client_;
    ReceiveWindow window_;
    std::vector<uint8_t> datagram_;
    uint8_t nextSequence_ = 0;
    std::array<Cargo, UINT8_MAX + 1> sent_{};
};

} // namespace server
