// The socket calls that WinSock and POSIX have in common. The rest is in win32/ and posix/.
#include "platform/sockets.h"

#ifdef _WIN32
#include <winsock.h>
#else
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

namespace platform {
namespace {

#ifdef _WIN32
using Length = int;
constexpr int sendFlags = 0;
constexpr int bothDirections = 2;
#else
using Length = socklen_t;
constexpr int sendFlags = MSG_NOSIGNAL;
constexpr int bothDirections = SHUT_RDWR;
#endif

// An endpoint as the system's calls take it and give it.
class SystemAddress {
public:
    explicit SystemAddress(Endpoint endpoint = {})
    {
        address_.sin_family = AF_INET;
        address_.sin_addr.s_addr = htonl(endpoint.address);
        address_.sin_port = htons(endpoint.port);
    }

    sockaddr* get() { return reinterpret_cast<sockaddr*>(&address_); }
    Endpoint endpoint() const { return {ntohl(address_.sin_addr.s_addr), ntohs(address_.sin_port)}; }

    Length length = sizeof(sockaddr_in);

private:
    sockaddr_in address_{};
};

struct OptionName {
    int level;
    int name;
};

// In the order of SocketOption.
constexpr OptionName optionNames[] = {
    {IPPROTO_TCP, TCP_NODELAY}, {SOL_SOCKET, SO_REUSEADDR}, {SOL_SOCKET, SO_BROADCAST},
    {SOL_SOCKET, SO_SNDBUF},    {SOL_SOCKET, SO_RCVBUF},
};

int32_t transferResult(intptr_t count)
{
    if (count >= 0)
        return static_cast<int32_t>(count);
    return lastSocketError() == socketWouldBlock ? transferWouldBlock : transferFailed;
}

Length lengthOf(std::span<const uint8_t> bytes)
{
    return static_cast<Length>(bytes.size());
}

} // namespace

bool shutDownSocket(Socket socket)
{
    return shutdown(socket, bothDirections) == 0;
}

bool setSocketOption(Socket socket, SocketOption option, int value)
{
    const OptionName& known = optionNames[static_cast<int>(option)];
    return setsockopt(socket, known.level, known.name, reinterpret_cast<const char*>(&value), sizeof value) == 0;
}

std::optional<int> socketOption(Socket socket, SocketOption option)
{
    const OptionName& known = optionNames[static_cast<int>(option)];
    int value = 0;
    Length length = sizeof value;
    if (getsockopt(socket, known.level, known.name, reinterpret_cast<char*>(&value), &length) != 0)
        return std::nullopt;
    return value;
}

bool bindSocket(Socket socket, Endpoint local)
{
    SystemAddress address(local);
    return bind(socket, address.get(), address.length) == 0;
}

std::optional<Endpoint> localEndpoint(Socket socket)
{
    SystemAddress address;
    if (getsockname(socket, address.get(), &address.length) != 0)
        return std::nullopt;
    return address.endpoint();
}

std::optional<Endpoint> peerEndpoint(Socket socket)
{
    SystemAddress address;
    if (getpeername(socket, address.get(), &address.length) != 0)
        return std::nullopt;
    return address.endpoint();
}

bool listenOnSocket(Socket socket, int backlog)
{
    return listen(socket, backlog) == 0;
}

Socket acceptConnection(Socket listener, Endpoint& peer)
{
    SystemAddress address;
    const auto accepted = accept(listener, address.get(), &address.length);
    peer = address.endpoint();
    return static_cast<Socket>(accepted);
}

bool startConnecting(Socket socket, Endpoint remote)
{
    SystemAddress address(remote);
    if (connect(socket, address.get(), address.length) == 0)
        return true;
    const uint32_t error = lastSocketError();
    return error == socketWouldBlock || error == socketInProgress;
}

int32_t sendBytes(Socket socket, std::span<const uint8_t> bytes)
{
    return transferResult(send(socket, reinterpret_cast<const char*>(bytes.data()), lengthOf(bytes), sendFlags));
}

int32_t receiveBytes(Socket socket, std::span<uint8_t> room)
{
    return transferResult(recv(socket, reinterpret_cast<char*>(room.data()), lengthOf(room), 0));
}

int32_t sendDatagram(Socket socket, std::span<const uint8_t> bytes, Endpoint to)
{
    SystemAddress address(to);
    return transferResult(sendto(socket, reinterpret_cast<const char*>(bytes.data()), lengthOf(bytes), sendFlags,
                                 address.get(), address.length));
}

int32_t receiveDatagram(Socket socket, std::span<uint8_t> room, Endpoint& from)
{
    SystemAddress address;
    const int32_t count = transferResult(
        recvfrom(socket, reinterpret_cast<char*>(room.data()), lengthOf(room), 0, address.get(), &address.length));
    if (count >= 0)
        from = address.endpoint();
    return count;
}

} // namespace platform
