// The server's loop: connections come, take turns and go, and the world is brought up to date in ticks.
#include "standins/server/server.h"

#include "standins/server/framing.h"
#include "standins/server/interest.h"

namespace server {
namespace {

constexpr Time tick = 20ms;
constexpr size_t maxConnections = 400; // at two sockets each, within the usual limit of open files

} // namespace

// Wakes for a socket or for the next tick, whichever comes first. An overdue tick gives 0: without
// the clamp, -3 ms would turn into an unsigned wait of some 49 days.
void Server::wait() const
{
    Watches watches{listener_.watch()};
    for (const Connection& connection : connections_)
        connection.link.addTo(watches);
    platform::waitForSockets(watches, static_cast<uint32_t>(std::max(nextTick_ - now(), 0ms).count()));
}

// Requests are applied before the tick, so the refreshed views already show them, and flushing
// comes last, so answers and updates leave in the same turn.
void Server::step()
{
    acceptClient();
    for (Connection& connection : connections_)
        serve(connection);
    dropClosed();
    if (now() >= nextTick_) {
        sessionManager_.tick();
        refreshViews(world_);
        // Counted from now, not from the time that was due, so a late tick is not followed by a
        // burst of others to catch up.
        nextTick_ = now() + tick;
    }
    for (Connection& connection : connections_)
        connection.link.flush();
}

void Server::acceptClient()
{
    Endpoint peer;
    auto socket = listener_.accept(peer);
    if (!socket)
        return;
    connections_.push_back({Link(std::move(*socket), peer.address, udpAllowed_)});
    // A connection over the limit is still accepted, then closed and dropped within the same step.
    // Left in the backlog, it would keep waking wait().
    if (connections_.size() > maxConnections)
        connections_.back().link.close();
}

// The first message decides on admission. Those behind it in the same batch go to the requests if
// it succeeded, and are ignored if it closed the link.
void Server::serve(Connection& connection)
{
    for (const kn::kn_netmsg& message : connection.link.receive()) {
        if (connection.client != nullptr)
            requests_.handle(*connection.client, message);
        else if (!connection.link.closed())
            admit(connection, message);
    }
}

void Server::admit(Connection& connection, const kn::kn_netmsg& first)
{
    const auto announcement =
        first.type() == kn::MessageType::Cmt ? kn::net_process_cmt_buf(bodyOf(first)) : std::nullopt;
    // Added in 64 bits, because in 32 bits 4294967295 + 2 would wrap to 1 and pass the check.
    if (announcement && uint64_t{announcement->maxLocal} + announcement->maxRemote <= kn::oidLimit)
        connection.client = &world_.join(connection.link, *announcement);
    else
        connection.link.close();
}

void Server::dropClosed()
{
    connections_.remove_if([this](Connection& connection) {
        if (!connection.link.closed())
            return false;
        // Gives what is still queued a last chance to go out. The client must leave before the
        // connection is erased, since it uses the connection's link.
        connection.link.flush();
        if (connection.client != nullptr)
            world_.leave(*connection.client);
        return true;
    });
}

} // namespace server
