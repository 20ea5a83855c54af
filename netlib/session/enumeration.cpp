// The walk over the root objects, and the book-keeping that is done on the way.
#include "netlib/session/enumeration.h"

#include "netlib/session/chat_and_shares.h"
#include "netlib/session/events.h"
#include "netlib/session/locks.h"
#include "netlib/session/net_objects.h"
#include "netlib/session/voice.h"

namespace vev {
namespace {

constexpr uint16_t oldestFreshAgeMs = 1500; // of a new state; beyond it the sender's stamp is not believed
constexpr uint16_t oldestAgeMs = 32000;     // beyond it the age is taken for a negative one
constexpr uint32_t areaNumberMargin = 4;

uint16_t millisecondsSince(uint16_t stamp)
{
    constexpr double millisecondsPerSecond = 1000.0;
    return static_cast<uint16_t>(static_cast<int32_t>(kn_timestamp_delta(stamp, session.now) * millisecondsPerSecond));
}

// The server sends the objects of the client's own area, so a new one tells which that is.
void noteAreaOf(uint32_t type)
{
    if (type < VEV_TYPE_GLOBAL && (areaOf(session.status) - type) / typesPerArea > areaNumberMargin)
        setArea(session.status, type / typesPerArea);
}

bool adopt(kn_object& head)
{
    noteAreaOf(head.hdr.type);
    NWObject* record = attachRecord(head);
    if (record == nullptr)
        return false;
    record->childCounters = head.real.orient[countersByte]; // the children came with their current content
    if (level.agesByReports)
        head.hdr.net_timestamp = session.now;
    return true;
}

uint16_t ageOf(NWObject& record, bool changed)
{
    uint16_t age = millisecondsSince(changed ? record.lastNetTimestamp : record.lastCallbackTime);
    if (!level.agesByReports)
        return age;
    // Before the rule for new states, so that a stamp from ahead, or from long ago, does not pass for the last age.
    if (age > oldestAgeMs)
        age = 0;
    if (changed) {
        if (age > oldestFreshAgeMs)
            age = record.lastAge;
        record.lastAge = age;
    }
    return age;
}

// False if the host has heard enough.
bool report(kn_object& head, bool isNew, VEVRemoteObjectCB callback)
{
    const NetObject object{&head, recordOf(head)};
    NWObject& record = *object.record;
    const bool changed =
        std::exchange(record.lastNetTimestamp, head.hdr.net_timestamp) != head.hdr.net_timestamp || isNew;

    LVObjectData data{};
    data.controller = refreshControl(object);
    data.controlledByMe = record.controlledByMe;
    data.isLocal = record.isLocal;
    refreshDataChildren(object, isNew ? Sighting::First : changed ? Sighting::Changed : Sighting::Unchanged);
    describeNetObject(head, data);
    const uint16_t age = ageOf(record, changed);
    record.lastCallbackTime = level.agesByReports ? session.now : head.hdr.timestamp;
    const uint32_t kind = changed ? VEV_OBJECT_CHANGED : VEV_OBJECT_UNCHANGED;

    // The callback may free the record, and indeed the engine's tables.
    return callback(head.hdr.oid, &data, age, kind, &record.userData) != 0;
}

} // namespace

int32_t enumerateRemoteObjects(VEVRemoteObjectCB callback)
{
    uint32_t oid = noOid;
    uint32_t firstOid = noOid;
    kn_object* object = nullptr;
    while (kn_next_root_real_object(oid, object) == KN_OK && oid != firstOid) {
        if (level.walkStopsAtItsStart && firstOid == noOid)
            firstOid = oid;
        noteSessionManager(*object);
        openVoiceStreamIfWanted(*object);
        if (!VEVIsNetObject(*object))
            continue;

        const bool isNew = recordOf(*object) == nullptr;
        if (isNew && !adopt(*object))
            return fail(VEVERR_FAILED, "FATAL: Error allocating memory for new object.\nSection VEVEnumRemoteObjects.");
        if (!report(*object, isNew, callback))
            break;
    }
    return VEV_OK;
}

int32_t resetRemoteObjects()
{
    uint32_t oid = noOid;
    kn_object* object = nullptr;
    while (kn_next_root_real_object(oid, object) == KN_OK) {
        if (object->hdr.client_data == voiceMark)
            resetVoiceStream(*object);
        else if (VEVIsNetObject(*object))
            detachRecord(*object, 0);
    }
    return VEV_END_OF_OBJECTS;
}

} // namespace vev
