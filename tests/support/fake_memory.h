// Stands in for platform/memory.h: counts blocks, and fails when told to. Link fake_memory.
#pragma once

#include <cstddef>

namespace test::memory {

// Makes the allocation or resize after that many more successful ones fail, once.
void failAfter(size_t successes);

// Withdraws failAfter(), and tells whether the failure had come.
bool stopFailing();

// Makes the next release report a failure. The block is freed all the same.
void failNextRelease();

size_t liveBlocks();

// Allocations and resizes so far.
size_t allocations();

} // namespace test::memory
