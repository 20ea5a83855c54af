// The invariants of the engine's objects.
#include "tests/support/engine_checks.h"

#include "netlib/engine/engine.h"

#include <set>
#include <stdexcept>
#include <vector>

using namespace kn;

namespace test {
namespace {

// Walks the engine's used, free, new and deleted lists and checks that they agree with each other
// and with the records they lead to. Every check goes through require(), which throws at the first
// breach, and findingOf() turns that exception into the text handed to the caller. The table is
// checked before the frame's lists, because the later walks rely on a used list that ends.
void require(bool holds, const char* what, uint32_t oid)
{
    if (!holds)
        throw std::logic_error(std::string(what) + ", oid " + std::to_string(oid));
}

// The caller passes one set for a whole walk, so a buffer is found out whether it sits twice in
// one ring or in the rings of two objects. Empty slots are null and may repeat.
void checkTextRing(const kn_text_part& ring, uint32_t oid, std::set<const void*>& buffers)
{
    require(ring.current_read_string < textRingSize && ring.current_write_string < textRingSize, "ring index", oid);
    for (const auto* buffer : ring.strings)
        require(buffer == nullptr || buffers.insert(buffer).second, "string buffer held twice", oid);
}

void checkRecord(const kn_object& object, std::set<const void*>& stringBuffers)
{
    const uint32_t oid = object.hdr.oid;
    require(object.has(IN_USE), "listed but not in use", oid);
    // A remote object must be ACTIVE, and a local one must have owner 0.
    require(isRemote(oid) ? object.has(ACTIVE) : object.hdr.owner == 0, "on the wrong side of the table", oid);
    if (object.is(realClass)) {
        const kn_real_part& real = object.real;
        require(isOrientationType(real.orient_type), "orientation type", oid);
        require(real.num_real_children <= maxRealChildren && real.num_dt_children <= maxDtChildren, "children", oid);
        require(real.parent_id <= maxOid(), "parent", oid);
    } else if (object.is(eventClass)) {
        require(isOrientationType(object.event.orient_type), "orientation type", oid);
        require(object.event.num_objects_affected <= maxAffected, "affected list", oid);
    } else if (object.is(textClass)) {
        checkTextRing(object.text, oid, stringBuffers);
    } else {
        // Whatever is none of the three classes above must be a data object, so an unknown class
        // fails here too.
        require(object.is(dataClass) && object.data.size <= maxDataSize, "class or size", oid);
    }
}

// Every oid is in use and on the used list, or local and on the free list, or remote and on neither.
void checkTable()
{
    std::vector<bool> met(maxOid() + 1);
    const auto meet = [&met](uint32_t oid) {
        // The range is tested first, because met[oid] beyond the vector would be undefined. A list
        // that loops back also ends here: its second visit to an oid throws, where the walk would
        // otherwise go on forever.
        require(isInTable(oid) && !met[oid], "linked twice", oid);
        met[oid] = true;
    };
    std::set<const void*> stringBuffers;
    for (const kn_object* object = newestObject(); object != nullptr; object = olderObject(*object)) {
        meet(object->hdr.oid);
        require(objectInUse(object->hdr.oid).object == object, "not the record of its oid", object->hdr.oid);
        checkRecord(*object, stringBuffers);
    }
    for (uint32_t oid = firstFreeOid(); oid != noOid; oid = nextFreeOid(oid)) {
        meet(oid);
        require(!isRemote(oid) && !objectInUse(oid), "wrongly on the free list", oid);
    }
    for (uint32_t oid = 1; oid <= maxOid(); ++oid) {
        // Both walks are done, so a local oid not yet met is on neither list and has been lost. A
        // remote one may be unmet, but only while it is not in use.
        require(met[oid] || (isRemote(oid) && !objectInUse(oid)), "on no list", oid);
        const bool isRead = deferredReads().find(oid) != nullptr || updateReads().find(oid) != nullptr;
        require(!isRead || objectInUse(oid, dataClass), "a read has outlived its object", oid);
    }
}

std::set<const kn_object*> checkDeletedList()
{
    std::set<const kn_object*> records;
    // A set apart from the one in checkTable(), since a deleted record can still be on the used
    // list and its buffers would then count as held twice.
    std::set<const void*> stringBuffers;
    for (const kn_frame_entry& entry : kn_get_deleted_object_list()) {
        const kn_object& object = *entry.object;
        require(records.insert(&object).second, "reported twice", entry.oid);
        require(object.hdr.deletedByServer && object.hdr.oid == entry.oid && object.is(entry.objectClass),
                "the deleted list shows another object", entry.oid);
        checkRecord(object, stringBuffers);
    }
    return records;
}

// Each object that the server has created in this frame is listed once, with the record that holds it. One that the
// caller has deleted since keeps its entry.
void checkNewList()
{
    std::set<const kn_object*> records;
    for (const kn_frame_entry& entry : kn_get_new_object_list()) {
        const kn_object& object = *entry.object;
        require(records.insert(&object).second, "listed as new twice", entry.oid);
        require(isRemote(entry.oid) && object.hdr.oid == entry.oid && object.is(entry.objectClass),
                "the new list shows another object", entry.oid);
    }
}

void checkLists()
{
    checkDeletedList();
    checkNewList();
}

void checkFrameLists()
{
    checkNewList();
    const auto reported = checkDeletedList();
    std::span<const kn_frame_entry> all;
    kn_get_object_list(anyClass, all);
    // The frame's list is expected class by class, and within a class in the order of the used
    // list. If that holds real 5, text 4 and real 3, newest first, the frame must list 5, 3, 4.
    // One cursor is therefore enough: each match takes the front entry off.
    for (uint8_t objectClass = realClass; objectClass <= dataClass; ++objectClass) {
        for (const kn_object* object = newestObject(); object != nullptr; object = olderObject(*object)) {
            if (!object->is(objectClass))
                continue;
            require(!all.empty() && all.front().object == object, "missing from the frame's lists", object->hdr.oid);
            // Works both ways: a flagged object that was not reported fails, and so does a
            // reported one without the flag.
            require(object->hdr.deletedByServer == reported.contains(object), "deleted unreported", object->hdr.oid);
            all = all.subspan(1);
        }
    }
    require(all.empty(), "too many on the frame's lists", noOid);
}

// Only a std::logic_error counts as a finding. Other exceptions, such as std::bad_alloc from the
// sets, pass through to the caller.
template <typename Check>
std::string findingOf(Check check)
{
    try {
        checkTable();
        check();
        return {};
    } catch (const std::logic_error& finding) {
        return finding.what();
    }
}

} // namespace

std::string findInconsistency()
{
    return findingOf(checkLists);
}

std::string findInconsistencyAfterFrame()
{
    return findingOf(checkFrameLists);
}

} // namespace test
