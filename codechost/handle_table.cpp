// Handle tables and their manager.
#include "codechost/handle_table.h"

#include "platform/scope_guard.h"

#include <utility>

namespace zpk {
namespace {

using State = TableSlot::State;

constexpr uint32_t freeHead = 0;
constexpr uint32_t freeEnd = 1;
constexpr uint32_t usedHead = 2;
constexpr uint32_t usedEnd = 3;
constexpr uint32_t reservedSlots = 4;

void zprTableLinkSlot(HandleTable& table, uint32_t slot, uint32_t after)
{
    const uint32_t next = table.slots[after].next;
    table.slots[slot].previous = after;
    table.slots[slot].next = next;
    table.slots[after].next = slot;
    table.slots[next].previous = slot;
}

// Returns the slot that it took out.
uint32_t zprTableUnlinkNext(HandleTable& table, uint32_t after)
{
    const uint32_t slot = table.slots[after].next;
    const uint32_t next = table.slots[slot].next;
    table.slots[after].next = next;
    table.slots[next].previous = after;
    return slot;
}

void appendToFreeList(HandleTable& table, uint32_t slot)
{
    table.slots[slot].item = nullptr;
    table.slots[slot].state = State::Free;
    zprTableLinkSlot(table, slot, table.slots[freeEnd].previous);
}

Status zprTableGrow(HandleTable& table)
{
    const uint32_t capacity = table.capacity + table.growth;
    if (const Status status = zprMemRealloc(table.owner->memory, &table.slots, capacity * sizeof(TableSlot)))
        return status;
    while (table.capacity < capacity)
        appendToFreeList(table, table.capacity++);
    return ZPR_OK;
}

Status zprTableTakeFreeSlot(HandleTable& table, uint32_t& slot)
{
    if (table.slots[freeHead].next == freeEnd) {
        if (table.growth == 0)
            return zprErrorSet(ZPRERR_TABLE_FULL, table.maximum, table.owner->errors);
        if (const Status status = zprTableGrow(table))
            return status;
    }
    slot = zprTableUnlinkNext(table, freeHead);
    return ZPR_OK;
}

Status checkInUse(const HandleTable& table, uint32_t slot)
{
    if (slot >= table.capacity || table.slots[slot].state != State::InUse)
        return zprErrorSet(ZPRERR_BAD_SLOT, slot, table.owner->errors);
    return ZPR_OK;
}

// Turns a place into the slot of the used list that stands for it, and checks any other slot.
Status resolvePlace(const HandleTable& table, uint32_t& slot)
{
    if (slot == noSlot || slot == slotBeforeFirst)
        slot = usedHead;
    else if (slot == slotOfLast)
        slot = table.slots[usedEnd].previous;
    else
        return checkInUse(table, slot);
    return ZPR_OK;
}

// Frees the item's block and gives its slot back.
Status vacate(HandleTable& table, uint32_t slot)
{
    void* item = table.slots[slot].item;
    if (const Status status = zprMemFree(table.owner->memory, &item))
        return status;
    zprTableUnlinkNext(table, table.slots[slot].previous);
    appendToFreeList(table, slot);
    --table.inUse;
    return ZPR_OK;
}

Status runDestroyCallback(HandleTable& table, void* item, uint32_t slot)
{
    return table.onDestroy != nullptr ? table.onDestroy(&table, table.callbackData, item, slot) : Status{ZPR_OK};
}

Status createSemaphores(HandleTable& table)
{
    SemManager* semaphores = table.owner->semaphores;
    if (const Status status = zprSemCreate(semaphores, 1, &table.lock))
        return status;
    if (const Status status = zprSemCreate(semaphores, 1, &table.destroyLock))
        return status;
    return zprSemCreate(semaphores, 0, &table.count);
}

// Those that were never made, or are closed already, just refuse.
void closeSemaphores(HandleTable& table)
{
    for (Semaphore** semaphore : {&table.lock, &table.destroyLock, &table.count})
        zprSemClose(semaphore);
}

} // namespace

Status zprTableManagerCreate(MemManager* memory, SemManager* semaphores, ErrorRecord* errors, TableManager** out)
{
    Owned<TableManager> manager;
    if (allocate(memory, manager) != ZPR_OK)
        return zprErrorSet(ZPRERR_ALLOC_TABLE_MANAGER, sizeof(TableManager), errors);
    manager->memory = memory;
    manager->semaphores = semaphores;
    manager->errors = errors;
    if (const Status status = zprSemCreate(semaphores, 1, &manager->lock))
        return status;
    *out = manager.release();
    return ZPR_OK;
}

Status zprTableManagerDestroy(TableManager** manager)
{
    if (!isLive(*manager))
        return ZPRERR_BAD_TABLE_MANAGER;
    while (HandleTable* table = (*manager)->tables.first) {
        if (const Status status = zprTableDestroy(&table))
            return status;
    }
    zprSemClose(&(*manager)->lock);
    return destroyRecord((*manager)->memory, manager);
}

Status zprTableCreate(TableManager* manager, uint32_t growth, uint32_t maximum, TableDestroyCallback onDestroy,
                      void* callbackData, HandleTable** out)
{
    if (!isLive(manager))
        return ZPRERR_BAD_TABLE_MANAGER;
    Owned<HandleTable> table;
    if (allocate(manager->memory, table) != ZPR_OK)
        return zprErrorSet(ZPRERR_ALLOC_TABLE, sizeof(HandleTable), manager->errors);
    Owned<TableSlot[]> slots;
    if (allocate(manager->memory, slots, reservedSlots) != ZPR_OK)
        return zprErrorSet(ZPRERR_ALLOC_TABLE, reservedSlots * sizeof(TableSlot), manager->errors);

    slots[freeHead] = {.next = freeEnd, .previous = noSlot, .state = State::ListHead};
    slots[freeEnd] = {.next = noSlot, .previous = freeHead, .state = State::ListEnd};
    slots[usedHead] = {.next = usedEnd, .previous = noSlot, .state = State::ListHead};
    slots[usedEnd] = {.next = noSlot, .previous = usedHead, .state = State::ListEnd};
    *table = {.owner = manager,
              .growth = growth,
              .maximum = maximum,
              .capacity = reservedSlots,
              .onDestroy = onDestroy,
              .callbackData = callbackData,
              .slots = slots.release()};

    platform::ScopeGuard undo([&] {
        closeSemaphores(*table);
        zprMemFree(manager->memory, &table->slots);
    });
    if (const Status status = zprTableGrow(*table))
        return status;
    if (const Status status = createSemaphores(*table))
        return status;
    undo.dismiss();

    const SemaphoreLock lock(manager->lock);
    manager->tables.pushFront(*table);
    *out = table.release();
    return ZPR_OK;
}

Status zprTableDestroy(HandleTable** inout)
{
    if (!isLive(*inout))
        return ZPRERR_BAD_TABLE;
    HandleTable& table = **inout;
    TableManager& manager = *table.owner;

    closeSemaphores(table);
    for (uint32_t slot = table.slots[usedHead].next; slot != usedEnd; slot = table.slots[slot].next) {
        // An item is null if an earlier attempt, which a later callback refused, has freed it already.
        if (table.slots[slot].item == nullptr)
            continue;
        if (const Status status = runDestroyCallback(table, table.slots[slot].item, slot))
            return status;
        zprMemFree(manager.memory, &table.slots[slot].item);
    }
    {
        const SemaphoreLock lock(manager.lock);
        manager.tables.remove(table);
    }
    zprMemFree(manager.memory, &table.slots);
    return destroyRecord(manager.memory, inout);
}

Status zprTableAlloc(HandleTable* table, size_t size, void** item, uint32_t* slot, uint32_t where)
{
    if (!isLive(table))
        return ZPRERR_BAD_TABLE;
    const SemaphoreLock lock(table->lock);

    Owned<std::byte[]> block;
    if (const Status status = allocate(table->owner->memory, block, size))
        return status;
    if (table->inUse == table->maximum)
        return zprErrorSet(ZPRERR_TABLE_FULL, table->maximum, table->owner->errors);
    if (const Status status = resolvePlace(*table, where))
        return status;
    uint32_t taken = noSlot;
    if (const Status status = zprTableTakeFreeSlot(*table, taken))
        return status;
    // An item that the count does not include would make some later release wait for ever.
    if (const Status status = zprSemRelease(table->count)) {
        zprTableLinkSlot(*table, taken, freeHead);
        return status;
    }

    zprTableLinkSlot(*table, taken, where);
    table->slots[taken].state = State::InUse;
    table->slots[taken].item = *item = block.release();
    ++table->inUse;
    *slot = taken;
    return ZPR_OK;
}

Status zprTableFree(HandleTable* table, uint32_t* slot)
{
    if (!isLive(table))
        return ZPRERR_BAD_TABLE;
    const uint32_t number = *slot;
    void* item = nullptr;
    {
        // Another thread's allocation may be moving the slots.
        const SemaphoreLock lock(table->lock);
        if (const Status status = checkInUse(*table, number))
            return status;
        item = table->slots[number].item;
    }

    const SemaphoreLock destroyLock(table->destroyLock);
    if (destroyLock.status() != ZPR_OK)
        return destroyLock.status();
    *slot = noSlot;
    if (const Status refusal = runDestroyCallback(*table, item, number)) {
        *slot = number;
        return refusal;
    }

    const SemaphoreLock lock(table->lock);
    if (lock.status() != ZPR_OK)
        return lock.status();
    if (const Status status = vacate(*table, number))
        return status;
    return zprSemWait(table->count);
}

Status zprTableNext(HandleTable* table, uint32_t after, uint32_t* slot, void** item)
{
    if (!isLive(table))
        return ZPRERR_BAD_TABLE;
    const SemaphoreLock lock(table->lock);
    return zprTableNextUnlocked(*table, after, slot, item);
}

Status zprTableNextUnlocked(HandleTable& table, uint32_t after, uint32_t* slot, void** item)
{
    if (const Status status = resolvePlace(table, after))
        return status;
    const uint32_t next = table.slots[after].next;
    if (next == usedEnd)
        return ZPRERR_NO_MORE;
    *slot = next;
    *item = table.slots[next].item;
    return ZPR_OK;
}

Status zprTableLookup(HandleTable* table, uint32_t slot, uint32_t* foundSlot, void** item)
{
    if (!isLive(table))
        return ZPRERR_BAD_TABLE;
    const SemaphoreLock lock(table->lock);
    if (const Status status = resolvePlace(*table, slot))
        return status;
    if (slot == usedHead)
        slot = table->slots[usedHead].next;
    *foundSlot = slot;
    *item = table->slots[slot].item;
    return ZPR_OK;
}

} // namespace zpk
