// A system's memory manager, the owning pointer over it, and the checks that a record is what it should be.
#pragma once

#include "codechost/status.h"
#include "platform/probe.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>

namespace zpk {

inline bool zprPtrIsBadRead(const void* pointer, size_t count)
{
    return !platform::isReadable(pointer, count);
}

inline bool zprPtrIsBadWrite(const void* pointer, size_t count)
{
    return !platform::isWritable(pointer, count);
}

// Whether the range is there to read and write. Asks the operating system, so not for the frame loop.
inline bool zprPtrCheck(const void* pointer, size_t count)
{
    return !zprPtrIsBadWrite(pointer, count);
}

// For a record with a `magic` field that holds Record::liveMagic while it lives. This is check enough for a pointer
// that no host has had in its hands.
template <typename Record>
bool hasMagic(const Record* record)
{
    return record != nullptr && record->magic == Record::liveMagic;
}

// The same for a pointer that may point anywhere.
template <typename Record>
bool isLive(const Record* record)
{
    return reinterpret_cast<uintptr_t>(record) % alignof(Record) == 0 && zprPtrCheck(record, sizeof(Record)) &&
           hasMagic(record);
}

// Hands out zero-filled blocks and records its failures. It keeps no list: each block is released by its owner.
struct MemManager {
    static constexpr uint32_t liveMagic = 0x43223987;
    static constexpr uint32_t deadMagic = 0xDEADBEEF;

    uint32_t magic;
    ErrorRecord* errors; // may be null
};

// Out parameters are written only on success, except that zprMemFree clears the pointer even if the release fails.
Status zprMemCreate(ErrorRecord* errors, MemManager** out);
Status zprMemSetErrorRecord(ErrorRecord* errors, MemManager* manager);
Status zprMemDestroy(MemManager* manager);
Status zprMemAlloc(MemManager* manager, void** out, size_t size);
Status zprMemRealloc(MemManager* manager, void** block, size_t size); // added bytes are not filled
Status zprMemFree(MemManager* manager, void** block);

inline void zprMemFill(void* destination, uint8_t value, size_t count)
{
    std::memset(destination, value, count);
}

// The ranges may overlap.
inline void zprMemCopy(void* destination, const void* source, size_t count)
{
    std::memmove(destination, source, count);
}

// zprMemRealloc and zprMemFree for a typed pointer.
template <typename T>
Status zprMemRealloc(MemManager* manager, T** block, size_t size)
{
    void* untyped = *block;
    const Status status = zprMemRealloc(manager, &untyped, size);
    *block = static_cast<T*>(untyped);
    return status;
}

template <typename T>
Status zprMemFree(MemManager* manager, T** block)
{
    void* untyped = *block;
    const Status status = zprMemFree(manager, &untyped);
    *block = static_cast<T*>(untyped);
    return status;
}

// Destroys a record and gives its block back. A magic number is wiped, so that a stale pointer to it is refused.
template <typename T>
Status destroyRecord(MemManager* memory, T** record)
{
    if constexpr (requires { (*record)->magic; })
        static_cast<volatile uint32_t&>((*record)->magic) = 0; // a plain store this late would be optimised away
    std::destroy_at(*record);
    return zprMemFree(memory, record);
}

struct MemDeleter {
    MemManager* memory = nullptr;

    template <typename T>
    void operator()(T* record) const
    {
        destroyRecord(memory, &record);
    }
};

// Owns a record, or as Owned<T[]> an array of plain data, that came from a memory manager.
template <typename T>
using Owned = std::unique_ptr<T, MemDeleter>;

// A value-initialised record. Only the allocator's own failure is recorded.
template <typename T>
Status allocate(MemManager* memory, Owned<T>& out)
{
    void* block = nullptr;
    if (const Status status = zprMemAlloc(memory, &block, sizeof(T)))
        return status;
    out = Owned<T>(new (block) T(), {memory});
    return ZPR_OK;
}

// A zero-filled array.
template <typename T>
Status allocate(MemManager* memory, Owned<T[]>& out, size_t count)
{
    static_assert(std::is_trivially_destructible_v<T>);
    void* block = nullptr;
    if (const Status status = zprMemAlloc(memory, &block, count <= SIZE_MAX / sizeof(T) ? count * sizeof(T) : SIZE_MAX))
        return status;
    out = Owned<T[]>(static_cast<T*>(block), {memory});
    return ZPR_OK;
}

} // namespace zpk
