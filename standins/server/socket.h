// Sockets as the server needs them: owned by objects, and never blocking.
#pragma once

#include "platform/sockets.h"

#include <utility>
#include <vector>

namespace server {

using platform::Endpoint;
using Watches = std::vector<platform::SocketWatch>;

class OwnedSocket {
public:
    // Port 0 stands for any free port.
    static std::optional<OwnedSocket> listening(Endpoint local);
    static std::optional<OwnedSocket> datagram(Endpoint local);

    explicit OwnedSocket(platform::Socket handle);
    OwnedSocket(OwnedSocket&& other) noexcept : handle_(std::exchange(other.handle_, platform::noSocket)) {}
    OwnedSocket& operator=(OwnedSocket&&) = delete;
    ~OwnedSocket();

    Endpoint local() const { return platform::localEndpoint(handle_).value_or(Endpoint{}); }
    platform::SocketWatch watch(bool alsoForWriting = false) const { return {handle_, true, alsoForWriting}; }

    // None if nobody is waiting.
    std::optional<OwnedSocket> accept(Endpoint& peer) const;

    // For a stream: the number of bytes moved, which may be 0, or none once the connection has ended.
    std::optional<size_t> receive(std::span<uint8_t> room) const;
    std::optional<size_t> send(std::span<const uint8_t> bytes) const;

    struct Datagram {
        Endpoint sender;
        std::span<const uint8_t> bytes; // cut to the room given
    };

    // None if none is waiting.
    std::optional<Datagram> receiveDatagram(std::span<uint8_t> room) const;

    // A datagram that cannot be sent is lost like any other.
    void sendDatagram(Endpoint to, std::span<const uint8_t> bytes) const { platform::sendDatagram(handle_, bytes, to); }

private:
    platform::Socket handle_;
};

} // namespace server
