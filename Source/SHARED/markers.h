// The markers of an input, kept as a 'ZELm' chunk in memory whichever container they came from.
#pragma once

#include "Source/SHARED/container.h"
#include "codechost/memory.h"

namespace zpk {

struct Marker {
    uint32_t id;
    uint32_t position;
    ByteView name;
    bool addTerminator;
};

// The chunk is its id, its size, the count, and the 16-bit words 2 and 0. Each entry is an id, a length, the position
// twice, the name and two zeros, padded to an even length. The table points to the entries.
struct Markers {
    Owned<uint8_t[]> chunk;
    Owned<const uint8_t*[]> table;
    uint32_t count;
};

// A lack of memory is reported as `noMemory`, with the size.
Fault markersBuild(MemManager* memory, std::span<const Marker> list, Status noMemory, Markers& out);

// Put the table in the order in which the markers start, or end.
void markersSortByStart(Markers& markers);
void markersSortByEnd(Markers& markers);

} // namespace zpk
