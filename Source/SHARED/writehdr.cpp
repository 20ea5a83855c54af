// The header composer.
#include "Source/SHARED/writehdr.h"

#include "Source/CMP/encoder.h"
#include "Source/SHARED/aiffio.h"
#include "Source/SHARED/waveio.h"
#include "Source/SHARED/zelhndl.h"
#include "Source/SHARED/zelio.h"

namespace zpk {
namespace {

using Kind = HeaderDescription::Kind;

// With a total length of 0, both of a WAV's size fields then read 0xFFFFFFF8: as long as can be.
constexpr uint32_t placeholderDataBytes = 0 - chunkHeaderSize;

Kind kindOf(uint32_t outputType)
{
    switch (formatOf(outputType)) {
    case ZELTYPE_FORMAT_WAVE:
        return Kind::Wave;
    case ZELTYPE_FORMAT_AIFF:
        return Kind::Aiff;
    case ZELTYPE_FORMAT_RAW:
        return locationOf(outputType) == ZELTYPE_LOCATION_STREAM ? Kind::Stream : Kind::Raw;
    default:
        return Kind{};
    }
}

// The samples that the frames of the data decode to, at the codec's rate and normal speed, and the bit rate that they
// came out at. Neither depends on the input's rate, nor on the silence that primed and drained the codec.
void describeCompression(const ZelInstance& instance, HeaderDescription& header)
{
    const SONDREL_DATA& block = *instance.block;
    const CodecServiceInfo& codec = instance.encoder->info;
    header.compressed = true;
    header.codec4CC = codec.fourcc;
    if (block.dwMimeonSize != 0 && !zprPtrIsBadRead(block.lpMimeon, block.dwMimeonSize))
        header.effect = ByteView(static_cast<const uint8_t*>(block.lpMimeon), size_t{block.dwMimeonSize});

    const uint64_t samples = uint64_t{instance.output->codedFrames} * codec.samplesPerFrame;
    header.frames = static_cast<uint32_t>(std::min<uint64_t>(samples, UINT32_MAX));
    const double bitsPerSecond = header.frames != 0 ? 8.0 * header.dataBytes * header.samplingRate / header.frames
                                                    : encoderGetBitRate(*instance.encoder);
    header.bitsPerSecond = static_cast<uint32_t>(std::min<double>(bitsPerSecond, UINT32_MAX));
}

HeaderDescription describe(const ZelInstance& instance, uint32_t totalLength, uint32_t dataBytes)
{
    const SONDREL_DATA& block = *instance.block;
    const OutputVars& output = *instance.output;
    HeaderDescription header{.kind = kindOf(block.dwOutputType),
                             .classId = block.dwCodecClassID,
                             .channels = output.channels,
                             .bitsPerSample = output.bitsPerSample,
                             .blockAlign = output.frameBytes,
                             .samplingRate = output.samplingRate,
                             .bitsPerSecond = uint32_t{output.bitsPerSample} * output.channels * output.samplingRate,
                             .frames = outputGetFramesWritten(output),
                             .totalLength = totalLength,
                             .dataBytes = dataBytes};
    if (header.kind != Kind::Wave)
        return header;

    const ZEL_INFO_ITEM* items = block.lpInfoItems;
    if (!zprPtrIsBadRead(items, block.wNumInfoItems * sizeof *items))
        header.infoItems.emplace(items, size_t{block.wNumInfoItems});
    if (isCompressed(block.dwOutputType))
        describeCompression(instance, header);
    return header;
}

uint64_t sizeOf(const HeaderDescription& header)
{
    switch (header.kind) {
    case Kind::Wave:
        return waveioHeaderSize(header);
    case Kind::Aiff:
        return aiffHeaderSize;
    case Kind::Stream:
        return streamHeaderSize;
    default:
        return 0;
    }
}

Fault writeHeader(const HeaderDescription& header, ByteWriter& out)
{
    if (sizeOf(header) > out.remaining())
        return {ZPKERR_OUTPUT_TOO_SMALL, static_cast<uint32_t>(out.remaining())};

    switch (header.kind) {
    case Kind::Raw:
        return {};
    case Kind::Wave:
        waveioWriteHeader(out, header);
        return {};
    case Kind::Aiff:
        aiffWriteHeader(out, header);
        return {};
    case Kind::Stream:
        return zelioWriteBufferHeader(out, header.classId);
    }
    return {ZPKERR_HEADER_KIND, static_cast<uint32_t>(header.kind)};
}

} // namespace

Status writeProvisionalHeader(ZelInstance& instance)
{
    OutputVars& output = *instance.output;
    const HeaderDescription header = describe(instance, 0, placeholderDataBytes);

    const bool aiff = header.kind == Kind::Aiff;
    output.byteOrder = aiff ? ByteOrder::Big : ByteOrder::Little;
    output.sampleEncoding = !aiff && output.bitsPerSample == 8 ? SampleEncoding::Unsigned : SampleEncoding::Signed;

    ByteWriter out(std::span(output.buffer, output.size).subspan(std::min(output.fill, output.size)));
    if (const Fault fault = writeHeader(header, out))
        return errRaiseForInstance(fault.code, fault.secondary, &instance);
    output.headerStart = output.fill;
    output.fill += static_cast<uint32_t>(out.position());
    output.headerEnd = output.fill;
    return ZPK_OK;
}

bool headerHasSizes(const ZelInstance& instance)
{
    return formatOf(instance.block->dwOutputType) != ZELTYPE_FORMAT_RAW;
}

Status writeFinalHeader(ZelInstance& instance, std::span<uint8_t> room, uint32_t totalLength)
{
    const auto headerSize = static_cast<uint32_t>(room.size());
    const HeaderDescription header = describe(instance, totalLength, totalLength - std::min(headerSize, totalLength));

    ByteWriter out(room);
    const Fault fault =
        sizeOf(header) == headerSize ? writeHeader(header, out) : Fault{ZPKERR_OUTPUT_TOO_SMALL, headerSize};
    return fault ? errRaiseForInstance(fault.code, fault.secondary, &instance) : ZPK_OK;
}

} // namespace zpk
