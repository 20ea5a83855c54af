// The store of objects and clients.
#include "standins/server/world.h"

#include <utility>

namespace server {

using namespace kn;

namespace {

// Gives a pointer into the map itself, or null if the key is absent. The nodes of a std::map do
// not move, so the pointer holds until that very entry is erased.
template <typename Map>
typename Map::mapped_type* lookUp(Map& map, const typename Map::key_type& key)
{
    const auto entry = map.find(key);
    return entry != map.end() ? &entry->second : nullptr;
}

} // namespace

Object* World::object(WorldId id)
{
    return lookUp(objects_, id);
}

Object* World::named(const Name& name)
{
    const WorldId* id = lookUp(names_, name);
    return id != nullptr ? object(*id) : nullptr;
}

Client* World::client(ClientId id)
{
    return lookUp(clients_, id);
}

Client& World::join(Link& link, const ClientAnnouncement& announcement)
{
    // The counter may come round again, so the reserved ids and those still in use are passed
    // over.
    do
        ++lastClient_;
    while (lastClient_ == noClient || lastClient_ == serverId || clients_.contains(lastClient_));
    Client client{lastClient_, link, View(link, announcement.maxLocal, announcement.maxRemote)};
    return clients_.emplace(lastClient_, std::move(client)).first->second;
}

void World::leave(Client& client)
{
    // The client has to be out of clients_ first: remove() withdraws the object from every client
    // there, which would erase replicas from the very map that this loop walks. The extracted node
    // keeps the client alive meanwhile.
    const auto departed = clients_.extract(client.id);
    for (const auto& [id, replica] : departed.mapped().view.replicas()) {
        if (replica.own)
            remove(id);
    }
}

Object& World::add(Object object)
{
    do
        ++lastObject_;
    while (lastObject_ == noObject || objects_.contains(lastObject_));
    // The object goes in nameless and gets its name from rename(). With the name still in place,
    // rename() would enter it and at once erase it again as the old one.
    const Name name = std::exchange(object.name, {});
    object.id = lastObject_;
    object.status = withDeadReckoning(IN_USE | ACTIVE, object.status);
    object.created = object.changed = now();
    Object& added = objects_[object.id] = object;
    rename(added, name);
    return added;
}

void World::remove(WorldId id)
{
    const Object* doomed = object(id);
    if (doomed == nullptr)
        return;
    names_.erase(doomed->name);
    for (auto& [clientId, holder] : clients_)
        holder.view.withdraw(id);
    objects_.erase(id);
}

Children World::childrenOf(const Object& parent)
{
    Children children{};
    // The lists hold the owner's oids, which can be resolved through the owner's view alone. An
    // object whose owner is no client therefore comes out with no children.
    const Client* owner = client(parent.owner);
    if (owner == nullptr)
        return children;
    const auto resolve = [&](const ChildList& oids, ChildList& ids, bool real) {
        for (const uint32_t oid : oids) {
            const Object* child = object(owner->view.objectAt(oid));
            // Nobody makes a child of somebody else's object: that would move it out of other clients' sight.
            if (child == nullptr || child == &parent || child->owner != parent.owner || child->type == systemType)
                continue;
            if (child->event() == nullptr && (child->real() != nullptr) == real)
                ids.items[ids.count++] = child->id;
        }
    };
    resolve(parent.children.real, children.real, true);
    resolve(parent.children.dt, children.dt, false);
    return children;
}

bool World::rename(Object& object, const Name& name)
{
    // An empty or taken name is not entered. The answer is then true just when the object bears
    // that name already, and nobody is told. The old name is given up after the new one is
    // secured, so a refusal costs nothing.
    if (name == Name{} || !names_.emplace(name, object.id).second)
        return named(name) == &object;
    names_.erase(object.name);
    object.name = name;
    object.status |= HAS_NAME;
    tellHolders(object, [&](uint32_t oid) { return net_construct_name(stamp(), {oid, NameSelector::Check, name}); });
    return true;
}

void World::changeReal(Object& object, const RealState& state, uint8_t fields, Client* author)
{
    copyRealFields(*object.real(), state, fields);
    object.changed = now();
    for (auto& [id, holder] : clients_) {
        // The author's own values have replaced what it was owed, so those bits are cleared: owed
        // 0110 less fields 0010 leaves 0100.
        if (&holder != author)
            holder.view.realChanged(object, fields);
        else if (Replica* replica = holder.view.find(object.id))
            replica->owedFields &= static_cast<uint8_t>(~fields);
    }
}

void World::changeData(Object& object, const DataBlock& data, Delivery delivery, Client* author)
{
    object.content = data;
    object.changed = now();
    // This has to come before the loop, because dataChanged() tags its datagram with the number.
    // View::resend() compares it later, and does not mark content as owed that has been replaced
    // since.
    ++object.revision;
    for (auto& [id, holder] : clients_) {
        if (&holder != author)
            holder.view.dataChanged(object, delivery);
        else if (Replica* replica = holder.view.find(object.id))
            replica->owedData = false;
    }
}

void World::takeOwnersApp(Object& object, uint32_t app)
{
    // Marks count up from 1, which leaves 0 to mean none. An object that is unmarked and then
    // marked again gets a new, higher number.
    if ((app & mainObjectFlag) == 0)
        object.mainMark = 0;
    else if (object.mainMark == 0) // a marking that is repeated keeps its place
        object.mainMark = ++lastMark_;
}

} // namespace server
