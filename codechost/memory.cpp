// The memory manager.
#include "codechost/memory.h"

#include "platform/last_error.h"
#include "platform/memory.h"

#include <utility>

namespace zpk {
namespace {

Status zprMemGlobalAlloc(ErrorRecord* errors, size_t size, void** out)
{
    void* block = platform::allocateBlock(size);
    if (block == nullptr)
        return zprErrorSet(ZPRERR_ALLOC, platform::lastError(), errors);
    *out = block;
    return ZPR_OK;
}

Status zprMemGlobalReAlloc(ErrorRecord* errors, void** block, size_t size)
{
    void* moved = platform::resizeBlock(*block, size);
    if (moved == nullptr)
        return zprErrorSet(ZPRERR_REALLOC, platform::lastError(), errors);
    *block = moved;
    return ZPR_OK;
}

Status zprMemGlobalFree(ErrorRecord* errors, void* block)
{
    if (!platform::releaseBlock(block))
        return zprErrorSet(ZPRERR_FREE, platform::lastError(), errors);
    return ZPR_OK;
}

} // namespace

Status zprMemCreate(ErrorRecord* errors, MemManager** out)
{
    void* block = nullptr;
    if (const Status status = zprMemGlobalAlloc(errors, sizeof(MemManager), &block))
        return status;
    *out = new (block) MemManager{MemManager::liveMagic, errors};
    return ZPR_OK;
}

Status zprMemSetErrorRecord(ErrorRecord* errors, MemManager* manager)
{
    if (!isLive(manager))
        return zprErrorSet(ZPRERR_BAD_MEM_MANAGER, secondaryOf(manager), errors);
    manager->errors = errors;
    return ZPR_OK;
}

Status zprMemDestroy(MemManager* manager)
{
    if (!isLive(manager))
        return ZPRERR_BAD_MEM_MANAGER;
    manager->magic = MemManager::deadMagic;
    return zprMemGlobalFree(nullptr, manager);
}

Status zprMemAlloc(MemManager* manager, void** out, size_t size)
{
    if (!isLive(manager))
        return ZPRERR_BAD_MEM_MANAGER;
    return zprMemGlobalAlloc(manager->errors, size, out);
}

Status zprMemRealloc(MemManager* manager, void** block, size_t size)
{
    if (!isLive(manager))
        return ZPRERR_BAD_MEM_MANAGER;
    if (zprMemGlobalReAlloc(manager->errors, block, size) != ZPR_OK)
        return zprErrorSet(ZPRERR_ALLOC, static_cast<uint32_t>(size), manager->errors);
    return ZPR_OK;
}

Status zprMemFree(MemManager* manager, void** block)
{
    if (!isLive(manager))
        return ZPRERR_BAD_MEM_MANAGER;
    return zprMemGlobalFree(manager->errors, std::exchange(*block, nullptr));
}

} // namespace zpk
