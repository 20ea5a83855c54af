// Memory blocks over the C heap.
#include "platform/memory.h"

#include <algorithm>
#include <cstdlib>

namespace platform {

void* allocateBlock(size_t size)
{
    return std::calloc(1, std::max<size_t>(size, 1));
}

void* resizeBlock(void* block, size_t size)
{
    return std::realloc(block, std::max<size_t>(size, 1));
}

bool releaseBlock(void* block)
{
    std::free(block);
    return true;
}

} // namespace platform
