// Blocks of memory from the operating system. After a failure lastError() says why.
#pragma once

#include <cstddef>

namespace platform {

// A zero-filled block that stays where it is, or null. A size of 0 gives a block too.
void* allocateBlock(size_t size);

// The block at its new size, perhaps moved; added bytes are not filled. Null leaves the old block as it was.
void* resizeBlock(void* block, size_t size);

// Releasing null succeeds.
bool releaseBlock(void* block);

// For a std::unique_ptr that owns a block of plain data.
struct BlockDeleter {
    void operator()(void* block) const { releaseBlock(block); }
};

} // namespace platform
