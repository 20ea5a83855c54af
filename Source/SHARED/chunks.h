// Chunks: an id, a 32-bit size and a body of that many bytes, one after another. Each container states its layout once,
// as a ChunkRule. walkChunks goes through chunks in memory; a walk through a file reads its headers and finds the next
// with the same rule.
#pragma once

#include "Source/SHARED/container.h"

#include <algorithm>
#include <bit>

namespace zpk {

struct ChunkRule {
    std::endian sizeOrder;
    bool padded;         // a body of odd size has a pad byte after it, which the last chunk may lack
    bool bareHeaderEnds; // a header with nothing after it is not a chunk
    // Chunks that are visited before their body is known to be all there: those that a walk may end at, whose body
    // need not be, and those that are refused by their size alone. Every other body lies within the bytes.
    std::span<const uint32_t> readInPart;
};

struct ChunkHeader {
    uint32_t id;
    uint32_t size;
};

struct Chunk {
    uint32_t id;
    uint32_t size;
    size_t offset; // of the body, in the bytes walked
    ByteView body; // the whole of it; in a chunk read in part, as much as there is
};

enum class ChunkWalk {
    Ended,   // fewer bytes were left than a chunk needs
    Stopped, // by the visit
    Damaged  // a body runs past the end of the bytes
};

// The reader must hold the header's bytes.
inline ChunkHeader readChunkHeader(ByteReader& in, const ChunkRule& rule)
{
    const uint32_t id = in.fourcc();
    return {.id = id, .size = rule.sizeOrder == std::endian::big ? in.u32be() : in.u32le()};
}

// From a body's first byte to the next chunk's.
constexpr uint64_t chunkStride(const ChunkRule& rule, uint32_t size)
{
    return rule.padded ? roundUpToEven<uint64_t>(size) : size;
}

// Calls visit(const Chunk&) for each chunk from the reader's position on, for as long as it returns true.
template <typename Visit>
ChunkWalk walkChunks(ByteReader in, const ChunkRule& rule, Visit visit)
{
    const size_t leastBytes = chunkHeaderSize + (rule.bareHeaderEnds ? 1 : 0);
    while (in.remaining() >= leastBytes) {
        const ChunkHeader header = readChunkHeader(in, rule);
        const bool whole = header.size <= in.remaining();
        if (!whole && std::ranges::find(rule.readInPart, header.id) == rule.readInPart.end())
            return ChunkWalk::Damaged;

        const size_t offset = in.position();
        const ByteView body = in.bytes(std::min<size_t>(header.size, in.remaining()));
        if (!visit(Chunk{.id = header.id, .size = header.size, .offset = offset, .body = body}))
            return ChunkWalk::Stopped;
        if (!whole)
            return ChunkWalk::Damaged;
        if (rule.padded)
            skipPad(in, header.size);
    }
    return ChunkWalk::Ended;
}

} // namespace zpk
