// What one client holds of the world: which objects, under which oids, and what it is still owed of their state.
//
// Whatever changes the shape of the view (creating, deleting, naming, child lists) goes over TCP, and so arrives in
// order. Only state that later state replaces may go by UDP, and it is repeated over TCP once it has come to rest.
#pragma once

#include "standins/server/link.h"
#include "standins/server/object.h"

#include <deque>
#include <map>
#include <vector>

namespace server {

enum class Delivery : uint8_t { Reliable, Prompt };

struct Replica {
    uint32_t oid;
    bool own;
    bool event;
    bool found;         // by name: it stays whatever the filter says
    bool subscribed;    // to a data object's changes
    bool owedData;      // the content has changed since the client was last sent it
    uint8_t owedFields; // of a real object: changed since the last reliable update
    Children children;  // as sent, under this client's oids
};

class View {
public:
    // The budgets are those of the client's announcement, and within the data model.
    View(Link& link, uint32_t maxLocal, uint32_t maxRemote);

    const std::map<WorldId, Replica>& replicas() const { return replicas_; }
    Replica* find(WorldId id);
    WorldId objectAt(uint32_t oid) const { return oid < objectAt_.size() ? objectAt_[oid] : noObject; }
    bool isLocal(uint32_t oid) const { return oid != kn::noOid && oid <= maxLocal_; }

    // Enters an object that the client has created, and tells the client its world id.
    void adopt(const Object& object, uint32_t oid);

    // Creates the object at the client, unless it is there. Null if the client has no room.
    Replica* announce(const Object& object);

    void withdraw(WorldId id);
    void forget(WorldId id); // without a word to the client

    // These pass a change on, if the client holds the object.
    void realChanged(const Object& object, uint8_t fields);
    void dataChanged(const Object& object, Delivery delivery);
    void eventChanged(const Object& object);
    void affectedChanged(const Object& object);
    void childrenChanged(WorldId parent, const Children& children); // given as world ids

    void sendData(const Object& object, Replica& replica);

    // Sends reliably whatever the client is owed of the object.
    void settle(const Object& object);

    // Makes up for a datagram that the client did not get.
    void resend(const Object& object, uint32_t revision);

private:
    uint32_t takeOid();
    void sendFields(const Object& object, Replica& replica, Delivery delivery);

    // The objects that the client holds, under its oids.
    template <typename List>
    List translate(const List& ids) const;

    Link& link_;
    uint32_t maxLocal_;
    std::map<WorldId, Replica> replicas_;
    std::vector<WorldId> objectAt_;
    std::deque<uint32_t> freeOids_; // reused as late as possible, so that a stray datagram hits no new object
};

} // namespace server
