// Stands between one client and the server. TCP passes; datagrams are lost, doubled and reordered, each way, or cut
// off.
#pragma once

#include "standins/server/socket.h"

#include <atomic>
#include <chrono>
#include <map>
#include <random>
#include <thread>

namespace test {

class BadLine {
public:
    struct Faults {
        uint32_t lostPercent = 20;
        uint32_t doubledPercent = 5;
        uint32_t delayedPercent = 5; // held back until the next datagram has passed
        // Every datagram is held back by up to this long, evenly spread, so that datagrams overtake each other.
        std::chrono::milliseconds jitter{};
    };

    explicit BadLine(uint16_t serverPort) : BadLine(serverPort, Faults{}) {}
    BadLine(uint16_t serverPort, Faults faults);

    // Where the client is to connect.
    uint16_t port() const { return listener_.local().port; }

    // Whether the client has taken up the offer of UDP.
    bool carriesUdp() const { return carriesUdp_; }

    // From now on every datagram gets through.
    void mend() { bad_ = false; }

    // Of the datagrams that one side sends, and the other side's requests to send them again.
    struct Direction {
        std::atomic<int> lost;
        std::atomic<int> passed;
        std::atomic<int> sent;                             // datagrams, lost or not
        std::array<std::atomic<int>, UINT8_MAX + 1> units; // by sequence number
        std::array<std::atomic<int>, UINT8_MAX + 1> asked; // by sequence number, over TCP, once it was used
        std::atomic<int> askedUnused;                      // before the sender had used the number
        std::vector<uint8_t> partialMessage;
        std::vector<uint8_t> delayedDatagram;

        // While it is cut, every datagram is lost, whether or not the line is mended. Counted in units.
        std::atomic<bool> cut;
        std::atomic<int> unitsCut;

        // Resend requests on the stream.
        std::atomic<int> resendRequests;

        // Set it, and the line sends the last datagram that got through once more, and clears it.
        std::atomic<bool> repeatLast;
        std::vector<uint8_t> lastPassed;
    };

    Direction up{};
    Direction down{};

private:
    using Clock = std::chrono::steady_clock;

    struct Held {
        platform::Endpoint to;
        std::vector<uint8_t> bytes;
    };

    void run(const std::stop_token& stop);
    void passStream(const server::OwnedSocket& from, const server::OwnedSocket& to, Direction& direction);
    void passDatagrams();
    int countUnits(std::span<const uint8_t> datagram, Direction& direction); // tells how many
    uint32_t untilNextRelease() const;                                       // in milliseconds
    void releaseHeldDatagrams();
    void repeatWhatWasAskedFor();

    uint16_t serverPort_;
    Faults faults_;
    uint16_t serverUdpPort_ = 0;
    std::atomic<bool> carriesUdp_ = false;
    std::atomic<bool> bad_ = true;
    std::mt19937 random_{1};
    std::multimap<Clock::time_point, Held> held_; // by when they go on
    server::OwnedSocket listener_ = server::OwnedSocket::listening({platform::loopbackAddress, 0}).value();
    server::OwnedSocket udp_ = server::OwnedSocket::datagram({platform::loopbackAddress, 0}).value();
    std::jthread thread_;
};

} // namespace test
