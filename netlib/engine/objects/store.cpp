// The object table and its two lists of oids.
#include "netlib/engine/objects/store.h"

#include "netlib/engine/base/clock.h"

#include <cstring>
#include <memory>
#include <new>

namespace kn {
namespace {

// Keeps each object in a record reached by its oid, and threads the oids on two lists through
// nodes from the id pool. Creation resets the oid's record and puts its node at the head of the
// used list, which therefore runs from newest to oldest. Release clears the status and sends a
// local node to the end of the free list; a free remote oid is on neither. Lookups go through
// objps, because an object may sit in either of its oid's two records.
struct {
    uint32_t maxLocal;
    uint32_t maxOid;
    std::array<kn_object*, oidLimit + 1> objps; // by oid; null for noOid
    std::unique_ptr<kn_object[]> records;       // one for each oid in turn, then a spare for each
    List free_oid_list;
    List used_oid_list;
} table;

uint32_t oidOf(const ListNode* node)
{
    return node != nullptr ? static_cast<const IdNode*>(node)->id : noOid;
}

kn_object* objectOf(const ListNode* node)
{
    return table.objps[oidOf(node)];
}

// Fields that are not set here keep what the oid's last object of that class left in them.
void kn_init_object_class(kn_object& object)
{
    switch (object.hdr.objectClass) {
    case realClass:
        object.hdr.status |= DR_VELOCITY;
        object.real.parent_id = noOid;
        object.real.num_real_children = 0;
        object.real.num_dt_children = 0;
        break;
    case eventClass:
        object.hdr.status |= DR_VELOCITY;
        object.event.num_objects_affected = 0;
        break;
    case textClass:
        // This nulls the buffer pointers without freeing them, so an earlier text object's buffers
        // must have gone back to the pool through freeTextRing by now.
        object.text = {.read_last = true};
        break;
    default:
        object.data.size = 0;
    }
}

void takeIntoUse(kn_object& object, uint8_t objectClass, uint32_t type, uint8_t status)
{
    // Built before the record is wiped, since oid and oidbufp must survive. Fields not named
    // become zero, so owner, world_id and client_data start at 0.
    const kn_object_header header{.objectClass = objectClass,
                                  .type = type,
                                  .oid = object.hdr.oid,
                                  .status = status,
                                  .oidbufp = object.hdr.oidbufp,
                                  .timestamp = kn_get_time()};
    // What another class left in the record would read as nonsense, such as an orientation type that does not exist.
    if (!object.is(objectClass))
        std::memset(&object, 0, sizeof object);
    object.hdr = header;
    kn_init_object_class(object);

    list_unlink(header.oidbufp);
    list_prepend(&table.used_oid_list, header.oidbufp);
}

Lookup lookUp(uint32_t oid, uint8_t objectClass, bool mustBeActive)
{
    if (!isInTable(oid))
        return {KN_BAD_OID};
    kn_object& object = *table.objps[oid];
    if (!object.has(IN_USE))
        return {KN_OBJECT_NOT_IN_USE};
    if (mustBeActive && !object.has(ACTIVE))
        return {KN_OBJECT_NOT_ACTIVE};
    // The class comes last because a free record still carries that of its former object.
    if (objectClass != anyClass && !object.is(objectClass))
        return {KN_BAD_PARAMETER};
    return {KN_OK, &object};
}

} // namespace

int32_t kn_init_objects(uint32_t maxLocal, uint32_t maxRemote)
{
    const uint32_t count = maxLocal + maxRemote;
    table.records.reset(new (std::nothrow) kn_object[recordsPerOid * count]());
    if (!table.records)
        return KN_NO_MEMORY;

    // release_oid tells local from remote by this, so it must be set before the loop.
    table.maxLocal = maxLocal;
    for (uint32_t oid = 1; oid <= count; ++oid) {
        kn_object& record = table.records[oid - 1];
        if (const int32_t result = get_id_buf(record.hdr.oidbufp); result != KN_OK)
            return result;
        record.hdr.oid = record.hdr.oidbufp->id = oid;
        table.objps[oid] = &record;
        // Raised one by one, so that after a failure of the pool kn_free_objects returns just the
        // nodes that were obtained.
        table.maxOid = oid;
        release_oid(record);
    }
    return KN_OK;
}

int32_t kn_free_objects()
{
    for (uint32_t oid = 1; oid <= table.maxOid; ++oid) {
        IdNode* node = table.objps[oid]->hdr.oidbufp;
        list_unlink(node);
        free_id_buf(node);
    }
    // With maxOid at 0 every oid fails isInTable, so lookups no longer reach the stale pointers in
    // objps.
    table.maxLocal = table.maxOid = 0;
    table.records.reset();
    return KN_OK;
}

uint32_t maxLocalOid()
{
    return table.maxLocal;
}

uint32_t maxOid()
{
    return table.maxOid;
}

int32_t kn_new_object(uint8_t objectClass, uint32_t type, uint32_t& oid)
{
    if (!isObjectClass(objectClass))
        return KN_BAD_PARAMETER;
    if (firstFreeOid() == noOid)
        return KN_NO_MORE_IDS;
    oid = firstFreeOid();
    takeIntoUse(*table.objps[oid], objectClass, type, IN_USE);
    return KN_OK;
}

int32_t kn_new_object_with_id(uint8_t objectClass, uint32_t type, uint32_t oid)
{
    if (!isInTable(oid) || !isRemote(oid))
        return KN_BAD_OID;
    if (!isObjectClass(objectClass))
        return KN_BAD_PARAMETER;
    if (objectInUse(oid))
        return KN_ERROR;
    takeIntoUse(*table.objps[oid], objectClass, type, IN_USE | ACTIVE);
    return KN_OK;
}

void release_oid(kn_object& object)
{
    object.hdr.status = 0;
    list_unlink(object.hdr.oidbufp);
    // With a maxLocal of 100, oid 100 goes back to the free list, while 101 stays off both lists
    // until the server names it again.
    if (!isRemote(object.hdr.oid))
        list_append(&table.free_oid_list, object.hdr.oidbufp);
}

Lookup objectInUse(uint32_t oid, uint8_t objectClass)
{
    return lookUp(oid, objectClass, false);
}

Lookup activeObject(uint32_t oid, uint8_t objectClass)
{
    return lookUp(oid, objectClass, true);
}

int32_t kn_get_object(uint32_t oid, kn_object*& object)
{
    const Lookup found = objectInUse(oid);
    if (found)
        object = found.object;
    return found.result;
}

int32_t kn_get_world_id(uint32_t oid, uint32_t& worldId)
{
    const Lookup object = activeObject(oid);
    if (object)
        worldId = object->hdr.world_id;
    return object.result;
}

int32_t kn_find_oid_by_world_id(uint32_t worldId, uint32_t& oid)
{
    const kn_object* found = findObject([worldId](const kn_object& object) { return object.hdr.world_id == worldId; });
    oid = found != nullptr ? found->hdr.oid : noOid;
    return found != nullptr ? KN_OK : KN_NO_OBJECT;
}

kn_object* newestObject()
{
    return objectOf(table.used_oid_list.nextp);
}

kn_object* olderObject(const kn_object& object)
{
    // A released local node has moved to the free list, where nextp would lead to free oids.
    return object.has(IN_USE) ? objectOf(object.hdr.oidbufp->nextp) : nullptr;
}

uint32_t firstFreeOid()
{
    return oidOf(table.free_oid_list.nextp);
}

uint32_t nextFreeOid(uint32_t oid)
{
    // Nothing is checked here: oid must be on the free list, for a used one would lead along the
    // used list.
    return oidOf(table.objps[oid]->hdr.oidbufp->nextp);
}

kn_object* moveToSpareRecord(kn_object& object)
{
    const uint32_t oid = object.hdr.oid;
    kn_object* const first = &table.records[oid - 1];
    // With 30 oids, oid 7 owns records 6 and 36, and the object moves from whichever it is in to
    // the other.
    kn_object* const spare = &object == first ? first + table.maxOid : first;
    if (spare->has(IN_USE))
        return nullptr;
    *spare = object;
    // Both records now point to one list node, so the oid must be released through only one of
    // them. A second release_oid would unlink the node of whatever object holds the oid by then.
    table.objps[oid] = spare;
    return spare;
}

} // namespace kn
