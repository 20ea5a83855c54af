// The stand-in for a shared-world server: one world, one thread. docs/wire-protocol.md says what it does and why.
#pragma once

#include "standins/server/requests.h"

#include <list>

namespace server {

class Server {
public:
    Server(OwnedSocket listener, bool udpAllowed) : listener_(std::move(listener)), udpAllowed_(udpAllowed) {}
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    uint16_t port() const { return listener_.local().port; }

    // Sleeps until there is something for step() to do.
    void wait() const;

    // Gives every client one turn. Never blocks.
    void step();

private:
    struct Connection {
        Link link;
        Client* client; // once it has announced itself
    };

    void acceptClient();
    void serve(Connection& connection);
    void admit(Connection& connection, const kn::kn_netmsg& first);
    void dropClosed();

    OwnedSocket listener_;
    bool udpAllowed_;
    std::list<Connection> connections_;
    World world_;
    SessionManager sessionManager_{world_};
    Requests requests_{world_, sessionManager_};
    Time nextTick_{};
};

} // namespace server
