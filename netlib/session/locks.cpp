// Asking for control of a net object, giving it up, and noticing what the server has decided.
#include "netlib/session/locks.h"

#include "netlib/session/events.h"

namespace vev {
namespace {

// A request older than this counts as unanswered, and the host may ask again. Its age is looked at
// in refreshControl, so without an enumeration it stays pending.
constexpr uint16_t requestLifeMs = 6000;

// The host's record behind the user data, or null.
const LVObjectData* hostRecordOf(const NetObject& object)
{
    return static_cast<const LVObjectData*>(object.record->userData);
}

bool isLockable(const LVObjectData& data)
{
    // The flag is read from the host's own record, so a change there counts at once, even before
    // an update has sent it.
    return (data.flags & VEV_FLAG_NOT_LOCKABLE) == 0;
}

bool sendRequest(uint32_t kind, uint32_t oid)
{
    uint32_t worldId = 0;
    if (kn_get_world_id(oid, worldId) != KN_OK)
        return false;
    // The object goes by its world id, since an oid means something on this client alone. The
    // asking client's world id follows, 8 bytes in all.
    const OrientationBlock payload = blockOf({worldId, session.main.worldId});
    sendSystemEvent(kind, payload.data(), 2 * sizeof worldId, VEV_TYPE_SYSTEM, noOid);
    return true;
}

void expire(uint32_t& pending, uint16_t since)
{
    if (VEVTimeDiff16(since, session.now) > requestLifeMs)
        pending = false;
}

void VEVSetControllerSelf(const kn_object& head)
{
    // The child's app word is where VEVGetController looks for the controller. The head's own app
    // word holds flags and number instead.
    if (const kn_object* child = realChildOf(head); child != nullptr && head.has(ACTIVE))
        kn_update_real_object_fields(child->hdr.oid, {.app = session.main.worldId}, appField);
}

// A client is known by the world id of its main object, which nobody else may control.
void learnMyWorldId(const kn_object& head)
{
    // The world id can still be 0 after creation, so each enumeration tries again until it is
    // known.
    if (head.hdr.oid != session.main.oid || session.main.worldId != 0)
        return;
    session.main.worldId = head.hdr.world_id;
    if (session.main.worldId != 0)
        VEVSetControllerSelf(head);
}

} // namespace

uint32_t VEVGetController(const kn_object& head)
{
    const kn_object* child = realChildOf(head);
    // An object that has a parent is itself a child and gives 0, as does a head whose real child
    // is not there yet.
    return session.connected() && head.real.parent_id == noOid && child != nullptr ? child->real.app : 0;
}

int32_t lockObject(uint32_t oid)
{
    if (!session.connected())
        return VEV_OK;
    const NetObject object = checkedNetObject(oid, "VEVLockObject");
    if (!object)
        return VEVERR_FAILED;
    // An object to which the host has attached no data has no flags to consult, so it can be
    // neither locked nor unlocked.
    if (hostRecordOf(object) == nullptr)
        return VEVERR_FAILED;
    NWObject& record = *object.record;
    // With nothing to ask for, the call still succeeds, so VEV_OK does not mean that control was
    // gained. A world id of 0 could not name this client to the server.
    if (!isLockable(*hostRecordOf(object)) || record.lockPending || VEVGetController(*object.head) != 0 ||
        session.main.worldId == 0)
        return VEV_OK;

    if (!sendRequest(VEV_EVENT_LOCK, oid))
        return VEVERR_FAILED;
    // Noted after the sending, so that a failed request can be repeated at once. Clearing
    // unlockPending lets a later unlock be asked for without waiting.
    record.lockPending = true;
    record.lockTime = session.now;
    record.unlockPending = false;
    return VEV_OK;
}

int32_t unlockObject(uint32_t oid)
{
    if (!session.connected())
        return VEV_OK;
    const NetObject object = netObject(oid);
    if (!object)
        return fail(VEVERR_FAILED, "Fatal: ObjectCheck failed!\nSection VEVUnlockObject.");
    if (hostRecordOf(object) == nullptr)
        return VEVERR_FAILED;
    NWObject& record = *object.record;
    if (record.unlockPending || !isMe(VEVGetController(*object.head)) || !isLockable(*hostRecordOf(object)))
        return VEV_OK;

    if (!sendRequest(VEV_EVENT_UNLOCK, oid))
        return VEVERR_FAILED;
    kn_express_object(oid, highestLevel);
    // wasControlledByMe stays set on purpose: until the server answers, the controller still reads
    // as this client, and refreshControl must not take that for newly won control.
    record.controlledByMe = false;
    record.unlockPending = true;
    record.unlockTime = session.now;
    record.lockPending = false;
    return VEV_OK;
}

void unlockAll()
{
    std::span<const kn_frame_entry> realObjects;
    kn_get_object_list(realClass, realObjects);
    for (const kn_frame_entry& entry : realObjects) {
        // The lookup comes first because unlockObject would leave an error text for an object
        // without a record. Objects of other clients are passed over by unlockObject itself.
        if (const NetObject object = netObject(entry.oid); object && object.head->hdr.type != VEV_TYPE_GLOBAL)
            unlockObject(entry.oid);
    }
}

uint32_t refreshControl(const NetObject& object)
{
    NWObject& record = *object.record;
    expire(record.lockPending, record.lockTime);
    expire(record.unlockPending, record.unlockTime);
    // This comes before the controller is judged, because isMe is false for everyone while the own
    // world id is 0.
    learnMyWorldId(*object.head);

    const uint32_t controller = VEVGetController(*object.head);
    const bool mine = isMe(controller);
    // Done at the change alone, not on every pass. unlockObject sets the opposite level when
    // control is given up.
    if (mine && !record.wasControlledByMe)
        kn_express_object(object.head->hdr.oid, lowestLevel);
    record.controlledByMe = record.wasControlledByMe = mine;
    if (!mine)
        record.chatDirty = false; // no update of this client's will follow
    return controller;
}

} // namespace vev
