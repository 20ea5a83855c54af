// Building and sorting the marker chunk.
#include "Source/SHARED/markers.h"

namespace zpk {
namespace {

// Packs a list of markers into one block of memory and builds a table of pointers to the entries
// in it. markersBuild adds up the entry sizes first, so that a single allocation holds the whole
// chunk and writeEntry can fill it from front to back. The sorts reorder just the table: the chunk
// keeps the order of the list, and the sort keys are read back from its bytes.
constexpr uint32_t markerChunkId = fourcc("ZELm");
constexpr uint16_t markerChunkVersion = 2;
constexpr uint32_t headerSize = 16;
constexpr uint32_t entryFieldsSize = 16;
constexpr uint32_t entryTailSize = 2;

size_t entrySize(const Marker& marker)
{
    // A 3-byte name with a terminator takes 16 + 3 + 1 + 2 = 22 bytes; without one the sum is 21,
    // which is padded to 22 as well.
    return roundUpToEven(entryFieldsSize + marker.name.size() + (marker.addTerminator ? 1 : 0) + entryTailSize);
}

void writeEntry(ByteWriter& out, const Marker& marker)
{
    out.u32le(marker.id);
    out.u32le(0); // both containers mark points, which have no length
    out.u32le(marker.position);
    out.u32le(marker.position);
    out.bytes(marker.name);
    // One run of zeros serves as terminator, tail and padding. It must come from entrySize, or the
    // entries would drift from the total that markersBuild allocated.
    out.zeros(entrySize(marker) - entryFieldsSize - marker.name.size());
}

struct Extent {
    uint32_t start;
    uint32_t length;
};

Extent extentOf(const uint8_t* entry)
{
    ByteReader in({entry, entryFieldsSize});
    in.skip(sizeof(Marker::id));
    const uint32_t length = in.u32le();
    in.skip(sizeof(Marker::position));
    return {.start = in.u32le(), .length = length};
}

template <typename Key>
void sortBy(Markers& markers, Key key)
{
    std::sort(markers.table.get(), markers.table.get() + markers.count,
              [key](const uint8_t* a, const uint8_t* b) { return key(extentOf(a)) < key(extentOf(b)); });
}

} // namespace

Fault markersBuild(MemManager* memory, std::span<const Marker> list, Status noMemory, Markers& out)
{
    size_t size = headerSize;
    for (const Marker& marker : list)
        size += entrySize(marker);

    Markers markers{.count = static_cast<uint32_t>(list.size())};
    if (allocate(memory, markers.chunk, size) != ZPK_OK)
        return {noMemory, static_cast<uint32_t>(size)};
    if (allocate(memory, markers.table, list.size()) != ZPK_OK)
        return {noMemory, static_cast<uint32_t>(list.size() * sizeof(uint8_t*))};

    ByteWriter chunk({markers.chunk.get(), size});
    chunk.fourcc(markerChunkId);
    chunk.u32le(static_cast<uint32_t>(size - chunkHeaderSize));
    chunk.u32le(markers.count);
    chunk.u16le(markerChunkVersion);
    chunk.u16le(0);
    for (size_t i = 0; i < list.size(); ++i) {
        // Taken before the entry is written, so that it points to the entry's id, where extentOf
        // starts to read.
        markers.table[i] = &markers.chunk[chunk.position()];
        writeEntry(chunk, list[i]);
    }
    // Reached only when both allocations have succeeded, so a failure leaves `out` as it was.
    out = std::move(markers);
    return {};
}

void markersSortByStart(Markers& markers)
{
    sortBy(markers, [](Extent extent) { return extent.start; });
}

void markersSortByEnd(Markers& markers)
{
    sortBy(markers, [](Extent extent) { return extent.start + extent.length; });
}

} // namespace zpk
