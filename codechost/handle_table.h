// Growable tables of numbered slots. They hold every object of the plug-in host that somebody can keep a reference to.
//
// Allocation, release, walks and look-ups may come from several threads. Locks are taken in the order destroy lock,
// table lock; the manager's lock is taken alone.
#pragma once

#include "codechost/semaphores.h"

namespace zpk {

struct HandleTable;
struct TableManager;

// Runs on an item before it is freed; a nonzero result keeps the item. It may allocate, walk and look up items of its
// own table, but not free them.
using TableDestroyCallback = Status (*)(HandleTable* table, void* callbackData, void* item, uint32_t slot);

// Slot arguments that name a place and not a slot. noSlot is also the place before the first item.
constexpr uint32_t noSlot = 0xFFFFFFFF;
constexpr uint32_t slotBeforeFirst = 0xFFFFFFFE;
constexpr uint32_t slotOfLast = 0xFFFFFFFD;

constexpr uint32_t unlimitedItems = 0x7FFFFFFF;

// Every slot is on the free list or on the used list. Slots 0 to 3 are the heads and ends of those.
struct TableSlot {
    enum class State : uint32_t { ListHead, InUse, Free, ListEnd };

    void* item;
    uint32_t next;
    uint32_t previous;
    State state;
};

struct HandleTable {
    static constexpr uint32_t liveMagic = 0x43924752;

    uint32_t magic = liveMagic;
    TableManager* owner;
    HandleTable* next;
    HandleTable* previous;
    uint32_t growth;   // slots added when none is free
    uint32_t maximum;  // of items
    uint32_t capacity; // slots, with the four reserved ones; it never shrinks
    uint32_t inUse;
    TableDestroyCallback onDestroy; // may be null
    void* callbackData;
    Semaphore* lock;        // guards the slots
    Semaphore* destroyLock; // lets one release run at a time
    Semaphore* count;       // follows inUse
    TableSlot* slots;
};

struct TableManager {
    static constexpr uint32_t liveMagic = 0x11479645;

    uint32_t magic = liveMagic;
    MemManager* memory;
    SemManager* semaphores;
    ErrorRecord* errors;
    Semaphore* lock; // guards the list
    RecordList<HandleTable> tables;
};

Status zprTableManagerCreate(MemManager* memory, SemManager* semaphores, ErrorRecord* errors, TableManager** out);

// Destroys the tables that are left, newest first. The manager stays if one of them refuses.
Status zprTableManagerDestroy(TableManager** manager);

Status zprTableCreate(TableManager* manager, uint32_t growth, uint32_t maximum, TableDestroyCallback onDestroy,
                      void* callbackData, HandleTable** out);

// Frees the items that are left, first to last. A callback that refuses ends it, with the rest still in the table.
Status zprTableDestroy(HandleTable** inout);

// A zero-filled item, placed in the used list after `where`. Its slot number stays its own until it is freed; a freed
// slot is used again only after all that were free before it.
Status zprTableAlloc(HandleTable* table, size_t size, void** item, uint32_t* slot, uint32_t where = slotOfLast);

// *slot is noSlot while the callback runs and afterwards. It may lie inside the item.
Status zprTableFree(HandleTable* table, uint32_t* slot);

// The item that follows `after` in the used list, or ZPRERR_NO_MORE.
Status zprTableNext(HandleTable* table, uint32_t after, uint32_t* slot, void** item);
Status zprTableNextUnlocked(HandleTable& table, uint32_t after, uint32_t* slot, void** item);

// The item in a slot. The places stand for the first or the last item, which in an empty table is null.
Status zprTableLookup(HandleTable* table, uint32_t slot, uint32_t* foundSlot, void** item);

// Appends a value-initialised record that knows its own slot.
template <typename Record>
Status appendRecord(HandleTable* table, Record** out)
{
    void* item = nullptr;
    uint32_t slot = noSlot;
    if (const Status status = zprTableAlloc(table, sizeof(Record), &item, &slot))
        return status;
    *out = new (item) Record();
    (*out)->slot = slot;
    return ZPR_OK;
}

} // namespace zpk
