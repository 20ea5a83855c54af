// What is particular to WinSock.
#include "platform/sockets.h"

#include <winsock.h>

#include <cctype>

namespace platform {
namespace {

constexpr WORD winsockVersion = MAKEWORD(1, 1);

struct SocketSets {
    fd_set readable{};
    fd_set writable{};
    fd_set failedToConnect{};

    void watch(const SocketWatch& watch)
    {
        const auto socket = static_cast<SOCKET>(watch.socket);
        if (watch.toRead)
            FD_SET(socket, &readable);
        if (watch.toWrite) {
            FD_SET(socket, &writable);
            FD_SET(socket, &failedToConnect);
        }
    }

    // Leaves in the sets the sockets that are ready.
    bool wait(uint32_t timeoutMs)
    {
        constexpr uint32_t thousand = 1000;
        timeval timeout{static_cast<long>(timeoutMs / thousand), static_cast<long>(timeoutMs % thousand * thousand)};
        return select(0, &readable, &writable, &failedToConnect, &timeout) > 0;
    }
};

bool holds(fd_set& set, Socket socket)
{
    return FD_ISSET(static_cast<SOCKET>(socket), &set) != 0;
}

} // namespace

bool startSockets()
{
    WSADATA granted;
    if (WSAStartup(winsockVersion, &granted) != 0)
        return false;
    if (granted.wVersion != winsockVersion)
        WSACleanup();
    return granted.wVersion == winsockVersion;
}

void stopSockets()
{
    WSACleanup();
}

Socket openSocket(SocketKind kind)
{
    return static_cast<Socket>(socket(AF_INET, kind == SocketKind::Stream ? SOCK_STREAM : SOCK_DGRAM, 0));
}

void closeSocket(Socket socket)
{
    closesocket(socket);
}

bool setNonBlocking(Socket socket)
{
    u_long on = 1;
    return ioctlsocket(socket, FIONBIO, &on) == 0;
}

// As on POSIX, a failed connection leaves its own reason as the last error, not that of the start that was under way.
bool waitUntilConnected(Socket socket, uint32_t timeoutMs)
{
    SocketSets sets;
    sets.watch({.socket = socket, .toWrite = true});
    WSASetLastError(WSAETIMEDOUT); // what stays if the time runs out; a failing select sets its own
    if (!sets.wait(timeoutMs))
        return false;
    if (!holds(sets.failedToConnect, socket))
        return true;
    int reason = 0;
    int length = sizeof reason;
    // A failed look-up leaves its own reason.
    if (getsockopt(static_cast<SOCKET>(socket), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&reason), &length) == 0)
        WSASetLastError(reason);
    return false;
}

bool waitForSockets(std::span<SocketWatch> watches, uint32_t timeoutMs)
{
    SocketSets sets;
    for (const SocketWatch& watch : watches)
        sets.watch(watch);
    const bool anyReady = sets.wait(timeoutMs);
    for (SocketWatch& watch : watches) {
        watch.readable = anyReady && holds(sets.readable, watch.socket);
        watch.writable = anyReady && (holds(sets.writable, watch.socket) || holds(sets.failedToConnect, watch.socket));
    }
    return anyReady;
}

uint32_t lastSocketError()
{
    return static_cast<uint32_t>(WSAGetLastError());
}

SocketFailure lastSocketFailure()
{
    SocketFailure failure{.number = WSAGetLastError()};
    constexpr DWORD fromTheSystem = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    DWORD length = FormatMessageA(fromTheSystem, nullptr, static_cast<DWORD>(failure.number), 0, failure.words.data(),
                                  static_cast<DWORD>(failure.words.size()), nullptr);
    // The message ends its own line, and a report goes on after it.
    while (length > 0 && std::isspace(static_cast<unsigned char>(failure.words[length - 1])))
        --length;
    failure.words[length] = '\0';
    WSASetLastError(failure.number);
    return failure;
}

} // namespace platform
