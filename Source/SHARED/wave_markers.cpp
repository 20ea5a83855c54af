// What follows the samples of a WAV file: cue points, their labels, and more INFO lists.
#include "Source/SHARED/info_list.h"
#include "Source/SHARED/waveio.h"

#include <array>
#include <cerrno>

namespace zpk {
namespace {

constexpr uint32_t cueChunkId = fourcc("cue ");
constexpr uint32_t labelListType = fourcc("adtl");
constexpr uint32_t labelId = fourcc("labl");
constexpr uint32_t cuePointSize = 24;

constexpr Fault damaged{ZPKERR_MARKER_READ};

struct Label {
    uint32_t cueId;
    ByteView text; // with its terminator
};

struct LabelTable {
    Owned<Label[]> labels;
    size_t count = 0;
};

// False if the list is damaged.
template <typename Visit>
bool forEachLabel(ByteView list, Visit visit)
{
    ByteReader in(list);
    if (in.fourcc() != labelListType)
        return true;
    return walkChunks(in, riffChunks, [&](const Chunk& chunk) {
               if (chunk.id != labelId)
                   return true;
               ByteReader body(chunk.body);
               const uint32_t cueId = body.u32le();
               if (!body.ok())
                   return false;
               visit(Label{cueId, body.bytes(body.remaining())});
               return true;
           }) == ChunkWalk::Ended;
}

Fault readLabels(MemManager* memory, ByteView list, LabelTable& table)
{
    if (!forEachLabel(list, [&](const Label&) { ++table.count; }))
        return damaged;
    if (allocate(memory, table.labels, table.count) != ZPK_OK)
        return {ZPKERR_ALLOC_MARKER_CHUNK, static_cast<uint32_t>(table.count * sizeof(Label))};

    Label* end = table.labels.get();
    forEachLabel(list, [&](const Label& label) { *end++ = label; });
    std::sort(table.labels.get(), end, [](const Label& a, const Label& b) { return a.cueId < b.cueId; });
    return {};
}

// Cue points are numbered from 1, and those that have labels must come first. False if they do not.
bool nameMarker(const LabelTable& table, Marker& marker)
{
    marker.addTerminator = marker.id == 0 || marker.id > table.count;
    if (marker.addTerminator)
        return true;
    const Label& label = table.labels[marker.id - 1];
    marker.name = label.text;
    return label.cueId == marker.id;
}

struct ChunkBody {
    Owned<uint8_t[]> bytes; // null if the file has no such chunk
    uint32_t size = 0;

    ByteView view() const { return {bytes.get(), size}; }
};

// No more memory is taken than the file has bytes for.
Fault readBody(MemManager* memory, FileRecord& file, uint32_t size, Status noMemory, ChunkBody& body)
{
    if (file.offset + size > file.length)
        return damaged;
    if (allocate(memory, body.bytes, size) != ZPK_OK)
        return {noMemory, roundUpToEven(size)};
    body.size = size;
    if (!fileRead(file, {body.bytes.get(), size}))
        return {ZPKERR_MARKER_READ, static_cast<uint32_t>(errno)};
    return {};
}

// The walk goes through the file itself, so that only the bodies that are wanted are read, and only those must lie
// within it. Of several chunks of a kind the last is kept.
Fault readTrailingChunks(MemManager* memory, FileRecord& file, uint64_t start, std::span<ZEL_INFO_ITEM> items,
                         ChunkBody& cues, ChunkBody& list)
{
    for (uint64_t next = start;;) {
        if (!fileSeek(file, next))
            return {ZPKERR_SEEK_PAST_DATA, static_cast<uint32_t>(errno)};
        std::array<uint8_t, chunkHeaderSize> header{};
        if (!fileRead(file, header))
            return {};

        ByteReader in(header);
        const ChunkHeader chunk = readChunkHeader(in, riffChunks);
        next = file.offset + chunkStride(riffChunks, chunk.size);
        if (chunk.id == cueChunkId) {
            if (const Fault fault = readBody(memory, file, chunk.size, ZPKERR_ALLOC_MARKER_TABLE, cues))
                return fault;
        } else if (chunk.id == listChunkId) {
            if (const Fault fault = readBody(memory, file, chunk.size, ZPKERR_ALLOC_MARKER_BUFFER, list))
                return fault;
            infoListRead(list.view(), items);
        }
    }
}

} // namespace

Fault waveioReadCuePoints(MemManager* memory, ByteView cues, ByteView list, Markers& out)
{
    ByteReader in(cues);
    const uint32_t count = in.u32le();
    if (!in.ok() || count > in.remaining() / cuePointSize)
        return damaged;

    LabelTable labels;
    if (const Fault fault = readLabels(memory, list, labels))
        return fault;
    Owned<Marker[]> storage;
    if (allocate(memory, storage, count) != ZPK_OK)
        return {ZPKERR_ALLOC_MARKER_CHUNK, static_cast<uint32_t>(count * sizeof(Marker))};

    const std::span markers(storage.get(), count);
    uint64_t nameBytes = 0;
    for (Marker& marker : markers) {
        ByteReader point(in.bytes(cuePointSize));
        marker = {.id = point.u32le(), .position = point.u32le()};
        if (!nameMarker(labels, marker))
            return {ZPKERR_INCOMPLETE};
        nameBytes += marker.name.size();
    }
    // Only by sharing an id can cue points have more text than the list, and so a small file claim any amount of
    // memory.
    if (nameBytes > list.size())
        return damaged;
    return markersBuild(memory, markers, ZPKERR_ALLOC_MARKER_CHUNK, out);
}

Fault waveioImportMarkers(MemManager* memory, FileRecord& file, const FormatHeader& header,
                          std::span<ZEL_INFO_ITEM> items, Markers& out)
{
    const uint64_t resume = file.offset;
    const uint64_t afterData = header.dataOffset + roundUpToEven<uint64_t>(header.dataBytes);
    ChunkBody cues;
    ChunkBody list;
    if (const Fault fault = readTrailingChunks(memory, file, afterData, items, cues, list))
        return fault;
    if (cues.bytes != nullptr) {
        if (const Fault fault = waveioReadCuePoints(memory, cues.view(), list.view(), out))
            return fault;
    }
    if (!fileSeek(file, resume))
        return {ZPKERR_SEEK_AFTER_MARKERS, static_cast<uint32_t>(errno)};
    return {};
}

} // namespace zpk
