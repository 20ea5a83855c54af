// Stands between one client and the server. TCP passes; datagrams are lost, doubled and reordered, each way, or cut
// off.
#pragma once

#include "standins/server/socket.h"

#include <atomic>
#include <random>
#include <thread>

namespace test {

class BadLine {
public:
    explicit BadLine(uint16_t serverPort);

    // Where the client is to connect.
    uint16_t port() const { return listener_.local().port; }

    // Whether the client has taken up the offer of UDP.
    bool carriesUdp() const { return carriesUdp_; }

    // From now on every datagram gets through.
    void mend() { bad_ = false; }

    struct Direction {
        std::atomic<int> lost;
        std::atomic<int> passed;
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
    void run(const std::stop_token& stop);
    void passStream(const server::OwnedSocket& from, const server::OwnedSocket& to, Direction& direction);
    void passDatagrams();
    void repeatWhatWasAskedFor();

    uint16_t serverPort_;
    uint16_t serverUdpPort_ = 0;
    std::atomic<bool> carriesUdp_ = false;
    std::atomic<bool> bad_ = true;
    std::mt19937 random_{1};
    server::OwnedSocket listener_ = server::OwnedSocket::listening({platform::loopbackAddress, 0}).value();
    server::OwnedSocket udp_ = server::OwnedSocket::datagram({platform::loopbackAddress, 0}).value();
    std::jthread thread_;
};

} // namespace test
