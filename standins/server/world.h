// The objects and the clients, and the changes to an object that every client holding it must hear of.
#pragma once

#include "standins/server/view.h"

namespace server {

// A message about an object of the client's own that has not arrived yet.
struct EarlyMessage {
    uint32_t oid;
    Time received;
    kn::kn_netmsg message;
};

struct Client {
    ClientId id;
    Link& link;
    View view;
    kn::FilterTemplates filter;
    std::deque<EarlyMessage> early;
    uint32_t area; // in which the session manager counts it; 0 for none
};

class World {
public:
    std::map<WorldId, Object>& objects() { return objects_; } // oldest first
    std::map<ClientId, Client>& clients() { return clients_; }

    Object* object(WorldId id);
    Object* named(const kn::Name& name);
    Client* client(ClientId id);

    Client& join(Link& link, const kn::ClientAnnouncement& announcement);
    void leave(Client& client); // its objects go with it

    // Gives the object its world id. It loses its name if that is taken.
    Object& add(Object object);
    void remove(WorldId id);

    // The children that exist and are of a class that fits their list, as world ids.
    Children childrenOf(const Object& parent);

    // False if the name is empty or another object bears it.
    bool rename(Object& object, const kn::Name& name);

    // The author, if there is one, has the change already.
    void changeReal(Object& object, const kn::RealState& state, uint8_t fields, Client* author = nullptr);
    void changeData(Object& object, const kn::DataBlock& data, Delivery delivery, Client* author = nullptr);

    // Takes note of an app word that the object's owner has given it, which alone decides whether the object marks the
    // owner's main object.
    void takeOwnersApp(Object& object, uint32_t app);

    // Sends construct(oid) to each client but the owner that holds the object, with that client's oid for it.
    template <typename Construct>
    void tellHolders(const Object& object, Construct construct)
    {
        for (auto& [id, holder] : clients_) {
            if (const Replica* replica = holder.view.find(object.id); replica != nullptr && !replica->own)
                holder.link.send(construct(replica->oid));
        }
    }

private:
    std::map<WorldId, Object> objects_;
    std::map<kn::Name, WorldId> names_;
    std::map<ClientId, Client> clients_;
    WorldId lastObject_ = noObject;
    uint64_t lastMark_ = 0;
    ClientId lastClient_ = noClient;
};

} // namespace server
