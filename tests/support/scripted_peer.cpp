// The scripted peer's sockets.
#include "tests/support/scripted_peer.h"

#include "netlib/engine/sockets/sockets.h"
#include "netlib/engine/transport/channels.h"

#include <stdexcept>
#include <utility>

using namespace platform;

namespace test {
namespace {

constexpr uint8_t pingType = 22;
constexpr uint8_t udpPortType = 44;
constexpr size_t headerSize = 4;
constexpr uint32_t patienceMs = 30'000;

// Sent through the client's own socket, behind everything else: once it is here, nothing more is on its way.
constexpr std::array<uint8_t, headerSize> mark{headerSize, 0, 0, 0};

bool isMark(const Bytes& bytes)
{
    return std::equal(bytes.begin(), bytes.end(), mark.begin(), mark.end());
}

void check(bool succeeded, const char* what)
{
    if (!succeeded)
        throw std::runtime_error(std::string("the scripted peer cannot ") + what);
}

// Non-blocking sockets let the read loops run until nothing is left, and let poll() try an accept
// when no client is waiting. With blocking ones the test's own thread would stall there.
Socket bound(SocketKind kind, Endpoint local)
{
    const Socket socket = openSocket(kind);
    check(socket != noSocket && bindSocket(socket, local) && setNonBlocking(socket), "bind");
    return socket;
}

void awaitClientReadable(int32_t id)
{
    check(kn::kns_SocketWait(id, patienceMs), "reach the client");
}

} // namespace

Bytes message(uint8_t type, const Bytes& body, uint16_t stamp)
{
    // The length counts the header and has to fit in one byte, so a body may hold at most 251
    // bytes.
    const auto length = static_cast<uint8_t>(headerSize + body.size());
    // The stamp goes low byte first: 1000 is sent as 232, 3.
    return Bytes{length, type, static_cast<uint8_t>(stamp), static_cast<uint8_t>(stamp >> 8)} + body;
}

Bytes message(uint8_t type, std::string_view body, uint16_t stamp)
{
    return message(type, hex(body), stamp);
}

Bytes operator+(Bytes first, const Bytes& second)
{
    std::copy(second.begin(), second.end(), std::back_inserter(first));
    return first;
}

ScriptedPeer::ScriptedPeer()
{
    check(startSockets(), "start");
    listener_ = bound(SocketKind::Stream, {loopbackAddress});
    datagrams_ = bound(SocketKind::Datagram, {loopbackAddress});
    check(listenOnSocket(listener_, 1), "listen");
}

ScriptedPeer::~ScriptedPeer()
{
    hangUp();
    closeSocket(listener_);
    closeSocket(datagrams_);
    stopSockets();
}

uint16_t ScriptedPeer::port() const
{
    return localEndpoint(listener_).value().port;
}

Bytes ScriptedPeer::udpOffer() const
{
    const uint16_t udpPort = localEndpoint(datagrams_).value().port;
    return message(udpPortType, Bytes{static_cast<uint8_t>(udpPort), static_cast<uint8_t>(udpPort >> 8), 0, 0});
}

clock::Meanwhile ScriptedPeer::serve()
{
    // The lambda reads turn afresh on each run, so a test may change it meanwhile. The peer has to
    // outlive the result, which holds its address.
    return clock::Meanwhile([this] {
        poll();
        clock::advance(turn);
    });
}

void ScriptedPeer::poll()
{
    // Scripts run inside poll(), and a call that comes back here from one returns at once, so
    // partial_ is not consumed by two loops at the same time.
    if (std::exchange(polling_, true))
        return;
    const ScopeGuard done([this] { polling_ = false; });
    // The old connection is drained first, since hangUp() closes it and drops whatever is unread.
    readStream();
    Endpoint client;
    if (const Socket next = acceptConnection(listener_, client); next != noSocket) {
        hangUp();
        stream_ = next;
        // Left set, the old connection's end would stop readStream() from reading the new one.
        streamEnded_ = false;
        check(setNonBlocking(next) && setSocketOption(next, SocketOption::NoDelay, 1), "accept");
        readStream();
    }
    readDatagrams();
}

void ScriptedPeer::limitReceiveBuffer(int bytes)
{
    // A connection takes it from the listener, before the two ends agree on their windows.
    check(setSocketOption(listener_, SocketOption::ReceiveBuffer, bytes), "limit its buffer");
}

void ScriptedPeer::send(const Bytes& bytes)
{
    check(sendBytes(stream_, bytes) == static_cast<int32_t>(bytes.size()), "send");
    awaitClientReadable(kn::tcpSocket());
}

void ScriptedPeer::sendDatagram(const Bytes& datagram)
{
    check(platform::sendDatagram(datagrams_, datagram, {loopbackAddress, kn::udpReferencePort}) > 0, "send a datagram");
    awaitClientReadable(kn::udpSocket());
}

Heard ScriptedPeer::heard()
{
    poll();
    // Reset after the poll, which may have picked up a mark left from an earlier call; from here
    // on the flags stand for the marks sent below.
    tcpMarkArrived_ = udpMarkArrived_ = false;
    if (stream_ != noSocket && kn::kns_SocketSend(kn::tcpSocket(), mark))
        awaitMark(stream_, tcpMarkArrived_);
    if (kn::kns_SocketSend(kn::udpSocket(), mark))
        awaitMark(datagrams_, udpMarkArrived_);
    return std::exchange(heard_, {});
}

bool ScriptedPeer::seesClientHangUp()
{
    while (!streamEnded_ && waitUntilReadable(stream_, patienceMs))
        poll();
    return streamEnded_;
}

void ScriptedPeer::hangUp()
{
    if (stream_ != noSocket)
        closeSocket(std::exchange(stream_, noSocket));
    // Half a message from the old connection must not be joined to the first bytes of the next.
    partial_.clear();
}

ScopeGuard<std::function<void()>> ScriptedPeer::occupyClientUdpPort()
{
    const Socket socket = bound(SocketKind::Datagram, {anyAddress, kn::udpReferencePort});
    return ScopeGuard<std::function<void()>>([socket] { closeSocket(socket); });
}

void ScriptedPeer::readStream()
{
    std::array<uint8_t, 1024> room;
    while (stream_ != noSocket && !streamEnded_) {
        const int32_t count = receiveBytes(stream_, room);
        // Zero or transferFailed ends the stream; another negative count leaves it open and just
        // ends this round of reading.
        streamEnded_ = count == 0 || count == transferFailed;
        if (count <= 0)
            break;
        partial_.insert(partial_.end(), room.begin(), room.begin() + count);
    }
    // The first byte of a message is its length. With 10 bytes held and a first byte of 8, one
    // message is taken and 2 bytes wait for the rest of the next.
    while (!partial_.empty() && partial_.size() >= partial_[0]) {
        // A length of 0 would erase nothing and keep this loop running for good.
        check(partial_[0] >= headerSize, "understand the client");
        const Bytes whole(partial_.begin(), partial_.begin() + partial_[0]);
        // Taken out before react(), because a script may call hangUp(), which empties partial_.
        partial_.erase(partial_.begin(), partial_.begin() + partial_[0]);
        if (isMark(whole)) {
            tcpMarkArrived_ = true;
        } else {
            heard_.tcp.push_back(whole);
            react(whole);
        }
    }
}

void ScriptedPeer::readDatagrams()
{
    std::array<uint8_t, 1024> room;
    Endpoint client;
    for (int32_t count = 0; (count = receiveDatagram(datagrams_, room, client)) > 0;) {
        const Bytes datagram(room.begin(), room.begin() + count);
        if (isMark(datagram)) {
            udpMarkArrived_ = true;
        } else {
            heard_.udp.push_back(datagram);
            // The first byte is the sequence number, which heard_ keeps but the script does not
            // see; the type is then at index 1, as over TCP.
            react(Bytes(datagram.begin() + 1, datagram.end()));
        }
    }
}

void ScriptedPeer::react(const Bytes& heard)
{
    if ((script && script(heard)) || heard.at(1) != pingType || !kn::isConnected() || streamEnded_)
        return;
    clock::advance(roundTrip);
    send(message(pingType, Bytes{}, clock));
}

void ScriptedPeer::awaitMark(Socket socket, const bool& arrived)
{
    // The flag is a member that poll() sets, hence the reference. heard() must not be called from
    // a script, where poll() returns without reading and the flag would stay false.
    while (!arrived) {
        check(!streamEnded_ && waitUntilReadable(socket, patienceMs), "hear the client");
        poll();
    }
}

} // namespace test
