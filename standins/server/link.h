// The connection to one client: TCP, UDP if the client takes it up, and the messages that concern only the connection.
// Nothing here waits for the client.
#pragma once

#include "standins/server/udp_channel.h"

namespace server {

class Link {
public:
    Link(OwnedSocket socket, uint32_t clientAddress, bool udpAllowed)
        : socket_(std::move(socket)), clientAddress_(clientAddress), udpAllowed_(udpAllowed)
    {
    }

    void addTo(Watches& watches) const;

    // Reads a fair share of what is waiting, and gives the messages that concern the world.
    std::vector<kn::kn_netmsg> receive();

    // These queue the message until the next flush.
    void send(const kn::kn_netmsg& message);
    void sendPromptly(const kn::kn_netmsg& message, Cargo cargo); // by UDP if there is a channel
    void flush();

    bool hasUdp() const { return udpAccepted_ && udp_ && udp_->canSend(); }
    Cargo takeCargo(uint8_t sequence) { return udp_ ? udp_->takeCargo(sequence) : Cargo{}; }

    // The client is not keeping up. Whatever can wait or be left out should be.
    bool congested() const;

    // Tells the client so, if it still listens, and takes nothing further from it.
    void close();
    bool closed() const { return closed_; }

private:
    void receiveUdp(std::vector<kn::kn_netmsg>& messages);
    void receiveTcp(std::vector<kn::kn_netmsg>& messages);
    void handle(const kn::kn_netmsg& message, std::vector<kn::kn_netmsg>& messages);
    void answerPing();
    void answerTime(uint16_t clientStamp);
    void offerUdp();
    void dropUdp();

    OwnedSocket socket_;
    uint32_t clientAddress_;
    std::vector<uint8_t> incoming_; // the start of a message
    std::vector<uint8_t> outgoing_;
    Time lastHeard_ = now();
    uint32_t pings_ = 0;
    Time firstPing_{};
    Time roundTrip_{};
    bool closed_ = false;

    bool udpAllowed_;
    bool udpAccepted_ = false; // the client has sent the port back
    std::optional<UdpChannel> udp_;
};

} // namespace server
