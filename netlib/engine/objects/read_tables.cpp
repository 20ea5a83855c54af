// The tables of reads, and delivery from them.
#include "netlib/engine/objects/read_tables.h"

#include "netlib/engine/objects/store.h"

#include <algorithm>

namespace kn {
namespace {

struct {
    ReadTable deferred;
    ReadTable updates;
} reads;

// Both the entry and the object are looked up afresh, since an earlier callback may have done away with either.
void deliverFrom(ReadTable& table, uint32_t oid)
{
    const ReadEntry* entry = table.find(oid);
    const Lookup object = objectInUse(oid, dataClass);
    if (entry != nullptr && object)
        entry->callback(oid, object->data.size, object->data.data.data(), entry->user);
}

} // namespace

bool ReadTable::put(const ReadEntry& entry)
{
    if (count_ == capacity)
        return false;
    ReadEntry* held = find(entry.oid);
    (held != nullptr ? *held : entries_[count_++]) = entry;
    return true;
}

bool ReadTable::remove(uint32_t oid)
{
    ReadEntry* held = find(oid);
    if (held == nullptr)
        return false;
    std::copy(held + 1, entries_.data() + count_, held);
    --count_;
    return true;
}

ReadEntry* ReadTable::find(uint32_t oid)
{
    ReadEntry* const end = entries_.data() + count_;
    ReadEntry* held = std::find_if(entries_.data(), end, [oid](const ReadEntry& entry) { return entry.oid == oid; });
    return held != end ? held : nullptr;
}

ReadTable& deferredReads()
{
    return reads.deferred;
}

ReadTable& updateReads()
{
    return reads.updates;
}

void kn_deliver_data_object(uint32_t oid)
{
    deliverFrom(reads.deferred, oid);
    // A read that the callback has just asked for again goes with it.
    reads.deferred.remove(oid);
    deliverFrom(reads.updates, oid);
}

void kn_forget_data_object_reads(uint32_t oid)
{
    reads.deferred.remove(oid);
    reads.updates.remove(oid);
}

} // namespace kn
