// Sending and receiving system events, and the recycle buffer.
#include "netlib/session/events.h"

#include "netlib/session/complex.h"

#include <memory>
#include <new>

namespace vev {
namespace {

constexpr uint16_t eventLifeMs = 1500;
constexpr uint32_t eventTimeout = 6; // for the server

// The orientation type of a payload is this plus its size.
constexpr uint8_t emptyPayloadType = KN_ORIENT_1_BYTE - 1;

// The oids of event objects that may be used again. They stay active meanwhile.
class EventSendBuffer {
public:
    bool allocate(uint32_t capacity)
    {
        storage_.reset(new (std::nothrow) uint32_t[capacity]());
        // If the allocation fails the capacity is 0, and sendSystemEvent then returns before it
        // creates any event.
        slots_ = {storage_.get(), storage_ ? capacity : 0};
        count_ = 0;
        return storage_ != nullptr;
    }

    size_t capacity() const { return slots_.size(); }
    bool empty() const { return count_ == 0; }

    void clear()
    {
        std::ranges::fill(slots_, noOid);
        count_ = 0;
    }

    // A full buffer ignores it.
    void push(uint32_t oid) { count_ += replace(noOid, oid); }
    // replace yields 1 or 0, so the count falls only if the oid was really held. Removing one that
    // is not in the buffer is harmless.
    void remove(uint32_t oid) { count_ -= replace(oid, noOid); }

    // noOid if there is none.
    uint32_t pop()
    {
        // This test guarantees that the search below finds a slot; without it the end of the span
        // would be dereferenced.
        if (empty())
            return noOid;
        --count_;
        // Takes the first occupied slot, which need not hold the oldest event.
        return std::exchange(*std::ranges::find_if(slots_, isOid), noOid);
    }

private:
    // Overwrites the first slot that holds one value with another, and tells whether there was
    // one. Push and remove are the same step in opposite directions, which keeps the count in line
    // with the slots.
    bool replace(uint32_t held, uint32_t wanted)
    {
        const auto slot = std::ranges::find(slots_, held);
        if (slot != slots_.end())
            *slot = wanted;
        return slot != slots_.end();
    }

    std::unique_ptr<uint32_t[]> storage_;
    std::span<uint32_t> slots_;
    size_t count_ = 0;
};

struct SessionManager {
    uint32_t oid = noOid;
    uint32_t worldId = 0;
};

// An event is counted in `live` from its creation until its deletion. In between it can pass many
// times from sendSystemEvent to recycleOldEvents, into the buffer, and back through
// takeEventObject.
struct {
    EventSendBuffer recycled;
    uint32_t live = 0; // this client's event objects, recycled or not
    SessionManager manager;
    VEVEventCB callback = nullptr;
} events;

bool isOwnEvent(const kn_object& object)
{
    return object.is(eventClass) && !isRemote(object.hdr.oid);
}

void countEventGone()
{
    // The count is unsigned: going below 0 would wrap to a huge number, and sendSystemEvent would
    // then take the limit as reached.
    if (events.live > 0)
        --events.live;
}

void deleteEvent(uint32_t oid)
{
    kn_delete_object(oid);
    countEventGone();
}

int32_t failAndDelete(uint32_t oid, const char* text)
{
    deleteEvent(oid);
    return fail(VEVERR_FAILED, text);
}

// Withdraws a recycled event from the world for its next use. One that cannot be used again is deleted.
bool reclaim(kn_object& event, uint32_t type)
{
    const uint32_t oid = event.hdr.oid;
    // Clears the mark that recycleOldEvents set, or the event could not be recycled after its next
    // use.
    event.hdr.client_data = 0;
    // Starts a new life span. With the old stamp the event would count as expired at the next
    // recycling.
    event.hdr.net_timestamp = session.now;
    if (!event.hdr.deletedByServer && kn_deactivate(oid) == KN_OK) {
        kn_update_object_type(oid, type);
        return true;
    }
    if (!event.hdr.deletedByServer) // else the frame that reports it does the counting
        deleteEvent(oid);
    return false;
}

// An inactive event object of that type.
int32_t takeEventObject(uint32_t type, uint32_t& oid)
{
    oid = events.recycled.pop();
    if (oid != noOid) {
        const Lookup event = objectInUse(oid, eventClass);
        if (!event)
            return fail(VEVERR_FAILED, "Unable to get event object pointer.\nSection VEVSendSystemEvent");
        // If the old event cannot be reclaimed, control falls through and a new one is created in
        // its place.
        if (reclaim(*event, type))
            return VEV_OK;
    }
    if (kn_new_object(eventClass, type, oid) != KN_OK)
        return fail(VEVERR_FAILED, "Unable to create event object.\nSection VEVSendSystemEvent");
    // Only new objects are counted here, since a reused one has been in the count all along.
    ++events.live;
    return VEV_OK;
}

// Objects of the other classes have no place.
Vector3 locationOf(const kn_object& object)
{
    if (object.is(realClass))
        return object.real.loc;
    return object.is(eventClass) ? object.event.loc : Vector3{};
}

// An event for a receiver takes that object's location and an empty affected list. Without a
// receiver it affects the session manager, if one is known, and the location stays as it was.
int32_t addressEvent(uint32_t oid, uint32_t receiverOid, Vector3& location)
{
    int32_t result = KN_OK;
    if (receiverOid != noOid) {
        const Lookup receiver = objectInUse(receiverOid);
        if (!receiver)
            return failAndDelete(oid, "Unable to get receiver's object pointer.\nSection VEVSendSystemEvent");
        location = locationOf(*receiver);
        result = kn_set_event_affected_list(oid, {});
    } else if (events.manager.oid != noOid) {
        result = kn_set_event_affected_list(oid, std::array{events.manager.oid});
    }
    if (result != KN_OK)
        return fail(VEVERR_FAILED, "Unable to update EventObjects 'affected list'.\nSection VEVSendSystemEvent");
    return VEV_OK;
}

} // namespace

bool VEVEventBufCreate(uint32_t capacity)
{
    return events.recycled.allocate(capacity);
}

void VEVEventBufFree()
{
    // Leaves a buffer of capacity 0, so sendSystemEvent sends nothing until a new one is created.
    events.recycled = {};
}

void setEventCallback(VEVEventCB callback)
{
    events.callback = callback;
}

void VEVEngineEventCB(uint32_t /*oid*/, const kn_event_part* event, uintptr_t /*user*/)
{
    // Area events are for the session itself, and take effect whether or not the host has
    // registered a callback.
    if (event->app == VEV_EVENT_AREA)
        setArea(session.status, leadingShort(event->orient));
    // The lower bound keeps the size below from going negative. A type equal to emptyPayloadType
    // is a valid event of size 0.
    if (event->app == VEV_EVENT_HOST && events.callback != nullptr && event->orient_type >= emptyPayloadType) {
        alignas(uint32_t) const OrientationBlock payload = event->orient; // it outlasts whatever the callback does
        events.callback(payload.data(), event->orient_type - emptyPayloadType);
    }
}

int32_t sendSystemEvent(uint32_t kind, const void* data, uint32_t size, uint32_t type, uint32_t receiverOid)
{
    // Dropping the event is not an error for the host: it gets VEV_OK when there is no connection,
    // and also when the limit is reached and nothing waits for reuse.
    if (!session.connected() || (events.live >= events.recycled.capacity() && events.recycled.empty()))
        return VEV_OK;
    // Must come before the size is narrowed to a byte and the data copied into the fixed block.
    if (size > VEV_MAX_EVENT_SIZE)
        return fail(VEVERR_FAILED, "Datasize exceeds rotblock size.\nSection VEVSendSystemEvent");

    // The size travels in the orientation type alone: 4 bytes give emptyPayloadType + 4, from
    // which VEVEngineEventCB subtracts emptyPayloadType to get 4 again.
    EventState state{
        .timeout = eventTimeout, .orient_type = static_cast<uint8_t>(emptyPayloadType + size), .app = kind};
    std::copy_n(static_cast<const uint8_t*>(data), size, state.orient.begin());
    uint32_t oid = noOid;
    // The order matters: addressing needs the oid that the first call delivers, and fills in the
    // location before the state is sent.
    if (takeEventObject(type, oid) != VEV_OK || addressEvent(oid, receiverOid, state.loc) != VEV_OK)
        return VEVERR_FAILED;

    kn_suppress_object(oid, lowestLevel);
    // The state is written while the object is still inactive, so that it is complete when
    // activation brings it into the world.
    if (kn_update_event_object(oid, state) != KN_OK)
        return failAndDelete(oid, "Update event object failed.\nSection VEVSendSystemEvent");
    if (kn_activate(oid) != KN_OK)
        return failAndDelete(oid, "Activate event object failed.\nSection VEVSendSystemEvent");
    return VEV_OK;
}

void recycleOldEvents()
{
    uint32_t oid = noOid;
    kn_object* event = nullptr;
    while (kn_next_event_object(oid, event) == KN_OK) {
        kn_object_header& hdr = event->hdr;
        // The mark keeps an event that already waits in the buffer from being pushed again on a
        // later pass, which would hand out the same oid twice.
        if (isOwnEvent(*event) && hdr.client_data != deletedMark && !hdr.deletedByServer &&
            VEVTimeDiff16(hdr.net_timestamp, session.now) >= eventLifeMs) {
            hdr.client_data = deletedMark;
            events.recycled.push(oid);
        }
    }
}

void VEVDropOwnEvents()
{
    std::span<const kn_frame_entry> listed;
    kn_get_object_list(eventClass, listed);
    for (const kn_frame_entry& entry : listed) {
        // The list is that of the last frame, so an entry may have gone since and is looked up
        // again.
        if (const Lookup event = objectInUse(entry.oid); event && isOwnEvent(*event)) {
            kn_deactivate(entry.oid);
            kn_delete_object(entry.oid);
        }
    }
    events.recycled.clear();
    events.live = 0;
}

void noteSessionManager(const kn_object& object)
{
    // A world id of 0 means that no manager has been noted; once one is, later candidates are
    // ignored until it is deleted or forgotten.
    if (object.hdr.type == VEV_TYPE_SYSTEM && events.manager.worldId == 0 && object.has(ACTIVE) &&
        !object.hdr.deletedByServer)
        events.manager = {object.hdr.oid, object.hdr.world_id};
}

void noteDeletionForEvents(const kn_object& object)
{
    // What was taken for the session manager may have been another client's login object.
    if (object.hdr.oid == events.manager.oid)
        events.manager = {};
    // Takes the oid out of the buffer, so that pop cannot hand out a dead object. This is also
    // where events that reclaim found deleted by the server leave the count.
    if (isOwnEvent(object)) {
        events.recycled.remove(object.hdr.oid);
        countEventGone();
    }
}

void forgetEvents()
{
    // Goes through the local oids by number, so it does not depend on the engine's object lists,
    // and touches only objects of the event class.
    for (uint32_t oid = 1; oid <= maxLocalOid(); ++oid) {
        if (objectInUse(oid, eventClass))
            kn_delete_object_no_send(oid);
    }
    events.recycled.clear();
    events.live = 0;
    events.manager = {};
}

} // namespace vev
