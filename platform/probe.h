// Asks whether a range of memory may be touched, without faulting and without changing it.
//
// A probe costs about a microsecond a page on Linux: use it where a pointer comes in from a host, not in a loop.
// Null is never accessible; an empty range anywhere else always is.
#pragma once

#include <cstddef>

namespace platform {

bool isReadable(const void* start, size_t size);

// What is writable is readable too.
bool isWritable(const void* start, size_t size);

} // namespace platform
