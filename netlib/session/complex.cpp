// The session's records, and the way from a head to its record and its children.
#include "netlib/session/complex.h"

#include <climits>
#include <cstdio>
#include <new>

namespace vev {
namespace {

// Checked only where pointers are 32 bits wide, because the two pointers in the record give it
// another size elsewhere.
static_assert(sizeof(void*) != sizeof(uint32_t) || sizeof(NWObject) == (LVNET_LEVEL > 10 ? 180 : 132));

constexpr size_t counterBits = 2;
constexpr uint32_t counterMask = (1 << counterBits) - 1;
// A byte of two-bit counters has room for 8 / 2 = 4 slots.
constexpr size_t countedSlots = CHAR_BIT / counterBits;

// The list links sit behind the record proper, so a node and its NWObject have different
// addresses. Conversions between them must go through static_cast, never through the raw
// client-data word.
struct ListedRecord : NWObject, ListNode {};

struct {
    List own;
    List remote;
} records;

void freeRecord(ListedRecord* record)
{
    list_unlink(record);
    delete record;
}

void freeAll(List& list)
{
    // The chain is taken off the list before anything is freed, and each step reads the next link
    // before its node is deleted, since the link lies in the freed memory.
    for (ListNode* next = std::exchange(list, {}).nextp; next != nullptr;)
        delete static_cast<ListedRecord*>(std::exchange(next, next->nextp));
}

bool isInSight(const kn_object& object)
{
    // Objects of the global type are in sight everywhere. Any other type belongs to the area that
    // its quotient by typesPerArea gives.
    return level.seesOtherAreas || object.hdr.type == VEV_TYPE_GLOBAL || object.hdr.type / typesPerArea == session.area;
}

} // namespace

bool sendPayload(const kn_object& child, size_t size)
{
    return kn_update_data_object(child.hdr.oid, std::span(child.data.data).first(size)) == KN_OK;
}

uint8_t counterOf(uint8_t counters, size_t slot)
{
    if (slot >= countedSlots)
        return 0;
    // With counters 0xE4 and slot 2, the shift is 4: 0xE4 >> 4 is 0x0E, and its low two bits give
    // 2.
    return static_cast<uint8_t>(uint32_t{counters} >> (counterBits * slot) & counterMask);
}

void VEVSetCounter2(uint8_t& counters, size_t slot, uint32_t value)
{
    if (slot >= countedSlots)
        return;
    const size_t shift = counterBits * slot;
    // Only the slot's own two bits change, and the value wraps at 4. With counters 0xE4, slot 2
    // and value 5, clearing leaves 0xC4, 5 & 3 is 1, and the result is 0xD4.
    counters = static_cast<uint8_t>((counters & ~(counterMask << shift)) | (value & counterMask) << shift);
}

NWObject* recordOf(const kn_object& object)
{
    const uintptr_t word = object.hdr.client_data;
    // A word of 0 needs no test of its own, since it converts to the null pointer.
    return word != deletedMark && word != voiceMark ? reinterpret_cast<NWObject*>(word) : nullptr;
}

NWObject* recordOf(uint32_t oid)
{
    const Lookup object = objectInUse(oid);
    return object ? recordOf(*object) : nullptr;
}

NWObject* attachRecord(kn_object& object)
{
    auto* listed = new (std::nothrow) ListedRecord();
    if (listed == nullptr)
        return nullptr;
    // Sorted by the side that owns the oid, so that the remote records can be freed while the
    // client's own stay.
    list_append(isRemote(object.hdr.oid) ? &records.remote : &records.own, listed);
    // Converted to the base before it becomes a number, because recordOf turns the word back into
    // an NWObject pointer.
    NWObject* record = listed;
    object.hdr.client_data = reinterpret_cast<uintptr_t>(record);
    return record;
}

void detachRecord(kn_object& object, uintptr_t word)
{
    // Marks do not count as records, so a second call frees nothing and merely sets the word.
    if (NWObject* record = recordOf(object))
        freeRecord(static_cast<ListedRecord*>(record));
    object.hdr.client_data = word;
}

void freeRemoteRecords()
{
    for (kn_object* object = newestObject(); object != nullptr; object = olderObject(*object)) {
        if (isRemote(object->hdr.oid))
            object->hdr.client_data = deletedMark;
    }
    // These objects need the mark too: enumerateDeletedObjects reads their words later and would
    // otherwise follow them into freed records.
    for (const kn_frame_entry& entry : kn_get_deleted_object_list()) {
        if (isRemote(entry.oid))
            entry.object->hdr.client_data = deletedMark;
    }
    freeAll(records.remote);
}

void freeOwnRecords()
{
    freeAll(records.own);
}

bool VEVIsNetObject(const kn_object& object)
{
    const uintptr_t word = object.hdr.client_data;
    // The orientation type tells a head from its real child, which uses childOrientation.
    return object.is(realClass) && object.real.orient_type == headOrientation && word != deletedMark &&
           word != voiceMark && isInSight(object);
}

NetObject netObject(uint32_t oid)
{
    const Lookup head = objectInUse(oid, realClass);
    // A head in sight that has no record yet comes back with its head set, but still tests as
    // false.
    return head && isInSight(*head) ? NetObject{head.object, recordOf(*head)} : NetObject{};
}

NetObject checkedNetObject(uint32_t oid, const char* section)
{
    const NetObject object = netObject(oid);
    // The text is also left for a head that is out of sight or has no record yet. An oid that is
    // not in use fails without one.
    if (!object && objectInUse(oid)) {
        std::array<char, VEV_ERROR_TEXT_SIZE> text{};
        std::snprintf(text.data(), text.size(), "Fatal: ObjectCheck failed!\nSection %s.", section);
        VEVSetLastError(text.data());
    }
    return object;
}

kn_object* realChildOf(const kn_object& head)
{
    return head.real.num_real_children > 0 ? objectInUse(head.real.real_children[0], realClass).object : nullptr;
}

kn_object* dataChildOf(const kn_object& head, size_t slot)
{
    return objectInUse(head.real.dt_children[slot], dataClass).object;
}

} // namespace vev
