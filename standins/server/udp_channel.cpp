// Datagrams of numbered messages, to and from one client.
#include "standins/server/udp_channel.h"

#include "standins/server/framing.h"

namespace server {
namespace {

constexpr size_t longestDatagram = 1200; // passes any path in one piece
// Bounds one client's share of a turn; the rest waits in the socket.
constexpr int datagramsPerTurn = 32;

} // namespace

void UdpChannel::receive()
{
    std::array<uint8_t, longestDatagram> room;
    for (int turn = 0; turn < datagramsPerTurn; ++turn) {
        const auto datagram = socket_.receiveDatagram(room);
        if (!datagram)
            return;
        // Until the client's port is known the address alone must match, afterwards the port as
        // well.
        if (client_ ? datagram->sender != *client_ : datagram->sender.address != clientAddress_)
            continue;
        for (platform::ByteReader in(datagram->bytes);;) {
            const uint8_t sequence = in.u8();
            const auto message = takeMessage(in);
            if (!message)
                break;
            // Set only once a whole message was read, so a stray datagram does not settle the
            // port.
            client_ = datagram->sender;
            window_.put(sequence, *message);
        }
    }
}

void UdpChannel::send(const kn::kn_netmsg& message, Cargo cargo)
{
    // With 1000 bytes waiting, a message of 199 still fits beside its one-byte number, and one of
    // 200 starts a new datagram.
    if (datagram_.size() + sizeof nextSequence_ + message.length() > longestDatagram)
        flush();
    // Numbers wrap from 255 to 0, so each cargo is overwritten 256 messages later.
    sent_[nextSequence_] = cargo;
    datagram_.push_back(nextSequence_++);
    datagram_.insert(datagram_.end(), message.bytes().begin(), message.bytes().end());
}

void UdpChannel::flush()
{
    if (client_ && !datagram_.empty())
        socket_.sendDatagram(*client_, datagram_);
    datagram_.clear();
}

} // namespace server
