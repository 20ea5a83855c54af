// Reading and writing WAV headers.
#include "Source/SHARED/waveio.h"

#include "Source/SHARED/info_list.h"
#include "Source/SHARED/zelio.h"

namespace zpk {
namespace {

constexpr uint32_t waveType = fourcc("WAVE");
constexpr uint32_t formatChunkId = fourcc("fmt ");
constexpr uint32_t factChunkId = fourcc("fact");

constexpr uint32_t riffHeaderSize = 12;
constexpr uint32_t plainFormatSize = 16;
constexpr uint32_t extensionOffset = 18; // after the extension's own size
constexpr uint32_t factSize = 4;

constexpr uint16_t waveTagExtensible = 0xFFFE;

// An extensible format has the true tag at the start of a GUID, after the valid bits and the channel mask.
bool isExtensiblePcm(ByteView extension)
{
    constexpr size_t guidOffset = 6;
    ByteReader in(extension);
    in.skip(guidOffset);
    return in.u32le() == waveTagPcm;
}

uint16_t dataKindOf(uint16_t tag, ByteView extension)
{
    if (tag == waveTagPcm || (tag == waveTagExtensible && isExtensiblePcm(extension)))
        return ZPK_DATA_PCM;
    return isSpeechTag(tag) ? ZPK_DATA_COMPRESSED : ZPK_DATA_OTHER;
}

// A record whose id is 0 ends them.
Status readSpeechRecords(ByteView extension, uint32_t inputType, FormatHeader& header)
{
    Status status = ZPK_OK;
    walkChunks(ByteReader(extension), speechRecords, [&](const Chunk& record) {
        if (record.id == formatRecordId)
            status = zelioReadFormatRecord(record.body, inputType, header.formatRecord.emplace());
        else if (record.id == effectRecordId)
            header.effect = record.body;
        return record.id != 0 && status == ZPK_OK;
    });
    return status;
}

Status readFormatChunk(ByteView body, uint32_t inputType, FormatHeader& header)
{
    ByteReader in(body);
    const uint16_t tag = in.u16le();
    header.formatWord = tag;
    header.channels = in.u16le();
    header.samplingRate = in.u32le();
    header.bitsPerSecond = in.u32le() * 8;
    header.blockAlign = in.u16le();
    header.bitsPerSample = in.u16le();
    if (!in.ok())
        return ZPKERR_FORMAT_CHUNK_SIZE;

    const ByteView extension = body.subspan(std::min<size_t>(extensionOffset, body.size()));
    header.dataKind = dataKindOf(tag, extension);
    return header.dataKind == ZPK_DATA_COMPRESSED ? readSpeechRecords(extension, inputType, header) : ZPK_OK;
}

Status readFactChunk(ByteView body, FormatHeader& header)
{
    ByteReader in(body);
    header.frames = in.u32le();
    return in.ok() ? ZPK_OK : ZPKERR_BAD_WAVE;
}

Status readChunk(uint32_t id, ByteView body, uint32_t inputType, std::span<ZEL_INFO_ITEM> items, FormatHeader& header)
{
    if (id == formatChunkId)
        return readFormatChunk(body, inputType, header);
    if (id == factChunkId)
        return readFactChunk(body, header);
    if (id == listChunkId)
        infoListRead(body, items);
    return ZPK_OK;
}

uint64_t formatChunkSize(const HeaderDescription& header)
{
    if (!header.compressed)
        return plainFormatSize;
    const uint64_t effectRecordSize = header.effect.empty() ? 0 : uint64_t{chunkHeaderSize} + header.effect.size();
    return extensionOffset + formatRecordSize + effectRecordSize;
}

void writeFormatChunk(ByteWriter& out, const HeaderDescription& header)
{
    const auto size = static_cast<uint32_t>(formatChunkSize(header));
    out.fourcc(formatChunkId);
    out.u32le(size);
    out.u16le(header.compressed ? waveTagSpeech : waveTagPcm);
    out.u16le(header.channels);
    out.u32le(header.samplingRate);
    out.u32le(header.bitsPerSecond / 8);
    out.u16le(header.blockAlign);
    out.u16le(header.bitsPerSample);
    if (!header.compressed)
        return;

    out.u16le(static_cast<uint16_t>(size - extensionOffset));
    zelioWriteFormatRecord(out, header.codec4CC);
    if (!header.effect.empty())
        zelioWriteMimeonRecord(out, header.effect);
    out.zeros(size % 2);
}

} // namespace

Status waveioReadHeader(ByteView bytes, uint32_t inputType, std::span<ZEL_INFO_ITEM> items, FormatHeader& out)
{
    ByteReader in(bytes);
    if (const uint32_t id = in.fourcc(); id != riffId)
        return id == bigEndianRiffId ? ZPKERR_BIG_ENDIAN_WAVE : ZPKERR_NOT_RIFF;
    in.skip(sizeof(uint32_t)); // the size, which a writer that streams cannot know
    if (in.fourcc() != waveType)
        return ZPKERR_NOT_WAVE;

    FormatHeader header{};
    std::optional<Chunk> data;
    Status status = ZPK_OK;
    walkChunks(in, riffChunks, [&](const Chunk& chunk) {
        if (chunk.id == dataChunkId)
            data = chunk;
        else
            status = readChunk(chunk.id, chunk.body, inputType, items, header);
        return !data && status == ZPK_OK;
    });
    if (status != ZPK_OK)
        return status;
    if (!data)
        return ZPKERR_BAD_WAVE;
    header.dataOffset = static_cast<uint32_t>(data->offset);
    header.dataBytes = data->size;
    out = header;
    return ZPK_OK;
}

uint64_t waveioHeaderSize(const HeaderDescription& header)
{
    return riffHeaderSize + chunkHeaderSize + roundUpToEven(formatChunkSize(header)) +
           (header.compressed ? chunkHeaderSize + factSize : 0) +
           (header.infoItems ? infoListSize(*header.infoItems) : 0) + chunkHeaderSize;
}

void waveioWriteHeader(ByteWriter& out, const HeaderDescription& header)
{
    out.fourcc(riffId);
    out.u32le(header.totalLength - chunkHeaderSize);
    out.fourcc(waveType);
    writeFormatChunk(out, header);
    if (header.compressed) {
        out.fourcc(factChunkId);
        out.u32le(factSize);
        out.u32le(header.frames);
    }
    if (header.infoItems)
        infoListWrite(out, *header.infoItems);
    out.fourcc(dataChunkId);
    out.u32le(header.dataBytes);
}

} // namespace zpk
