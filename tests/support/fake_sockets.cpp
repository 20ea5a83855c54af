// Sockets that are queues.
#include "tests/support/fake_sockets.h"

#include "platform/sockets.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <vector>

namespace test::sockets {

// Connects the client under test to two queues in memory, one for the stream and one for
// datagrams. A test fills them directly or from the two hooks, and the client drains them with the
// receive calls, which report that they would block when nothing is there. All state is global and
// no call looks at its socket handle, so it fits one connection at a time.
std::function<bool(std::span<const uint8_t>, bool)> onSend;
std::function<void()> onStreamEmpty;
size_t streamRoom = SIZE_MAX;
bool canStart = true;
bool streamsMeetThemselves = false;

namespace {

struct Datagram {
    std::vector<uint8_t> bytes;
    uint16_t fromPort;
};

std::deque<uint8_t> stream;
std::deque<Datagram> datagrams;
int socketsOpen = 0;
platform::Endpoint peer; // of the stream

int32_t offer(std::span<const uint8_t> bytes, bool isDatagram)
{
    // Without a hook each send succeeds in full.
    return !onSend || onSend(bytes, isDatagram) ? static_cast<int32_t>(bytes.size()) : platform::transferFailed;
}

} // namespace

void queueStream(std::span<const uint8_t> bytes)
{
    stream.insert(stream.end(), bytes.begin(), bytes.end());
}

void queueDatagram(std::span<const uint8_t> datagram, uint16_t fromPort)
{
    datagrams.push_back({{datagram.begin(), datagram.end()}, fromPort});
}

int openCount()
{
    return socketsOpen;
}

} // namespace test::sockets

namespace platform {

using namespace test::sockets;

Socket openSocket(SocketKind kind)
{
    // Bytes left over from an earlier connection must not reach the next one. Any new socket drops
    // the waiting datagrams, but only a new stream drops the stream's bytes.
    if (kind == SocketKind::Stream)
        stream.clear();
    datagrams.clear();
    // The handle is merely the number of open sockets, so values recur: open, open, close, open
    // gives 1, 2, 2.
    return ++socketsOpen;
}

void closeSocket(Socket)
{
    --socketsOpen;
}

int32_t sendBytes(Socket, std::span<const uint8_t> bytes)
{
    const size_t fits = std::min(bytes.size(), streamRoom);
    if (fits == 0)
        return transferWouldBlock;
    // The hook sees only what fits. With streamRoom at 10, a send of 25 bytes shows it 10 and
    // returns 10, and the next send would block. A send that the hook refuses uses up no room.
    const int32_t count = offer(bytes.first(fits), false);
    if (count > 0)
        streamRoom -= static_cast<size_t>(count);
    if (count > 0 && streamsMeetThemselves)
        queueStream(bytes.first(static_cast<size_t>(count)));
    return count;
}

int32_t sendDatagram(Socket, std::span<const uint8_t> bytes, Endpoint)
{
    return offer(bytes, true);
}

int32_t receiveBytes(Socket, std::span<uint8_t> room)
{
    // The hook has one chance to queue an answer before the stream counts as empty.
    if (stream.empty() && onStreamEmpty)
        onStreamEmpty();
    if (stream.empty())
        return transferWouldBlock;
    const auto count = static_cast<int32_t>(std::min(room.size(), stream.size()));
    std::copy_n(stream.begin(), count, room.begin());
    // Bytes that did not fit in the caller's room stay at the front for the next read.
    stream.erase(stream.begin(), stream.begin() + count);
    return count;
}

int32_t receiveDatagram(Socket, std::span<uint8_t> room, Endpoint& from)
{
    if (datagrams.empty())
        return transferWouldBlock;
    const Datagram datagram = std::move(datagrams.front());
    datagrams.pop_front();
    // The datagram has already left the queue, so whatever exceeds the room is lost.
    const auto count = static_cast<int32_t>(std::min(room.size(), datagram.bytes.size()));
    std::copy_n(datagram.bytes.begin(), count, room.begin());
    from = {loopbackAddress, datagram.fromPort};
    return count;
}

// clang-format off
bool startSockets() { return canStart; }
void stopSockets() {}
bool shutDownSocket(Socket) { return true; }
bool setNonBlocking(Socket) { return true; }
bool setSocketOption(Socket, SocketOption, int) { return true; }
std::optional<int> socketOption(Socket, SocketOption) { return 0; }
bool bindSocket(Socket, Endpoint) { return true; }
std::optional<Endpoint> localEndpoint(Socket) { return streamsMeetThemselves ? peer : Endpoint{}; }
std::optional<Endpoint> peerEndpoint(Socket) { return peer; }
bool listenOnSocket(Socket, int) { return false; }
Socket acceptConnection(Socket, Endpoint&) { return noSocket; }
// Remembered for peerEndpoint(), and for localEndpoint() when streams meet themselves.
bool startConnecting(Socket, Endpoint remote) { peer = remote; return true; }
bool waitUntilConnected(Socket, uint32_t) { return true; }
bool waitForSockets(std::span<SocketWatch>, uint32_t) { return false; }
// Whatever the cause, a failure is reported as a reset connection.
uint32_t lastSocketError() { return socketConnectionReset; }
SocketFailure lastSocketFailure() { return {.number = static_cast<int32_t>(socketConnectionReset)}; }
// clang-format on

} // namespace platform
