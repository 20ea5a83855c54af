// The server's sockets, over the platform's.
#include "standins/server/socket.h"

namespace server {

using namespace platform;

namespace {

// Keeps a broken connection apart from one that just cannot move bytes now: any other negative
// result counts as 0 bytes, and the caller tries again later.
std::optional<size_t> bytesMoved(int32_t result)
{
    if (result == transferFailed)
        return std::nullopt;
    return std::max(result, 0);
}

} // namespace

OwnedSocket::OwnedSocket(Socket handle) : handle_(handle)
{
    setNonBlocking(handle_);
}

OwnedSocket::~OwnedSocket()
{
    // An object that was moved from holds noSocket, so each handle is closed once, by its last
    // owner.
    if (handle_ != noSocket)
        closeSocket(handle_);
}

std::optional<OwnedSocket> OwnedSocket::listening(Endpoint local)
{
    constexpr int backlog = 128;
    OwnedSocket made(openSocket(SocketKind::Stream));
    // Takes effect only if set before binding. If binding or listening fails, the destructor of
    // made closes the socket.
    setSocketOption(made.handle_, SocketOption::ReuseAddress, 1);
    if (!bindSocket(made.handle_, local) || !listenOnSocket(made.handle_, backlog))
        return std::nullopt;
    return made;
}

std::optional<OwnedSocket> OwnedSocket::datagram(Endpoint local)
{
    // 1048576 bytes. Datagrams wait here between the server's turns, and those that find no room
    // are lost.
    constexpr int roomForBursts = 1 << 20;
    OwnedSocket made(openSocket(SocketKind::Datagram));
    setSocketOption(made.handle_, SocketOption::ReceiveBuffer, roomForBursts);
    if (!bindSocket(made.handle_, local))
        return std::nullopt;
    return made;
}

std::optional<OwnedSocket> OwnedSocket::accept(Endpoint& peer) const
{
    const Socket accepted = acceptConnection(handle_, peer);
    if (accepted == noSocket)
        return std::nullopt;
    // Small messages go out at once instead of being held back to be joined with later ones.
    setSocketOption(accepted, SocketOption::NoDelay, 1);
    return OwnedSocket(accepted);
}

std::optional<size_t> OwnedSocket::receive(std::span<uint8_t> room) const
{
    const int32_t result = receiveBytes(handle_, room);
    // On a stream, 0 bytes read means that the peer has finished, so the room must not be empty.
    // For send() 0 has no such meaning.
    return result == 0 ? std::nullopt : bytesMoved(result);
}

std::optional<size_t> OwnedSocket::send(std::span<const uint8_t> bytes) const
{
    return bytesMoved(sendBytes(handle_, bytes));
}

std::optional<OwnedSocket::Datagram> OwnedSocket::receiveDatagram(std::span<uint8_t> room) const
{
    Endpoint sender;
    const int32_t size = platform::receiveDatagram(handle_, room, sender);
    // A size of 0 is an empty datagram, not the lack of one. The bytes returned lie in the
    // caller's room and last until it is used again.
    if (size < 0)
        return std::nullopt;
    return Datagram{sender, room.first(size)};
}

} // namespace server
