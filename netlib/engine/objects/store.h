// The object table: a record for every oid, the lists of free and used oids, creation and lookup.
//
// Oids 1 to maxLocal are handed out to this client's objects; the next maxRemote are the server's to choose from.
#pragma once

#include "netlib/engine/base/result.h"
#include "netlib/engine/objects/object.h"

namespace kn {

// Needs the id pool. KN_NO_MEMORY, or the pool's code.
int32_t kn_init_objects(uint32_t maxLocal, uint32_t maxRemote);
int32_t kn_free_objects();

uint32_t maxLocalOid();
uint32_t maxOid();

inline bool isInTable(uint32_t oid)
{
    return oid != noOid && oid <= maxOid();
}

inline bool isRemote(uint32_t oid)
{
    return oid > maxLocalOid();
}

inline bool isObjectClass(uint8_t objectClass)
{
    return objectClass >= realClass && objectClass <= dataClass;
}

// An inactive object on the local oid that has been free longest. KN_BAD_PARAMETER for an unknown class;
// KN_NO_MORE_IDS.
int32_t kn_new_object(uint8_t objectClass, uint32_t type, uint32_t& oid);

// An active object that the server has announced. KN_BAD_OID unless the oid is remote; KN_ERROR if it is in use.
int32_t kn_new_object_with_id(uint8_t objectClass, uint32_t type, uint32_t oid);

// Frees the oid of an object in use: a local one joins the end of the free list.
void release_oid(kn_object& object);

// The outcome of the checks with which an operation on an object begins.
struct Lookup {
    int32_t result;
    kn_object* object = nullptr; // null unless the result is KN_OK

    explicit operator bool() const { return object != nullptr; }
    kn_object& operator*() const { return *object; }
    kn_object* operator->() const { return object; }
};

// Checks in this order: KN_BAD_OID, KN_OBJECT_NOT_IN_USE, KN_OBJECT_NOT_ACTIVE, KN_BAD_PARAMETER for another class.
Lookup objectInUse(uint32_t oid, uint8_t objectClass = anyClass);
Lookup activeObject(uint32_t oid, uint8_t objectClass = anyClass);

// The record stays valid while the object is in use. A failure leaves the out-argument alone.
int32_t kn_get_object(uint32_t oid, kn_object*& object);
int32_t kn_get_world_id(uint32_t oid, uint32_t& worldId);

// The newest such object; KN_NO_OBJECT and noOid if there is none.
int32_t kn_find_oid_by_world_id(uint32_t worldId, uint32_t& oid);

// The objects in use, from the newest to the oldest; null at the end, and after an object that is no longer in use.
kn_object* newestObject();
kn_object* olderObject(const kn_object& object);

// The local oid that will be handed out next, or noOid, and those after it.
uint32_t firstFreeOid();
uint32_t nextFreeOid(uint32_t oid);

// The first of `object` and the objects older than it that matches, or null.
template <typename Predicate>
kn_object* findObject(Predicate matches, kn_object* object = newestObject())
{
    while (object != nullptr && !matches(*object))
        object = olderObject(*object);
    return object;
}

// A deleted object can stay readable in one record while its oid goes on to another object in the second.
constexpr size_t recordsPerOid = 2;

// Copies the object to its oid's other record and makes that one the oid's; null if that one is still taken. The record
// left behind is taken until its status is cleared.
kn_object* moveToSpareRecord(kn_object& object);

} // namespace kn
