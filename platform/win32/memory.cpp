// Memory blocks over Windows global memory.
#include "platform/memory.h"

#include <algorithm>

#include <windows.h>

namespace platform {

void* allocateBlock(size_t size)
{
    const HGLOBAL handle = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, std::max<size_t>(size, 1));
    return handle != nullptr ? GlobalLock(handle) : nullptr;
}

void* resizeBlock(void* block, size_t size)
{
    const HGLOBAL handle = GlobalReAlloc(GlobalHandle(block), std::max<size_t>(size, 1), GMEM_MOVEABLE);
    return handle != nullptr ? GlobalLock(handle) : nullptr;
}

bool releaseBlock(void* block)
{
    if (block == nullptr)
        return true;
    const HGLOBAL handle = GlobalHandle(block);
    if (handle == nullptr)
        return false;
    GlobalUnlock(handle);
    return GlobalFree(handle) == nullptr;
}

} // namespace platform
