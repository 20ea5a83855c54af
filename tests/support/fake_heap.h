// Replaces the program's operator new: counts its calls, and fails when told to. Link fake_heap.
// On Linux it also serves the shared libraries that the program loads; a DLL has its own.
#pragma once

#include <cstddef>

namespace test::heap {

// Makes the allocation after that many more successful ones fail, once.
void failAfter(size_t successes);

// Withdraws failAfter(), and tells whether the failure had come.
bool stopFailing();

size_t liveBlocks();
size_t allocations();

} // namespace test::heap
