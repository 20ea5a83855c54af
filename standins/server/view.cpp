// Keeping one client's replicas in step with the world.
#include "standins/server/view.h"

#include <numeric>

namespace server {

using namespace kn;

View::View(Link& link, uint32_t maxLocal, uint32_t maxRemote)
    : link_(link), maxLocal_(maxLocal), objectAt_(maxLocal + maxRemote + 1), freeOids_(maxRemote)
{
    std::iota(freeOids_.begin(), freeOids_.end(), maxLocal + 1);
}

Replica* View::find(WorldId id)
{
    const auto entry = replicas_.find(id);
    return entry != replicas_.end() ? &entry->second : nullptr;
}

template <typename List>
List View::translate(const List& ids) const
{
    List oids{};
    for (const WorldId id : ids) {
        if (const auto entry = replicas_.find(id); entry != replicas_.end())
            oids.items[oids.count++] = entry->second.oid;
    }
    return oids;
}

void View::adopt(const Object& object, uint32_t oid)
{
    objectAt_[oid] = object.id;
    replicas_[object.id] = {.oid = oid, .own = true};
    link_.send(net_construct_object_world_id(stamp(), {oid, object.id}));
}

// An event has done its work once it has arrived, so the oldest one gives way when the client's table is full.
uint32_t View::takeOid()
{
    if (freeOids_.empty()) {
        const auto event =
            std::find_if(replicas_.begin(), replicas_.end(), [](const auto& entry) { return entry.second.event; });
        if (event == replicas_.end())
            return noOid;
        withdraw(event->first);
    }
    const uint32_t oid = freeOids_.front();
    freeOids_.pop_front();
    return oid;
}

Replica* View::announce(const Object& object)
{
    if (Replica* replica = find(object.id))
        return replica;
    const uint32_t oid = takeOid();
    if (oid == noOid)
        return nullptr;
    objectAt_[oid] = object.id;

    ObjectCreate message{oid,           object.owner,     object.type, oid,           object.id,
                         object.status, object.timestamp, object.name, object.content};
    if (auto* event = std::get_if<EventContent>(&message.content))
        event->affected = translate(event->affected);
    link_.send(net_construct_ocm(stamp(), message));
    return &(replicas_[object.id] = {.oid = oid, .event = object.event() != nullptr});
}

void View::withdraw(WorldId id)
{
    if (const Replica* replica = find(id))
        link_.send(net_construct_odm(stamp(), replica->oid));
    forget(id);
}

void View::forget(WorldId id)
{
    const Replica* replica = find(id);
    if (replica == nullptr)
        return;
    objectAt_[replica->oid] = noObject;
    if (!replica->own)
        freeOids_.push_back(replica->oid);
    replicas_.erase(id);
}

void View::realChanged(const Object& object, uint8_t fields)
{
    Replica* replica = find(object.id);
    if (replica == nullptr)
        return;
    replica->owedFields |= fields;
    if (!link_.congested())
        sendFields(object, *replica, link_.hasUdp() ? Delivery::Prompt : Delivery::Reliable);
}

// Each datagram carries all that is owed, so it makes up for any before it that was lost or overtaken.
void View::sendFields(const Object& object, Replica& replica, Delivery delivery)
{
    const auto message = net_construct_oum(object.timestamp, replica.oid, replica.owedFields, *object.real());
    if (!message)
        return;
    if (delivery == Delivery::Prompt)
        return link_.sendPromptly(*message, {object.id});
    link_.send(*message);
    replica.owedFields = 0;
}

// A client that has not subscribed is sent the content only when it asks, or when the content has come to rest. The
// latter covers a read that was answered just before a delayed change came in from the owner.
void View::dataChanged(const Object& object, Delivery delivery)
{
    Replica* replica = find(object.id);
    if (replica == nullptr)
        return;
    replica->owedData = !replica->subscribed || link_.congested();
    if (replica->owedData)
        return;
    if (delivery == Delivery::Reliable)
        return sendData(object, *replica);
    link_.sendPromptly(net_construct_dou(stamp(), {replica->oid, *object.data()}), {object.id, object.revision});
}

void View::sendData(const Object& object, Replica& replica)
{
    link_.send(net_construct_dou(stamp(), {replica.oid, *object.data()}));
    replica.owedData = false;
}

void View::eventChanged(const Object& object)
{
    if (const Replica* replica = find(object.id))
        link_.send(net_construct_eoum(stamp(), {replica->oid, object.event()->state}));
}

void View::affectedChanged(const Object& object)
{
    if (const Replica* replica = find(object.id))
        link_.send(net_construct_eo_aol(stamp(), {replica->oid, translate(object.event()->affected)}));
}

void View::childrenChanged(WorldId parent, const Children& children)
{
    Replica* replica = find(parent);
    if (replica == nullptr)
        return;
    const auto send = [&](ChildChange change, uint8_t slot, const ChildList& ids) {
        link_.send(net_construct_child_update(stamp(), {replica->oid, change, slot, ids}));
    };
    const Children held{translate(children.real), translate(children.dt)};
    if (held.dt != replica->children.dt)
        send(ChildChange::DtList, 0, held.dt);
    if (held.real != replica->children.real) {
        // A new list alone would leave the former children believing that they still have a parent.
        for (uint8_t slot = replica->children.real.count; slot-- > 0;)
            send(ChildChange::DeleteRealSlot, slot, {});
        send(ChildChange::RealList, 0, held.real);
    }
    replica->children = held;
}

void View::settle(const Object& object)
{
    Replica* replica = find(object.id);
    if (replica == nullptr)
        return;
    if (replica->owedFields != 0)
        sendFields(object, *replica, Delivery::Reliable);
    if (replica->owedData)
        sendData(object, *replica);
}

// Content that has been replaced since is not sent again: it would arrive after its successor.
void View::resend(const Object& object, uint32_t revision)
{
    Replica* replica = find(object.id);
    if (replica != nullptr && object.data() != nullptr && object.revision == revision)
        replica->owedData = true;
    settle(object);
}

} // namespace server
