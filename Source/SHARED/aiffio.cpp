// Reading and writing AIFF headers. Their numbers are big-endian.
#include "Source/SHARED/aiffio.h"

#include "Source/SHARED/chunks.h"

#include <cmath>
#include <utility>

namespace zpk {
namespace {

constexpr uint32_t aiffType = fourcc("AIFF");
constexpr uint32_t aifcType = fourcc("AIFC");
constexpr uint32_t versionChunkId = fourcc("FVER");
constexpr uint32_t commonChunkId = fourcc("COMM");
constexpr uint32_t soundChunkId = fourcc("SSND");
constexpr uint32_t markChunkId = fourcc("MARK");

constexpr uint32_t aifcVersion1 = 0xA2805140;
constexpr uint32_t uncompressed = fourcc("NONE");
constexpr uint32_t twosComplement = fourcc("twos"); // another name for the same
constexpr std::string_view uncompressedName = "not compressed";
constexpr uint32_t writtenCommonSize = 38;
constexpr uint32_t soundFieldsSize = 8; // the offset and the block size

constexpr Fault damaged{ZPKERR_BAD_AIFF};

// Only the start of the sound need be there, once the format is known.
constexpr uint32_t aiffReadInPart[] = {soundChunkId};
constexpr ChunkRule aiffChunks{
    .sizeOrder = std::endian::big, .padded = true, .bareHeaderEnds = false, .readInPart = aiffReadInPart};

// The rate is an 80-bit float: sign and exponent, then a 64-bit mantissa whose top half is enough for any whole number
// of 32 bits. This is the exponent at which that half is the number itself.
constexpr int wholeNumberExponent = 16383 + 31;

// Negative numbers come out as too large, since the sign is taken for part of the exponent.
double extended80ToDouble(ByteReader& in)
{
    const int exponent = in.u16be();
    const uint32_t mantissa = in.u32be();
    in.skip(sizeof mantissa);
    return std::ldexp(mantissa, exponent - wholeNumberExponent);
}

void writeExtended80(ByteWriter& out, uint32_t value)
{
    const int shift = value != 0 ? std::countl_zero(value) : 0;
    out.u16be(static_cast<uint16_t>(value != 0 ? wholeNumberExponent - shift : 0));
    out.u32be(value << shift);
    out.u32be(0);
}

bool readCommonChunk(ByteReader in, uint32_t formType, FormatHeader& header)
{
    header.channels = in.u16be();
    header.frames = in.u32be();
    header.bitsPerSample = in.u16be();
    const double rate = extended80ToDouble(in);
    const uint32_t compression = formType == aifcType ? in.fourcc() : uncompressed;
    if (!in.ok() || rate > UINT32_MAX || (compression != uncompressed && compression != twosComplement))
        return false;

    header.samplingRate = static_cast<uint32_t>(rate);
    header.bitsPerSecond = uint32_t{header.channels} * header.bitsPerSample * header.samplingRate;
    return true;
}

// Of its body only the part before the samples need be there.
bool readSoundChunk(const Chunk& chunk, FormatHeader& header)
{
    ByteReader in(chunk.body);
    const uint32_t offset = in.u32be();
    in.skip(sizeof(uint32_t)); // the block size
    in.skip(offset);
    if (!in.ok() || chunk.size < soundFieldsSize || offset > chunk.size - soundFieldsSize)
        return false;
    header.dataOffset = static_cast<uint32_t>(chunk.offset + in.position());
    header.dataBytes = chunk.size - soundFieldsSize - offset;
    return true;
}

struct ChunksSeen {
    bool version;
    bool common;
    bool sound;
    bool mark;
};

// False for a chunk that is damaged, or that may come only once and has come before.
bool readChunk(const Chunk& chunk, uint32_t formType, ChunksSeen& seen, FormatHeader& header)
{
    switch (chunk.id) {
    case soundChunkId:
        return !std::exchange(seen.sound, true) && readSoundChunk(chunk, header);
    case formId:
        return false;
    case versionChunkId:
        return !std::exchange(seen.version, true);
    case commonChunkId:
        return !std::exchange(seen.common, true) && readCommonChunk(ByteReader(chunk.body), formType, header);
    case markChunkId:
        header.markChunk = chunk.body;
        return !std::exchange(seen.mark, true);
    default:
        return true;
    }
}

} // namespace

Fault aiffReadHeader(ByteView bytes, FormatHeader& out)
{
    ByteReader in(bytes);
    if (const uint32_t id = in.fourcc(); id != formId)
        return {ZPKERR_BAD_AIFF, id};
    in.skip(sizeof(uint32_t)); // the size
    const uint32_t formType = in.fourcc();
    if (formType != aiffType && formType != aifcType)
        return damaged;

    FormatHeader header{.formatWord = 1, .dataKind = ZPK_DATA_PCM};
    ChunksSeen seen{};
    bool complete = false;
    walkChunks(in, aiffChunks, [&](const Chunk& chunk) {
        if (!readChunk(chunk, formType, seen, header))
            return false;
        complete = seen.common && seen.sound;
        return !complete;
    });
    if (!complete)
        return damaged;
    out = header;
    return {};
}

Fault aiffReadMarkers(MemManager* memory, ByteView markChunk, Markers& out)
{
    ByteReader in(markChunk);
    const uint16_t count = in.u16be();
    Owned<Marker[]> storage;
    if (allocate(memory, storage, count) != ZPK_OK)
        return {ZPKERR_ALLOC_MARKER_BUFFER, static_cast<uint32_t>(count * sizeof(Marker))};

    const std::span markers(storage.get(), count);
    for (Marker& marker : markers) {
        marker = {.id = in.u16be(), .position = in.u32be(), .name = in.bytes(in.u8()), .addTerminator = true};
        skipPad(in, static_cast<uint32_t>(1 + marker.name.size()));
    }
    return in.ok() ? markersBuild(memory, markers, ZPKERR_ALLOC_MARKER_BUFFER, out) : damaged;
}

void aiffWriteHeader(ByteWriter& out, const HeaderDescription& header)
{
    out.fourcc(formId);
    out.u32be(header.totalLength - chunkHeaderSize);
    out.fourcc(aifcType);

    out.fourcc(versionChunkId);
    out.u32be(sizeof aifcVersion1);
    out.u32be(aifcVersion1);

    out.fourcc(commonChunkId);
    out.u32be(writtenCommonSize);
    out.u16be(header.channels);
    out.u32be(header.frames);
    out.u16be(header.bitsPerSample);
    writeExtended80(out, header.samplingRate);
    out.fourcc(uncompressed);
    out.u8(uncompressedName.size());
    out.text(uncompressedName, uncompressedName.size() + 1); // padded

    out.fourcc(soundChunkId);
    out.u32be(header.totalLength - aiffHeaderSize + soundFieldsSize);
    out.zeros(soundFieldsSize);
}

} // namespace zpk
