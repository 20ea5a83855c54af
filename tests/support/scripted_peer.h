// A server for tests, on real loopback sockets and on the test's own thread. Link scripted_peer and fake_clock.
//
// It says what the test tells it to, and keeps what it hears. While the client blocks, serve() gives it its turns.
#pragma once

#include "platform/scope_guard.h"
#include "platform/sockets.h"
#include "tests/support/fake_clock.h"
#include "tests/support/files.h"
#include "tests/support/hex.h"

#include <chrono>
#include <functional>

namespace test {

// What the peer's clock reads unless a test changes it.
constexpr uint16_t peerTime = 1000;

// A header and a body, the latter as bytes or in hexadecimal.
Bytes message(uint8_t type, const Bytes& body, uint16_t stamp = peerTime);
Bytes message(uint8_t type, std::string_view body, uint16_t stamp = peerTime);

Bytes operator+(Bytes first, const Bytes& second);

// The client's traffic: whole messages, and whole datagrams with their sequence numbers.
struct Heard {
    std::vector<Bytes> tcp;
    std::vector<Bytes> udp;
};

class ScriptedPeer {
public:
    ScriptedPeer();
    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;
    ~ScriptedPeer();

    // Sees each message as the peer hears it, by either channel, and may answer. True if it has dealt with it;
    // otherwise the peer answers a ping over TCP and ignores the rest.
    std::function<bool(const Bytes& message)> script;

    uint16_t clock = peerTime;             // the stamp of its answers to pings
    std::chrono::microseconds roundTrip{}; // passes before each of those
    std::chrono::microseconds turn{};      // passes with each turn; leave it at 0 unless a wait is to time out

    uint16_t port() const;

    // The message that offers the peer's UDP port, which is also how the client accepts.
    Bytes udpOffer() const;

    // For as long as the result lives.
    [[nodiscard]] clock::Meanwhile serve();

    // Takes a new connection in place of the old one, and hears what has arrived.
    void poll();

    // From the next connection on, the client's bytes wait for the peer in a buffer of about this size. A small one
    // fills soon once the peer stops reading.
    void limitReceiveBuffer(int bytes);

    // Each returns when the client has something to read. The system may be slow to pass on a second send before the
    // client has read the first, so join what belongs together.
    void send(const Bytes& bytes);
    void sendDatagram(const Bytes& datagram);

    // All that the client has sent since the last call.
    Heard heard();

    // Waits for the end of the client's stream.
    bool seesClientHangUp();
    void hangUp();

    // Binds the port that the client needs for UDP, for as long as the result lives.
    static platform::ScopeGuard<std::function<void()>> occupyClientUdpPort();

private:
    void readStream();
    void readDatagrams();
    void react(const Bytes& heard);
    void awaitMark(platform::Socket socket, const bool& arrived);

    platform::Socket listener_;
    platform::Socket datagrams_;
    platform::Socket stream_ = platform::noSocket;
    bool streamEnded_ = false;
    bool polling_ = false;
    bool tcpMarkArrived_ = false;
    bool udpMarkArrived_ = false;
    Bytes partial_;
    Heard heard_;
};

} // namespace test
