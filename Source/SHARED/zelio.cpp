// The compressed-speech records, the stream buffer's header, and the two older headers that are only read.
#include "Source/SHARED/zelio.h"

#include "Source/SHARED/validate.h"

namespace zpk {
namespace {

constexpr uint32_t formatRecordBodySize = formatRecordSize - chunkHeaderSize;
constexpr uint16_t formatRecordVersion = 0;

constexpr uint32_t streamRecordId = fourcc("zel!");
constexpr uint16_t streamRecordSize = 16;
constexpr uint32_t streamRecordOffset = streamHeaderSize - streamRecordSize;
constexpr uint32_t streamFlags = 7;
constexpr uint32_t streamMinimumRoom = 33; // asked of the buffer, although the header takes 24

constexpr uint32_t oldHeaderId = fourcc("ZELh");
constexpr uint32_t oldHeaderSize = 40;
constexpr uint32_t longOldHeaderSize = 44;
constexpr uint32_t codecChunkId = fourcc("ZEL!");
constexpr uint32_t codecChunkSize = 40;
constexpr uint32_t framesChunkId = fourcc("ZELd");

// The frames chunk ends the header, and a codec chunk of another size is refused as such.
constexpr uint32_t oldChunksReadInPart[] = {framesChunkId, codecChunkId};
constexpr ChunkRule oldChunks{
    .sizeOrder = std::endian::little, .padded = false, .bareHeaderEnds = false, .readInPart = oldChunksReadInPart};

// The classes that have a 16-bit tag. Those without a frame size cannot be written as a stream.
struct TaggedClass {
    uint16_t tag;
    uint32_t classId;
    uint16_t bitsPerFrame;
    uint16_t samplesPerFrame;
};

// clang-format off
constexpr TaggedClass taggedClasses[] = {
    {0x0403, 0x05000001,    0,    0},
    {0x0504, 0x01000001,   54,  180},
    {0x0605, 0x05000002,    0,    0},
    {0x1521, 0x01000010,   67,  180},
    {0x1531, 0x08000001,  512,  512},
    {0x1532, 0x08000002,  464,  512},
    {0x1533, 0x08000003, 1024, 1024},
    {0x1534, 0x08000004, 1116, 1024},
};
// clang-format on

const TaggedClass* findStreamClass(uint32_t classId)
{
    for (const TaggedClass& row : taggedClasses) {
        if (row.classId == classId && row.bitsPerFrame != 0)
            return &row;
    }
    return nullptr;
}

Fault readOldHeader(ByteView data, FramePrefix& out)
{
    ByteReader in(data);
    const uint32_t id = in.fourcc();
    const uint32_t size = in.u32le();
    if (id != oldHeaderId || (size != oldHeaderSize && size != longOldHeaderSize) || size > data.size())
        return {ZPKERR_ZEL_HEADER_FLAG, id};
    out = {.size = size, .codecTag = in.u16le()};
    return {};
}

Fault readOldChunks(ByteView data, FramePrefix& out)
{
    Fault fault{ZPKERR_ZEL_HEADER_FLAG, codecChunkId};
    uint16_t tag = 0;
    walkChunks(ByteReader(data), oldChunks, [&](const Chunk& chunk) {
        if (chunk.id == framesChunkId) {
            out = {.size = static_cast<uint32_t>(chunk.offset), .codecTag = tag};
            fault = {};
            return false;
        }
        if (chunk.id != codecChunkId)
            return true;
        if (chunk.size != codecChunkSize) {
            fault = {ZPKERR_ZEL_HEADER_SIZE, chunk.size};
            return false;
        }
        tag = ByteReader(chunk.body).u16le();
        return true;
    });
    return fault;
}

} // namespace

void zelioWriteFormatRecord(ByteWriter& out, uint32_t codec4CC)
{
    out.fourcc(formatRecordId);
    out.u32le(formatRecordBodySize);
    out.u16le(formatRecordVersion);
    out.u16le(0); // the frames start the data chunk
    out.fourcc(codec4CC);
}

void zelioWriteMimeonRecord(ByteWriter& out, ByteView effect)
{
    out.fourcc(effectRecordId);
    out.u32le(static_cast<uint32_t>(effect.size()));
    out.bytes(effect);
}

Status zelioReadFormatRecord(ByteView body, uint32_t inputType, FormatRecord& out)
{
    if (!isCompressed(inputType))
        return ZPKERR_INPUT_TYPE;

    ByteReader in(body);
    const uint16_t version = in.u16le();
    out.skipCount = in.u16le();
    out.codec4CC = in.fourcc();
    if (!in.ok())
        return ZPKERR_BAD_ZEL_HEADER;
    // A later version that has added no field is still understood.
    return in.remaining() != 0 && version != formatRecordVersion ? ZPKERR_FORMAT_TOO_NEW : ZPK_OK;
}

Fault zelioReadCodecTag(ByteView data, const std::optional<FormatRecord>& formatRecord, FramePrefix& out)
{
    if (!formatRecord)
        return ByteReader(data).fourcc() == codecChunkId ? readOldChunks(data, out) : readOldHeader(data, out);
    if (formatRecord->skipCount > data.size())
        return {ZPKERR_BAD_ZEL_HEADER, formatRecord->skipCount};
    out = {.size = formatRecord->skipCount};
    return {};
}

Fault zelioReadBufferHeader(ByteView stream, FramePrefix& out)
{
    ByteReader in(stream);
    in.skip(streamRecordOffset);
    ByteReader record(in.bytes(streamRecordSize));
    const uint32_t id = record.fourcc();
    if (record.u16le() != streamRecordSize)
        return {ZPKERR_BAD_ZEL_HEADER, streamRecordSize};
    if (id != streamRecordId)
        return {ZPKERR_ZEL_HEADER_ID, id};
    out = {.size = streamHeaderSize, .codecTag = record.u16le()};
    return {};
}

Fault zelioWriteBufferHeader(ByteWriter& out, uint32_t classId)
{
    if (out.remaining() < streamMinimumRoom)
        return {ZPKERR_OUTPUT_TOO_SMALL, static_cast<uint32_t>(out.remaining())};
    const TaggedClass* codec = findStreamClass(classId);
    if (codec == nullptr)
        return {ZPKERR_CODEC_NOT_COMPATIBLE, classId};

    out.u16le(streamRecordSize);
    out.u16le(codec->bitsPerFrame);
    out.u16le(codec->samplesPerFrame);
    out.u16le(0);
    out.fourcc(streamRecordId);
    out.u16le(streamRecordSize);
    out.u16le(codec->tag);
    out.u32le(streamFlags);
    out.u32le(0);
    return {};
}

uint32_t classOfCodecTag(uint16_t tag)
{
    for (const TaggedClass& row : taggedClasses) {
        if (row.tag == tag)
            return row.classId;
    }
    return 0;
}

} // namespace zpk
