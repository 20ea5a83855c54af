// IPv4 stream and datagram sockets: WinSock 1.1, or their POSIX counterparts. No call raises a signal.
#pragma once

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string_view>

namespace platform {

// Addresses and ports are plain numbers; the network's byte order stays behind this interface.
constexpr uint32_t anyAddress = 0;
constexpr uint32_t loopbackAddress = 0x7F000001;
constexpr uint32_t broadcastAddress = 0xFFFFFFFF;

struct Endpoint {
    uint32_t address = anyAddress;
    uint16_t port = 0;

    bool operator==(const Endpoint&) const = default;
};

using AddressText = std::array<char, sizeof "255.255.255.255">;

inline AddressText addressText(uint32_t address)
{
    const auto byte = [address](int shift) { return static_cast<uint8_t>(address >> shift); };
    AddressText text{};
    std::snprintf(text.data(), text.size(), "%d.%d.%d.%d", byte(24), byte(16), byte(8), byte(0));
    return text;
}

// Four decimal numbers with dots between them, and nothing else.
inline std::optional<uint32_t> parseAddress(std::string_view text)
{
    uint32_t address = 0;
    const char* next = text.data();
    const char* const end = next + text.size();
    for (size_t i = 0; i < sizeof address; ++i) {
        if (i > 0 && (next == end || *next++ != '.'))
            return std::nullopt;
        uint8_t byte = 0;
        const auto number = std::from_chars(next, end, byte);
        if (number.ec != std::errc{})
            return std::nullopt;
        next = number.ptr;
        address = address << 8 | byte;
    }
    return next == end ? std::optional{address} : std::nullopt;
}

// Sockets work between a start that succeeded and its stop. The pairs may nest.
bool startSockets();
void stopSockets();

using Socket = int32_t;
constexpr Socket noSocket = -1;

enum class SocketKind { Stream, Datagram };
enum class SocketOption { NoDelay, ReuseAddress, Broadcast, SendBuffer, ReceiveBuffer };

Socket openSocket(SocketKind kind);
bool shutDownSocket(Socket socket); // in both directions
void closeSocket(Socket socket);

bool setNonBlocking(Socket socket);
bool setSocketOption(Socket socket, SocketOption option, int value);
std::optional<int> socketOption(Socket socket, SocketOption option);

bool bindSocket(Socket socket, Endpoint local);
std::optional<Endpoint> localEndpoint(Socket socket);
std::optional<Endpoint> peerEndpoint(Socket socket); // of a connected stream

bool listenOnSocket(Socket socket, int backlog);

// noSocket if there is none to take. Whether the new socket blocks differs between systems.
Socket acceptConnection(Socket listener, Endpoint& peer);

// True if the connection is made or under way; the wait then tells how it went, and ends at once on a refusal.
bool startConnecting(Socket socket, Endpoint remote);
bool waitUntilConnected(Socket socket, uint32_t timeoutMs);

// A transfer gives the number of bytes moved, or one of these. Receiving 0 bytes from a stream is its end.
constexpr int32_t transferFailed = -1;
constexpr int32_t transferWouldBlock = -2;

int32_t sendBytes(Socket socket, std::span<const uint8_t> bytes);
int32_t receiveBytes(Socket socket, std::span<uint8_t> room);
int32_t sendDatagram(Socket socket, std::span<const uint8_t> bytes, Endpoint to);
int32_t receiveDatagram(Socket socket, std::span<uint8_t> room, Endpoint& from);

// One socket of a wait. It is ready when the transfer would not block, be it because it would fail.
struct SocketWatch {
    Socket socket = noSocket;
    bool toRead = false; // or to accept
    bool toWrite = false;
    bool readable = false;
    bool writable = false;
};

// Whether any became ready in time. Windows watches the first 64 only.
bool waitForSockets(std::span<SocketWatch> watches, uint32_t timeoutMs);

inline bool waitUntilReadable(Socket socket, uint32_t timeoutMs)
{
    SocketWatch watch{.socket = socket, .toRead = true};
    return waitForSockets({&watch, 1}, timeoutMs);
}

inline bool waitUntilWritable(Socket socket, uint32_t timeoutMs)
{
    SocketWatch watch{.socket = socket, .toWrite = true};
    return waitForSockets({&watch, 1}, timeoutMs);
}

// Why the calling thread's last socket call failed. These reasons have WinSock's numbers on every system.
uint32_t lastSocketError();

// The same failure as the system itself numbers and words it, for people to read: errno and the C library's words, or
// WinSock's number and the system's message. The words are empty where the system has none. The last error stays.
struct SocketFailure {
    int32_t number = 0;
    std::array<char, 256> words{};
};

SocketFailure lastSocketFailure();

constexpr uint32_t socketBadAddress = 10014;
constexpr uint32_t socketInvalidArgument = 10022;
constexpr uint32_t socketWouldBlock = 10035;
constexpr uint32_t socketInProgress = 10036;
constexpr uint32_t socketNotASocket = 10038;
constexpr uint32_t socketUnknownOption = 10042;
constexpr uint32_t socketNetworkDown = 10050;
constexpr uint32_t socketNetworkReset = 10052;
constexpr uint32_t socketConnectionReset = 10054;
constexpr uint32_t socketNotConnected = 10057;
constexpr uint32_t socketsNotStarted = 10093;

} // namespace platform
