// Finding out what an input is: its container, its format, its codec and its markers.
#include "Source/SHARED/aiffio.h"
#include "Source/SHARED/classes.h"
#include "Source/SHARED/invawsnd.h"
#include "Source/SHARED/waveio.h"
#include "Source/SHARED/zelhndl.h"
#include "Source/SHARED/zelio.h"
#include "codechost/binding.h"

namespace zpk {
namespace {

// Goes by the place that the tag has when the format chunk comes first. Whatever is not PCM is taken for compressed.
Fault detectWave(SONDREL_DATA& block, ByteView bytes)
{
    constexpr size_t tagOffset = 20;
    ByteReader in(bytes);
    in.skip(tagOffset);
    const auto tag = static_cast<uint16_t>(in.u32le()); // and the channels
    if (!in.ok())
        return {ZPKERR_INPUT_FORMAT};

    block.dwInputType |= ZELTYPE_FORMAT_WAVE | (tag == waveTagPcm ? ZELTYPE_QUALIFIER_PCM : ZELTYPE_QUALIFIER_ZEL);
    if (isSpeechTag(tag) && block.fWarpedLengthFactor == 0)
        block.fWarpedLengthFactor = 1;
    return {};
}

// Completes the block's type word.
Fault detectFormat(SONDREL_DATA& block, ByteView bytes)
{
    switch (const uint32_t id = ByteReader(bytes).fourcc()) {
    case riffId:
        return detectWave(block, bytes);
    case formId:
        block.dwInputType |= ZELTYPE_FORMAT_AIFF;
        return {};
    case bigEndianRiffId:
        return {ZPKERR_BIG_ENDIAN_WAVE};
    default:
        return {ZPKERR_INPUT_FORMAT, id};
    }
}

// None, unless they can be written to.
std::span<ZEL_INFO_ITEM> itemsToFill(const SONDREL_DATA& block)
{
    ZEL_INFO_ITEM* items = block.lpInfoItems;
    const size_t count = block.wNumInfoItems;
    return {items, zprPtrCheck(items, count * sizeof *items) ? count : 0};
}

Fault readWave(ZelInstance& instance, ByteView bytes, FormatHeader& header)
{
    const SONDREL_DATA& block = *instance.block;
    if (const Status status = waveioReadHeader(bytes, block.dwInputType, itemsToFill(block), header))
        return {status};

    InputVars& input = *instance.input;
    input.container = ZPK_CONTAINER_WAVE;
    input.position = header.dataOffset;
    input.byteOrder = ByteOrder::Little;
    input.sampleEncoding = header.bitsPerSample == 8 ? SampleEncoding::Unsigned : SampleEncoding::Signed;
    if (!header.effect)
        return {};
    // Like the other failures of the WAV reader, this one reaches the request without a secondary code.
    return {inputStoreEmbeddedMimeon(input, *header.effect).code};
}

Fault readAiff(ZelInstance& instance, ByteView bytes, FormatHeader& header)
{
    if (const Fault fault = aiffReadHeader(bytes, header))
        return fault;

    InputVars& input = *instance.input;
    input.container = ZPK_CONTAINER_AIFF;
    input.position = header.dataOffset;
    input.byteOrder = ByteOrder::Big;
    input.sampleEncoding = SampleEncoding::Signed;
    return header.markChunk ? aiffReadMarkers(instance.memory, *header.markChunk, input.markers) : Fault{};
}

// The block stands in for the header.
FormatHeader invawsndRawFormat(SONDREL_DATA& block, InputVars& input)
{
    input.container = ZPK_CONTAINER_RAW;
    input.position = block.dwInputPosition;
    input.byteOrder = ByteOrder::Little;
    input.sampleEncoding = SampleEncoding::Unsigned;

    if (isCompressed(block.dwInputType)) {
        input.codecClassId = block.dwCodecClassID;
        return {.formatWord = block.dwCodecClassID,
                .dataKind = ZPK_DATA_COMPRESSED,
                .channels = 1,
                .bitsPerSample = 16,
                .blockAlign = 2,
                .frames = unknownFrames};
    }

    if (block.wInputChannels == 0)
        block.wInputChannels = 1;
    const uint32_t sampleBytes = bytesOfSampleSize(block.wInputBytesPerSample);
    const uint32_t frameBytes = sampleBytes * block.wInputChannels;
    return {.formatWord = waveTagPcm,
            .dataKind = ZPK_DATA_PCM,
            .channels = block.wInputChannels,
            .bitsPerSample = static_cast<uint16_t>(sampleBytes * 8),
            .blockAlign = static_cast<uint16_t>(frameBytes),
            .samplingRate = block.dwInputSamplingRate,
            .bitsPerSecond = frameBytes * 8 * block.dwInputSamplingRate};
}

Fault readContainer(ZelInstance& instance, ByteView bytes, FormatHeader& header)
{
    SONDREL_DATA& block = *instance.block;
    if (formatOf(block.dwInputType) == 0) {
        if (const Fault fault = detectFormat(block, bytes))
            return fault;
    }

    switch (formatOf(block.dwInputType)) {
    case ZELTYPE_FORMAT_WAVE:
        return readWave(instance, bytes, header);
    case ZELTYPE_FORMAT_AIFF:
        return readAiff(instance, bytes, header);
    case ZELTYPE_FORMAT_RAW:
        header = invawsndRawFormat(block, *instance.input);
        return {};
    default:
        return {ZPKERR_INPUT_FORMAT, block.dwInputType};
    }
}

// Moves the position on to the first frame, and takes the class from what it passes if that names one.
Fault readFramePrefix(ZelInstance& instance, ByteView bytes, const FormatHeader& header)
{
    InputVars& input = *instance.input;
    const ByteView data = bytes.subspan(std::min<size_t>(input.position, bytes.size()));

    FramePrefix prefix{};
    Fault fault;
    if (locationOf(instance.block->dwInputType) == ZELTYPE_LOCATION_STREAM) {
        fault = zelioReadBufferHeader(data, prefix);
    } else if (input.container != ZPK_CONTAINER_RAW) {
        const ByteView dataChunk = data.first(std::min<size_t>(header.dataBytes, data.size()));
        fault = zelioReadCodecTag(dataChunk, header.formatRecord, prefix);
    }

    input.position += prefix.size;
    if (const uint32_t classId = classOfCodecTag(prefix.codecTag))
        input.codecClassId = classId;
    return fault;
}

Fault findCodecClass(ZelInstance& instance, uint32_t codec4CC)
{
    uint32_t& classId = instance.input->codecClassId;
    if (const CodecClassEntry* entry = findClassByFourcc(*systemOf(instance.block->hZPK), codec4CC))
        classId = entry->classId;
    else if (zprCodecFindClassByTag(instance.plugins, codec4CC, &classId) != ZPK_OK)
        return {ZPKERR_UNKNOWN_CODEC, codec4CC};
    return {};
}

Fault identifyCodec(ZelInstance& instance, ByteView bytes, const FormatHeader& header)
{
    if (const Fault fault = readFramePrefix(instance, bytes, header))
        return fault;
    const uint32_t codec4CC = header.formatRecord ? header.formatRecord->codec4CC : 0;
    return codec4CC != 0 ? findCodecClass(instance, codec4CC) : Fault{};
}

// What follows the samples is read only on request, and only in a file.
Fault importMarkers(ZelInstance& instance, const FormatHeader& header)
{
    const SONDREL_DATA& block = *instance.block;
    InputVars& input = *instance.input;
    if (input.container != ZPK_CONTAINER_WAVE || block.lpMarker == nullptr || input.file == nullptr ||
        locationOf(block.dwOutputType) == ZELTYPE_LOCATION_SOUND)
        return {};
    return waveioImportMarkers(instance.memory, *input.file, header, itemsToFill(block), input.markers);
}

void adoptFormat(InputVars& input, const FormatHeader& header)
{
    input.formatWord = header.formatWord;
    input.dataKind = header.dataKind;
    input.channels = header.channels;
    input.samplingRate = header.samplingRate;
    input.bitsPerSecond = header.bitsPerSecond;
    input.blockAlign = header.blockAlign;
    input.bitsPerSample = header.bitsPerSample;
    input.bytesPerSample = header.bitsPerSample / 8;
    input.headerBytes = input.position;
    input.dataEnd = uint64_t{header.dataOffset} + header.dataBytes;

    const uint32_t frameBytes = inputGetFrameBytes(input);
    input.totalFrames = header.frames == 0 && frameBytes != 0 ? header.dataBytes / frameBytes : header.frames;
    if (input.samplingRate != 0)
        input.duration = static_cast<float>(static_cast<double>(input.totalFrames) / input.samplingRate);
}

} // namespace

Status invawsndParseHeader(ZelInstance& instance, ByteView bytes)
{
    FormatHeader header{};
    Fault fault = readContainer(instance, bytes, header);
    const bool compressed = isCompressed(instance.block->dwInputType); // detection may have changed this
    if (!fault)
        fault = compressed ? identifyCodec(instance, bytes, header) : importMarkers(instance, header);
    if (fault)
        return errRaiseForInstance(fault.code, fault.secondary, &instance);

    InputVars& input = *instance.input;
    (compressed ? markersSortByEnd : markersSortByStart)(input.markers);
    adoptFormat(input, header);
    if (instance.block->dwInputRemaining == 0)
        progressSetRemaining(instance, header.dataBytes);
    return ZPK_OK;
}

} // namespace zpk
