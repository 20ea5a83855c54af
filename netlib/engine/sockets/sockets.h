// The sockets module: the system's sockets behind small ids, which start at 1.
//
// Ids come in four classes of fixed capacity, each named by a reference port: clients (the module's client port, and
// udpReferencePort), neighbours (the module's neighbour port), control and spy. A socket's reference port is its remote
// port if it connects, or is a datagram socket on any local port; otherwise its local port.
#pragma once

#include "platform/sockets.h"

#include <array>
#include <cstdint>
#include <span>

namespace kn {

constexpr uint32_t defaultClientPort = 2000;
constexpr uint32_t defaultNeighbourPort = 2001;
constexpr uint32_t controlPort = 2002;
constexpr uint32_t spyPort = 2003;
constexpr uint32_t udpReferencePort = 2004;

// Descriptor flags. Other bits are kept and mean nothing here.
constexpr uint32_t KNS_STREAM = 0x001; // shut down in both directions before it is closed
constexpr uint32_t KNS_DATAGRAM = 0x002;
constexpr uint32_t KNS_LISTEN = 0x004;
constexpr uint32_t KNS_CONNECT = 0x008;
constexpr uint32_t KNS_BROADCAST = 0x080;
constexpr uint32_t KNS_NONBLOCKING = 0x400; // on a stream, also without send delay

constexpr int32_t socketCreateFailed = -1;

// What the caller wants. Creation fills in the system socket, and the local address and port actually bound.
struct SocketDescriptor {
    platform::Socket fd = platform::noSocket;
    uint32_t flags = 0;
    std::array<char, 20> name{};
    platform::AddressText localAddress{};
    uint32_t localPort = 0; // 0 for any
    platform::AddressText remoteAddress{};
    uint32_t remotePort = 0;
};

struct SocketMetrics {
    enum Kind : uint32_t { Listening = 1, Stream, Datagram };

    uint32_t id;
    platform::AddressText address; // the peer's; a listening socket's own
    uint32_t port;                 // likewise
    uint32_t referencePort;
    Kind kind;
    uint32_t sends;
    uint32_t bytesSent;
    uint32_t receives;
    uint32_t bytesReceived;
    int32_t lastSendError;
};

// Room for `maxClients` client sockets, 50 at most. If the module exists, it takes the new ports, keeps its ids and
// gives false.
bool kns_CreateModule(uint32_t maxClients, uint32_t clientPort, uint32_t neighbourPort);

// Sockets that are still open stay open. The module can be made again.
void kns_DestroyModule();

// The size of the send and receive buffers of sockets created from now on; 0 leaves them to the system.
void kns_SetBufferSize(uint32_t bytes);

// Gives the id or socketCreateFailed. Makes the module if need be, and waits up to 10 s for a connection.
int32_t kns_SocketCreate(SocketDescriptor& descriptor);

// Takes a connection from a listening socket, as a non-blocking socket of the same class, or gives socketCreateFailed.
int32_t kns_SocketAccept(int32_t listener);

// Does nothing for an id that is not in use; the operations below fail for one.
void kns_SocketDestroy(int32_t id);

enum class RecvMode {
    Once = 1,
    Fill = 2,       // reads on, a few times, unless the first read finds nothing
    FillAlways = 3, // reads on even then
};

// Nothing waiting is a success with 0 bytes, and so is a datagram from a stranger. A closed stream is a failure.
bool kns_SocketRecv(int32_t id, std::span<uint8_t> room, size_t& received, RecvMode mode = RecvMode::Once);

// Whether every byte went out. A full stream is given a few seconds in all to make room for the message. Once a send on
// a stream has failed, so does every later one: what followed half a message could not be understood, and a peer that
// has taken nothing for that long has stopped reading.
bool kns_SocketSend(int32_t id, std::span<const uint8_t> bytes);

// Whether a send on the stream has failed, so that it can carry nothing more.
bool kns_SocketStreamBroken(int32_t id);

// Whether a read has found that the stream's peer closed it, or that it broke: nothing more will come on it.
bool kns_SocketStreamEnded(int32_t id);

// Waits until a receive would find something, and tells whether it would.
bool kns_SocketWait(int32_t id, uint32_t timeoutMs);

// Null for an id that is not in use.
const SocketMetrics* kns_SocketMetrics(int32_t id);

// The last socket error as WinSock numbers it, and its name. That a read found the stream closed is told once.
uint32_t kns_ErrorString(const char** text = nullptr);

} // namespace kn
