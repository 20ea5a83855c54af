// Deleting objects, at once or after a report.
#include "netlib/engine/objects/deletion.h"

#include "netlib/engine/objects/fixed_vector.h"
#include "netlib/engine/objects/read_tables.h"
#include "netlib/engine/objects/text_ring.h"

namespace kn {
namespace {

struct {
    FixedVector<kn_frame_entry> entries;
    size_t reported; // the rest have come since the last report
} deleted;

template <typename Predicate>
void withdrawEntries(Predicate unwanted)
{
    const auto reported = kn_get_deleted_object_list();
    deleted.reported -= std::count_if(reported.begin(), reported.end(), unwanted);
    deleted.entries.eraseIf(unwanted);
}

// Parts a listed object from its oid, and gives the record that the oid has from now on.
kn_object& leaveEntryBehind(kn_object& object)
{
    if (kn_object* successor = moveToSpareRecord(object))
        return *successor;
    // An earlier object of this oid is still listed, in the only other record. This one goes without a report.
    withdrawEntries([&object](const kn_frame_entry& entry) { return entry.object == &object; });
    return object;
}

void release(const kn_frame_entry& entry)
{
    kn_object& record = *entry.object;
    record.hdr.deletedByServer = false;
    if (objectInUse(entry.oid).object == &record)
        kn_delete_object_no_send(entry.oid);
    else
        record.hdr.status = 0;
}

} // namespace

int32_t kn_delete_object_no_send(uint32_t oid)
{
    const Lookup object = objectInUse(oid);
    if (!object)
        return object.result;
    if (object->is(textClass))
        freeTextRing(object->text);
    if (object->is(dataClass))
        kn_forget_data_object_reads(oid);
    release_oid(object->hdr.deletedByServer ? leaveEntryBehind(*object) : *object);
    return KN_OK;
}

std::span<const kn_frame_entry> kn_get_deleted_object_list()
{
    return deleted.entries.view().first(deleted.reported);
}

void kn_add_deleted_object(kn_object& object)
{
    if (object.hdr.deletedByServer)
        return;
    object.hdr.deletedByServer = true;
    deleted.entries.push(entryFor(object));
}

void releaseReportedDeletions()
{
    for (const kn_frame_entry& entry : kn_get_deleted_object_list())
        release(entry);
    deleted.entries.eraseFirst(deleted.reported);
    deleted.reported = 0;
}

void reportDeletions()
{
    deleted.reported = deleted.entries.size();
}

void deleteRemoteObjects()
{
    const auto remote = [](const kn_frame_entry& entry) { return isRemote(entry.oid); };
    for (const kn_frame_entry& entry : deleted.entries.view()) {
        if (remote(entry))
            release(entry);
    }
    withdrawEntries(remote);
    for (uint32_t oid = maxLocalOid() + 1; oid <= maxOid(); ++oid)
        kn_delete_object_no_send(oid);
}

bool allocateDeletedList(uint32_t oids)
{
    // No record is listed twice.
    return deleted.entries.allocate(recordsPerOid * oids);
}

void freeDeletedList()
{
    deleted = {};
}

} // namespace kn
