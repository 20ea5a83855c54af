// Pointer probes over the Windows ones, which catch the access violation themselves.
#include "platform/probe.h"

#include <cstdint>

#include <windows.h>

namespace platform {

bool isReadable(const void* start, size_t size)
{
    const bool wraps = size > UINTPTR_MAX - reinterpret_cast<uintptr_t>(start);
    return start != nullptr && !wraps && IsBadReadPtr(start, size) == FALSE;
}

bool isWritable(const void* start, size_t size)
{
    return isReadable(start, size) && IsBadWritePtr(const_cast<void*>(start), size) == FALSE;
}

} // namespace platform
