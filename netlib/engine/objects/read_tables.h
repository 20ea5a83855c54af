// Who waits for the content of which data object.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kn {

// `data` is the object's own area. The callback may add or withdraw reads, and delete the object.
using kn_data_object_callback = void (*)(uint32_t oid, uint32_t size, const uint8_t* data, uintptr_t user);

struct ReadEntry {
    uint32_t oid;
    kn_data_object_callback callback;
    uintptr_t user;
};

// At most one entry for an object.
class ReadTable {
public:
    static constexpr size_t capacity = 49;

    // Replaces the object's entry or adds one. A full table refuses either.
    bool put(const ReadEntry& entry);

    // False if the object had no entry.
    bool remove(uint32_t oid);

    ReadEntry* find(uint32_t oid);

private:
    std::array<ReadEntry, capacity> entries_{};
    size_t count_ = 0;
};

ReadTable& deferredReads(); // served once
ReadTable& updateReads();   // the subscriptions

// Hands the object's content to its deferred read, and then to its subscription.
void kn_deliver_data_object(uint32_t oid);

void kn_forget_data_object_reads(uint32_t oid);

} // namespace kn
