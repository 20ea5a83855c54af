// One client's connection, from its pings to its end.
#include "standins/server/link.h"

#include "netlib/engine/wire/control_messages.h"
#include "standins/server/framing.h"

namespace server {

using namespace kn;

namespace {

constexpr size_t bytesPerTurn = 4096;

// Bytes that wait for a client beyond what the system holds for it. At the second mark the client is given up.
constexpr size_t congestedBacklog = 64 << 10;
constexpr size_t hopelessBacklog = 1 << 20;

constexpr Time longestSilence = 100s; // a client says something at least every 30 s

// UDP is offered with the answer to a client's last latency ping. The client reads the offer in its first frame, and
// has by then sent its first name lookups over TCP, where the last of them cannot be lost unnoticed.
constexpr uint32_t latencyPings = 10;

} // namespace

void Link::addTo(Watches& watches) const
{
    watches.push_back(socket_.watch(!outgoing_.empty()));
    if (udp_ && udpAccepted_)
        watches.push_back(udp_->socket().watch());
}

std::vector<kn_netmsg> Link::receive()
{
    std::vector<kn_netmsg> messages;
    receiveUdp(messages);
    receiveTcp(messages);
    if (now() - lastHeard_ > longestSilence)
        close();
    return messages;
}

// Datagrams wait until the port has come back, and with it everything that the client sent over TCP before them.
void Link::receiveUdp(std::vector<kn_netmsg>& messages)
{
    if (!udp_ || !udpAccepted_)
        return;
    udp_->receive();
    while (const auto slot = udp_->window().take()) {
        if (!slot->message)
            send(net_construct_resend_udp(stamp(), slot->sequence));
        else if (!isTcpOnly(slot->message->type()) && slot->message->type() != MessageType::Ping)
            handle(*slot->message, messages);
    }
}

void Link::receiveTcp(std::vector<kn_netmsg>& messages)
{
    std::array<uint8_t, bytesPerTurn> room;
    const auto received = socket_.receive(room);
    if (!received)
        return close();
    incoming_.insert(incoming_.end(), room.data(), room.data() + *received);

    platform::ByteReader in(incoming_);
    while (const auto message = takeMessage(in))
        handle(*message, messages);
    incoming_.erase(incoming_.begin(), incoming_.begin() + static_cast<ptrdiff_t>(in.position()));
    if (!incoming_.empty() && incoming_.front() < headerSize)
        close(); // there is no telling where the next message starts
}

void Link::handle(const kn_netmsg& message, std::vector<kn_netmsg>& messages)
{
    if (closed_)
        return;
    lastHeard_ = now();
    switch (message.type()) {
    case MessageType::Close:
        closed_ = true;
        break;
    case MessageType::Ping:
        answerPing();
        break;
    case MessageType::Time:
        answerTime(message.timestamp());
        break;
    case MessageType::UdpPort:
        if (udp_ && net_process_udp_port_num_buf(bodyOf(message)) == udp_->socket().local().port)
            udpAccepted_ = true;
        break;
    case MessageType::ChangeConnection: {
        const auto protocol = net_process_change_connection_buf(bodyOf(message));
        if (protocol == Protocol::Udp)
            offerUdp();
        else if (protocol == Protocol::Tcp)
            dropUdp();
        break;
    }
    default:
        messages.push_back(message);
    }
}

void Link::answerPing()
{
    send(net_construct_ping(stamp()));
    if (++pings_ == 1)
        firstPing_ = now();
    if (pings_ != latencyPings)
        return;
    roundTrip_ = (now() - firstPing_) / (latencyPings - 1);
    if (udpAllowed_)
        offerUdp();
}

// With an offset rather than the time itself, which would set the client back by however long it took to read it. The
// stamp is one latency old, and the client will take another off.
void Link::answerTime(uint16_t clientStamp)
{
    send(net_construct_time_offset(stamp(), static_cast<int16_t>(clientStamp - stamp() + roundTrip_.count())));
}

void Link::offerUdp()
{
    dropUdp();
    auto socket = udpAllowed_ ? OwnedSocket::datagram({socket_.local().address, 0}) : std::nullopt;
    send(net_construct_udp_port_num(stamp(), socket ? socket->local().port : 0));
    if (socket)
        udp_.emplace(std::move(*socket), clientAddress_);
}

void Link::dropUdp()
{
    udp_.reset();
    udpAccepted_ = false;
}

void Link::send(const kn_netmsg& message)
{
    closed_ = closed_ || outgoing_.size() > hopelessBacklog;
    if (!closed_)
        outgoing_.insert(outgoing_.end(), message.bytes().begin(), message.bytes().end());
}

void Link::sendPromptly(const kn_netmsg& message, Cargo cargo)
{
    if (udp_ && hasUdp())
        udp_->send(message, cargo);
    else
        send(message);
}

// TCP first: a datagram may be about an object that is only now being announced.
void Link::flush()
{
    if (!outgoing_.empty()) {
        const auto sent = socket_.send(outgoing_);
        closed_ = closed_ || !sent;
        outgoing_.erase(outgoing_.begin(), outgoing_.begin() + static_cast<ptrdiff_t>(sent.value_or(0)));
    }
    if (udp_)
        udp_->flush();
}

bool Link::congested() const
{
    return outgoing_.size() > congestedBacklog;
}

void Link::close()
{
    send(net_construct_close(stamp()));
    closed_ = true;
}

} // namespace server
