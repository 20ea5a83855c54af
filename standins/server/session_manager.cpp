// The session manager's data objects and system events.
#include "standins/server/session_manager.h"

#include <string>

namespace server {

using namespace kn;

namespace {

// The kinds of system event, as an event's app word holds them.
constexpr uint32_t unlockEvent = 1;
constexpr uint32_t lockEvent = 2;
constexpr uint32_t areaEvent = 4;

constexpr uint32_t typesPerArea = 8;
constexpr size_t areaCount = 255;
constexpr size_t areasPerBlock = 64;

// It divides the clock's lap, so the time is published right after each wrap.
constexpr Time beat = 1024ms;

// An event's timeout is in seconds.
constexpr uint32_t longestEventLife = 60;

// The area that the client's filter looks at.
uint32_t areaOf(const Client& client)
{
    // The first filter whose quotient is in range decides: type 43 gives area 5, type 2047 gives
    // 255, and type 2048 would give 256 and is passed over. A type below 8 ends the search with 0,
    // meaning no area.
    for (const FilterTemplate& filter : client.filter) {
        if (filter.type / typesPerArea <= areaCount)
            return filter.type / typesPerArea;
    }
    return 0;
}

// The real child whose app word tells clients who controls a net object.
Object* lockChildOf(World& world, const Object& head)
{
    const ChildList children = world.childrenOf(head).real;
    return children.count != 0 ? world.object(children.items[0]) : nullptr;
}

// The writer fills the block in place and its final position becomes the count. That count has 8
// bits, so a block must stay within 255 bytes; the largest composed here takes 192.
template <typename Write>
DataBlock compose(Write write)
{
    DataBlock block{};
    platform::ByteWriter out(block.items);
    write(out);
    block.count = static_cast<uint8_t>(out.position());
    return block;
}

} // namespace

// time_ is made by publish(), which uses world_, so world_ has to stay declared ahead of time_ in
// the class.
SessionManager::SessionManager(World& world) : world_(world), time_(publish("LVSM_TIME"))
{
    // The pointers are kept for as long as the session manager lives, so these objects must never
    // be removed from the world.
    for (size_t block = 0; block < areaBlocks; ++block)
        areas_[block] = &publish("LVSM_SAI" + std::to_string(block));
    world_.add({.owner = serverId, .type = systemType, .content = RealState{.orient_type = KN_ORIENT_1_BYTE}});
    // Fills in the time and the areas at once, so that the first client to join already finds
    // content.
    tick();
}

Object& SessionManager::publish(std::string_view name)
{
    return world_.add({.owner = serverId, .type = systemType, .name = textField<Name>(name), .content = DataBlock{}});
}

// True keeps the event from being relayed. That holds for every event of the system type, even one
// that is neither a lock nor an unlock, and for area events of whatever type.
bool SessionManager::receive(Client& sender, const Object& event)
{
    const EventState& state = event.event()->state;
    if (event.type == systemType && (state.app == lockEvent || state.app == unlockEvent))
        changeLock(sender, state);
    return event.type == systemType || state.app == areaEvent; // only the server tells clients their area
}

void SessionManager::changeLock(Client& sender, const EventState& request)
{
    // A lock request carries two ids in its orientation bytes: first the object to lock, then the
    // user. They are the world's ids, so they do not go through the sender's view.
    platform::ByteReader in(std::span(request.orient).first(orientationSize(request.orient_type)));
    Object* head = world_.object(in.u32le());
    const Object* user = world_.object(in.u32le());
    // The user must belong to the sender, so no client can lock or unlock in another's name, and
    // the sender must have the object in its view.
    if (head == nullptr || user == nullptr || user->owner != sender.id || sender.view.find(head->id) == nullptr)
        return;
    const Object* child = lockChildOf(world_, *head);
    if (child == nullptr || (head->real()->app & notLockableFlag) != 0)
        return;

    // The first request wins. Once user 7 controls the object, a lock request by user 9, or a
    // second one by 7, changes nothing, and only an unlock by 7 frees it. A word already standing
    // in the child also refuses the lock.
    if (request.app == lockEvent && head->controller == noObject && child->real()->app == noObject)
        head->controller = user->id;
    else if (request.app == unlockEvent && head->controller == user->id)
        head->controller = noObject;
    else
        return;
    showController(*head);
}

// Does nothing while the word is right, so it can be called on every tick without causing updates.
void SessionManager::showController(const Object& locked)
{
    Object* child = lockChildOf(world_, locked);
    if (child != nullptr && child->real()->app != locked.controller)
        world_.changeReal(*child, {.app = locked.controller}, appField);
}

void SessionManager::tick()
{
    releaseAbandonedLocks();
    expireEvents();
    publishTime();
    publishAreas();
}

// This also restores the word of a lock that still stands, should a client have written over it.
void SessionManager::releaseAbandonedLocks()
{
    for (auto& [id, object] : world_.objects()) {
        // Without a controller the child's word is left as it is, whoever wrote it.
        if (object.controller == noObject)
            continue;
        // The user's object has gone, for instance because its client left. Clearing the
        // controller first makes showController() clear the word too.
        if (world_.object(object.controller) == nullptr)
            object.controller = noObject;
        showController(object);
    }
}

void SessionManager::expireEvents()
{
    const Time present = now();
    for (auto entry = world_.objects().begin(); entry != world_.objects().end();) {
        // The iterator moves on before the object may be removed, because removal would invalidate
        // an iterator that still pointed to it.
        const Object& object = entry++->second;
        const EventContent* event = object.event();
        // A timeout of 5 lasts 5 seconds from the last change, 600 is cut to 60, and 0 ends the
        // event at the next tick.
        if (event != nullptr &&
            present - object.changed >= std::chrono::seconds(std::min(event->state.timeout, longestEventLife)))
            world_.remove(object.id);
    }
}

// The steady beat also keeps the clients' watchdogs quiet, and shows a client on UDP that it missed a last datagram.
void SessionManager::publishTime()
{
    const Time present = now();
    // Whole beats are compared: 5000 ms is beat 4, and the next publication comes at 5120 ms. At
    // first lastBeat_ is empty and equals no beat, so the first call publishes.
    if (lastBeat_ == present / beat)
        return;
    lastBeat_ = present / beat;
    const DataBlock block = compose([&](platform::ByteWriter& out) {
        constexpr int stampBits = 16;
        constexpr size_t spareBytes = 5;
        constexpr uint32_t statusWord = 0;
        constexpr uint32_t ready = 1;
        // Counts the laps of 65536 ms: at 200000 ms this is 3. The low 16 bits are left out.
        out.u32le(static_cast<uint32_t>(present.count() >> stampBits));
        out.zeros(spareBytes);
        out.u32le(statusWord);
        out.u32le(ready);
    });
    world_.changeData(time_, block, Delivery::Prompt);
}

void SessionManager::publishAreas()
{
    // Indexed by area. Place 0 collects the clients without an area and is not published, as the
    // numbering below starts at 1.
    std::array<uint16_t, areaCount + 1> users{};
    for (auto& [id, client] : world_.clients()) {
        if (const uint32_t area = areaOf(client); area != client.area) {
            client.area = area;
            tellArea(client);
        }
        ++users[client.area];
    }
    // Runs on across the blocks: the first holds areas 1 to 64, and the last holds 193 to 255, one
    // fewer than its room. Each entry takes 3 bytes.
    size_t area = 1;
    for (Object* published : areas_) {
        const DataBlock block = compose([&](platform::ByteWriter& out) {
            for (size_t i = 0; i < areasPerBlock && area <= areaCount; ++i, ++area) {
                out.u8(static_cast<uint8_t>(area));
                out.u16le(users[area]);
            }
        });
        // Only a block whose counts have changed is sent. On the first tick the published blocks
        // are still empty, so all of them differ.
        if (block != *published->data())
            world_.changeData(*published, block, Delivery::Reliable);
    }
}

void SessionManager::tellArea(Client& client)
{
    if (client.area == 0)
        return;
    // The timeout of one second lets expireEvents() clear the event away, so these notices do not
    // pile up in the world.
    EventState state{.timeout = 1, .orient_type = KN_ORIENT_2_BYTE, .app = areaEvent};
    platform::ByteWriter(state.orient).u16le(static_cast<uint16_t>(client.area));
    client.view.announce(
        world_.add({.owner = serverId, .type = systemType, .timestamp = stamp(), .content = EventContent{state}}));
}

} // namespace server
