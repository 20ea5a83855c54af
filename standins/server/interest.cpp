// The interest filter, and the periodic pass that makes each view follow it.
#include "standins/server/interest.h"

#include <cmath>
#include <set>

namespace server {

using namespace kn;

namespace {

// An object that has not changed for this long has come to rest, and no datagram about it is still under way.
constexpr Time restingTime = 250ms;

// A new object is kept back for this long, so that it is normally shown together with its children.
constexpr Time assemblyTime = 20ms;

using Families = std::map<WorldId, Children>;

const Vector3* locationOf(const Object& object)
{
    if (object.real() != nullptr)
        return &object.real()->loc;
    return object.event() != nullptr ? &object.event()->state.loc : nullptr;
}

bool isMainObject(const Object& head)
{
    return head.real()->orient_type == KN_ORIENT_25_BYTE && head.mainMark != 0;
}

// A client sees from the head that it has marked as its main object most recently, so that a main object made anew is
// followed at once, whatever older head still carries the flag. One that marks none, as between deleting its main
// object and making the next or when it speaks the bare protocol, sees from its oldest real object.
const Vector3* viewpointOf(World& world, const Client& client)
{
    const Object* main = nullptr;
    const Object* oldest = nullptr;
    for (const auto& [id, replica] : client.view.replicas()) {
        const Object* object = replica.own ? world.object(id) : nullptr;
        if (object == nullptr || object->real() == nullptr || object->parent != noObject || object->type == systemType)
            continue;
        if (isMainObject(*object) && (main == nullptr || object->mainMark > main->mainMark))
            main = object;
        if (oldest == nullptr)
            oldest = object;
    }
    const Object* viewpoint = main != nullptr ? main : oldest;
    return viewpoint != nullptr ? &viewpoint->real()->loc : nullptr;
}

bool inRange(const Vector3* from, const Vector3* to, float range)
{
    if (from == nullptr || to == nullptr || range == std::numeric_limits<float>::max())
        return true;
    const auto apart = [&](size_t axis) { return double{(*to)[axis]} - (*from)[axis]; };
    return std::hypot(apart(0), apart(1), apart(2)) <= range;
}

bool passesFilter(const Client& client, const Vector3* viewpoint, const Object& object)
{
    if (object.type == systemType && object.owner != serverId)
        return false;
    return std::any_of(client.filter.begin(), client.filter.end(), [&](const FilterTemplate& filter) {
        return filter.type == object.type &&
               (filter.objectClass == anyClass || filter.objectClass == classOf(object.content)) &&
               inRange(viewpoint, locationOf(object), filter.range);
    });
}

// Looks up the children of every real object, and tells each its parent.
Families linkFamilies(World& world)
{
    Families families;
    for (auto& [id, object] : world.objects()) {
        object.parent = noObject;
        if (object.real() != nullptr)
            families[id] = world.childrenOf(object);
    }
    for (const auto& [id, children] : families) {
        for (const ChildList& list : {children.real, children.dt}) {
            for (const WorldId child : list)
                world.object(child)->parent = id;
        }
    }
    return families;
}

// Other owners' objects that the client should hold, events aside. Families stay together, oldest first, so that a
// client without room for everything gets whole ones.
class Wanted {
public:
    Wanted(World& world, const Families& families, Client& client)
    {
        const Vector3* viewpoint = viewpointOf(world, client);
        const Time assembledBy = now() - assemblyTime;
        for (const auto& [id, object] : world.objects()) {
            if (object.owner == client.id || object.event() != nullptr)
                continue;
            const Replica* replica = client.view.find(id);
            if ((replica != nullptr && replica->found) || controls(world, client, object) ||
                (object.parent == noObject && object.created <= assembledBy && passesFilter(client, viewpoint, object)))
                addFamily(families, id);
        }
    }

    bool contains(WorldId id) const { return members_.contains(id); }
    const std::vector<WorldId>& inOrder() const { return order_; }

private:
    void add(WorldId id)
    {
        if (members_.insert(id).second)
            order_.push_back(id);
    }

    void addFamily(const Families& families, WorldId head)
    {
        size_t next = order_.size();
        for (add(head); next < order_.size(); ++next) {
            const auto family = families.find(order_[next]);
            if (family == families.end())
                continue;
            for (const ChildList& list : {family->second.dt, family->second.real})
                std::for_each(list.begin(), list.end(), [this](WorldId child) { add(child); });
        }
    }

    std::set<WorldId> members_;
    std::vector<WorldId> order_;
};

void withdrawUnwanted(View& view, const Wanted& wanted)
{
    for (auto entry = view.replicas().begin(); entry != view.replicas().end();) {
        const auto& [id, replica] = *entry++;
        if (!replica.own && !replica.event && !wanted.contains(id))
            view.withdraw(id);
    }
}

void refreshView(World& world, const Families& families, Client& client)
{
    const Wanted wanted(world, families, client);
    withdrawUnwanted(client.view, wanted);
    for (const WorldId id : wanted.inOrder()) {
        if (client.link.congested() || client.view.announce(*world.object(id)) == nullptr)
            break;
    }
    const Time restedSince = now() - restingTime;
    for (const auto& [id, replica] : client.view.replicas()) {
        if (client.link.congested())
            return;
        if (const auto family = families.find(id); family != families.end() && !replica.own)
            client.view.childrenChanged(id, family->second);
        if (const Object& object = *world.object(id); object.changed <= restedSince)
            client.view.settle(object);
    }
}

} // namespace

void refreshViews(World& world)
{
    const Families families = linkFamilies(world);
    for (auto& [id, client] : world.clients())
        refreshView(world, families, client);
}

void relayEvent(World& world, const Object& event)
{
    for (auto& [id, client] : world.clients()) {
        if (id == event.owner || client.link.congested())
            continue;
        if (client.view.find(event.id) != nullptr)
            client.view.eventChanged(event);
        else if (passesFilter(client, viewpointOf(world, client), event))
            client.view.announce(event);
    }
}

bool controls(World& world, const Client& client, const Object& object)
{
    const auto holdsLock = [&](const Object* locked) {
        const Object* user = locked != nullptr ? world.object(locked->controller) : nullptr;
        return user != nullptr && user->owner == client.id;
    };
    return holdsLock(&object) || holdsLock(world.object(object.parent));
}

} // namespace server
