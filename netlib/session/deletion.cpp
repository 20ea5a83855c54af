// Taking complexes apart, and acting on the frame's list of deleted objects.
#include "netlib/session/deletion.h"

#include "netlib/session/events.h"
#include "netlib/session/voice.h"

namespace vev {
namespace {

bool succeeded(int32_t result)
{
    return result == KN_OK || (level.deletesLeniently && result == KN_OBJECT_NOT_ACTIVE);
}

// Withdraws an object from the world, and unless it is to be kept deletes it.
bool withdraw(kn_object& object, bool keep = false)
{
    if (object.hdr.client_data == voiceMark)
        ZelRemoteStreamClose(object);
    detachRecord(object);
    const uint32_t oid = object.hdr.oid;
    const bool deactivated = succeeded(kn_deactivate(oid));
    return (keep || kn_delete_object(oid) == KN_OK) && deactivated;
}

bool deleteChild(uint32_t oid, uint8_t objectClass)
{
    const Lookup child = objectInUse(oid, objectClass);
    if (!child)
        return false;
    return (level.deletesLeniently && child->hdr.type == VEV_TYPE_SYSTEM) || withdraw(*child);
}

bool deleteChildren(const kn_real_part& head)
{
    bool clean = true;
    for (const uint32_t oid : std::span(head.dt_children).first(head.num_dt_children))
        clean &= deleteChild(oid, dataClass);
    for (const uint32_t oid : std::span(head.real_children).first(head.num_real_children))
        clean &= deleteChild(oid, realClass);
    return clean;
}

bool endMainObject()
{
    session.main = {};
    const Lookup voiceObject = objectInUse(abandonVoice(), realClass);
    return !voiceObject || withdraw(*voiceObject);
}

// The list is fetched afresh for every entry, since a callback of the host's may have shortened it.
kn_object* deletedObject(size_t index)
{
    const auto list = kn_get_deleted_object_list();
    return index < list.size() ? list[index].object : nullptr;
}

// False if the host has heard enough.
bool reportDeletion(size_t index, VEVDeletedObjectCB callback)
{
    kn_object* object = deletedObject(index);
    if (!object->is(realClass))
        return true;
    if (object->hdr.client_data == voiceMark) {
        endVoiceStream(*object);
        return true;
    }

    const NWObject* record = recordOf(*object);
    const bool isHead = object->real.parent_id == noOid && object->real.orient_type == headOrientation;
    const bool goOn =
        callback == nullptr || record == nullptr || !isHead || callback(object->hdr.oid, record->userData) != 0;
    // Marked even if it was never seen, or the other enumeration would now report it as new.
    if (deletedObject(index) == object)
        detachRecord(*object);
    return goOn;
}

} // namespace

bool deleteComplex(uint32_t oid)
{
    bool clean = oid != session.main.oid || endMainObject();
    if (const Lookup head = objectInUse(oid, realClass))
        clean &= deleteChildren(kn_real_part{head->real});

    // A peer can name any object as a child, even the head itself.
    const Lookup head = objectInUse(oid);
    return head && withdraw(*head, head->hdr.type == VEV_TYPE_SYSTEM) && clean;
}

int32_t deleteNetObject(uint32_t oid)
{
    if (!objectInUse(oid))
        return VEVERR_FAILED;
    if (!deleteComplex(oid))
        return fail(VEVERR_OBJECT_DELETE,
                    "Kinetra returned an error while deleting LVObject Complex.\nSection VEVDeleteNetObject.");
    return VEV_OK;
}

int32_t enumerateDeletedObjects(VEVDeletedObjectCB callback)
{
    for (size_t index = 0; deletedObject(index) != nullptr; ++index) {
        if (!reportDeletion(index, callback))
            break;
    }
    return VEV_OK;
}

int32_t runFrame()
{
    enumerateDeletedObjects(nullptr); // the frame is about to release them
    const int32_t result = kn_update_frame();
    for (const kn_frame_entry& entry : kn_get_deleted_object_list())
        noteDeletionForEvents(*entry.object);
    return result;
}

} // namespace vev
