// The output module for files and for the host's buffers.
#include "Source/SHARED/outvawp.h"

#include "Source/CMP/encoder.h"
#include "Source/DCMP/decoder.h"
#include "Source/SHARED/aiffio.h"
#include "Source/SHARED/invawsnd.h"
#include "Source/SHARED/waveio.h"
#include "Source/SHARED/writehdr.h"
#include "Source/SHARED/zelhndl.h"

#include <cerrno>

namespace zpk {
namespace {

// ---- The output's format ----

Status prepareForEncoder(ZelInstance& instance, OutputVars& output)
{
    EncoderRecord* encoder = nullptr;
    if (const Status status = zelInstanceGetEncoder(instance, encoder))
        return status;
    output.samplingRate = encoder->info.sampleRate;
    output.bitsPerSample = encoder->info.bitsPerSample;
    output.channels = encoder->info.channels;
    output.frameBytes = static_cast<uint16_t>(encoderGetAlignedFrameBytes(*encoder));

    const uint32_t flushSize = invawsndFrameBudget(instance).drainBytes;
    if (allocate(instance.memory, output.flushBuffer, flushSize) != ZPK_OK)
        return errRaiseForInstance(ZPKERR_ALLOC_FLUSH_BUFFER, flushSize, &instance);
    return ZPK_OK;
}

// What the block asks for, and otherwise what the source has.
void choosePcmFormat(const SONDREL_DATA& block, uint32_t rate, uint16_t bits, uint16_t channels, OutputVars& output)
{
    const uint16_t askedBytes = bytesOfSampleSize(block.wOutputBytesPerSample);
    output.samplingRate = block.dwOutputSamplingRate != 0 ? block.dwOutputSamplingRate : rate;
    output.bitsPerSample = askedBytes != 0 ? static_cast<uint16_t>(askedBytes * 8) : bits;
    output.channels = channels;
    output.frameBytes = static_cast<uint16_t>(output.bitsPerSample / 8 * channels);
}

Status prepareForDecoder(ZelInstance& instance, OutputVars& output)
{
    DecoderRecord* decoder = nullptr;
    if (const Status status = zelInstanceGetDecoder(instance, decoder))
        return status;
    const CodecServiceInfo& info = decoder->info;
    choosePcmFormat(*instance.block, info.sampleRate, info.bitsPerSample, info.channels, output);
    return ZPK_OK;
}

// The most that one frame of the codec adds to the output. With less room a run would flush for ever.
uint64_t bytesPerStep(const ZelInstance& instance)
{
    if (instance.encoder != nullptr)
        return instance.encoder->info.maxBitsPerFrame / 8 + 2; // a partly filled byte at each end
    if (instance.decoder == nullptr)
        return 0;

    const CodecServiceInfo& info = instance.decoder->info;
    const OutputVars& output = *instance.output;
    const uint32_t frames = instance.converter != nullptr
                                ? resamplerOutputBlock(info.sampleRate, output.samplingRate, info.samplesPerFrame)
                                : info.samplesPerFrame;
    return uint64_t{frames} * output.frameBytes;
}

// ---- The host's buffer ----

Status openBuffer(ZelInstance& instance)
{
    const SONDREL_DATA& block = *instance.block;
    outputSetBuffer(*instance.output, block.lpOutputLocation, block.dwOutputPosition, block.bOutputPartialByte,
                    block.dwOutputSize);
    instance.output->endCarry = block.bOutputPartialByte;

    // Without a header to write, a piecewise request can do without its first buffer for now.
    const bool hasHeader = headerHasSizes(instance) || locationOf(block.dwOutputType) == ZELTYPE_LOCATION_STREAM;
    if ((hasHeader || block.dwOutputSize != 0) && !zprPtrCheck(block.lpOutputLocation, block.dwOutputSize))
        return errRaiseForInstance(ZPKERR_OUTPUT_LOCATION, 0, &instance);
    return writeProvisionalHeader(instance);
}

void reportPosition(ZelInstance& instance)
{
    instance.block->dwOutputPosition = instance.output->fill;
    instance.block->bOutputPartialByte = instance.output->window.carry;
}

// A piecewise host must have handed back the buffer that has the header.
Status checkHeaderIsInBuffer(ZelInstance& instance)
{
    const OutputVars& output = *instance.output;
    if (!zprPtrCheck(output.buffer, output.size))
        return errRaiseForInstance(ZPKERR_WRITE_HEADER, 0, &instance);

    ByteReader in({output.buffer, output.size});
    in.skip(output.headerStart);
    const uint32_t id = ByteReader(in.bytes(output.headerEnd - output.headerStart)).fourcc();
    return id == riffId || id == formId ? ZPK_OK : errRaiseForInstance(ZPKERR_REWRITE_HEADER, 0, &instance);
}

// What counts is the length of the output, which begins where the host's first buffer was at the open.
bool isOdd(const OutputVars& output, uint32_t end)
{
    return (end - output.headerStart) % 2 != 0;
}

void padBufferToEven(OutputVars& output)
{
    if (isOdd(output, output.fill) && output.fill < output.size && zprPtrCheck(output.buffer, output.size))
        output.buffer[output.fill++] = 0;
}

void countPartialByte(OutputVars& output)
{
    if (output.fill < output.size)
        ++output.fill;
}

Status completeBuffer(ZelInstance& instance)
{
    OutputVars& output = *instance.output;
    const bool compressed = isCompressed(instance.block->dwOutputType);
    if (!headerHasSizes(instance)) {
        // Without a header, the buffer at hand is the last.
        if (compressed && output.window.carry != 0)
            countPartialByte(output);
        if (!output.keepHeader)
            padBufferToEven(output);
        return ZPK_OK;
    }

    // The buffer at hand is the one with the header. The partly filled last byte belongs to it only if the output
    // ends there; once the host has moved on, that byte went with the output into a later buffer.
    const bool partialByte = compressed && output.endCarry != 0;
    if (partialByte && !output.movedOn)
        countPartialByte(output);
    if (const Status status = checkHeaderIsInBuffer(instance))
        return status;

    // The header counts every byte since the open, in whichever buffers they went. A pad byte can be added only where
    // the output ends: here if that is in the buffer at hand and there is room, and otherwise by a host that has taken
    // up a later buffer, which zpk.h asks to do so.
    uint32_t end = output.headerEnd + output.totalBytes + (partialByte ? 1U : 0U);
    if (output.fill == end) {
        padBufferToEven(output);
        end = output.fill;
    }
    if (isOdd(output, end) && (output.fill != end || output.movedOn))
        ++end;
    return writeFinalHeader(instance, {output.buffer + output.headerStart, output.buffer + output.headerEnd},
                            end - output.headerStart);
}

Status closeBuffer(ZelInstance& instance)
{
    const OutputVars& output = *instance.output;
    const Status status = output.done ? completeBuffer(instance) : ZPK_OK;
    if (output.done || output.overflowed)
        reportPosition(instance);
    return status;
}

// ---- A file ----

Status flushFile(OutputVars& output)
{
    if (const Status status = fileWrite(*output.file, {output.buffer, output.fill}))
        return status;
    outputRestartBuffer(output);
    return ZPK_OK;
}

Status openFile(ZelInstance& instance)
{
    if (const Status status = outputTakeOwnBuffer(instance, fileBlockSize, ZPKERR_ALLOC_WRITE_BUFFER))
        return status;

    const SONDREL_DATA& block = *instance.block;
    OutputVars& output = *instance.output;
    const auto* name = static_cast<const char*>(block.lpOutputLocation);
    if (const Status status = fileOpen(instance, block.dwOutputType, name, FileMode::Write, output.file))
        return status;
    if (const Status status = writeProvisionalHeader(instance))
        return status;
    return flushFile(output);
}

// Coded frames always end with the byte that has their last bits, or that would have had the next.
Status writeLastBytes(OutputVars& output, bool compressed)
{
    if (const Status status = flushFile(output))
        return status;
    if (compressed && output.window.carry == 0)
        output.buffer[0] = 0;

    size_t count = compressed ? 1 : 0;
    if ((output.file->offset + count) % 2 != 0)
        output.buffer[count++] = 0;
    return fileWrite(*output.file, {output.buffer, count});
}

// The placeholder sizes stay in a pipe, and in a file too long for the true ones.
Status completeFile(ZelInstance& instance)
{
    OutputVars& output = *instance.output;
    FileRecord& file = *output.file;
    if (const Status status = writeLastBytes(output, isCompressed(instance.block->dwOutputType)))
        return status;

    const uint64_t length = file.offset;
    if (!headerHasSizes(instance) || length > UINT32_MAX)
        return ZPK_OK;
    if (!fileSeek(file, 0))
        return errno == ESPIPE ? ZPK_OK : errRaiseForInstance(ZPKERR_FILE_WRITE, errno, &instance);

    const std::span header(output.buffer, output.headerEnd);
    if (const Status status = writeFinalHeader(instance, header, static_cast<uint32_t>(length)))
        return status;
    return fileWrite(file, header);
}

Status closeFile(ZelInstance& instance)
{
    OutputVars& output = *instance.output;
    const Status completed = output.done ? completeFile(instance) : ZPK_OK;
    const Status closed = fileClose(output.file, !output.done || completed != ZPK_OK);
    return completed != ZPK_OK ? completed : closed;
}

// ---- The commands ----

Status outvawpOpen(ZelInstance& instance)
{
    if (const Status status = outputOpenRecord(instance))
        return status;
    return isHostBuffer(instance.block->dwOutputType) ? openBuffer(instance) : openFile(instance);
}

Status outvawpFlush(OutputVars& output)
{
    if (output.file != nullptr)
        return flushFile(output);
    output.overflowed = true;
    return ZPKERR_OUTPUT_FULL;
}

Status outvawpClose(ZelInstance& instance)
{
    if (instance.output == nullptr)
        return ZPK_OK;
    const Status status = instance.output->file != nullptr ? closeFile(instance) : closeBuffer(instance);
    outputDestroy(instance);
    return status;
}

} // namespace

Status outvawpEntry(SONDREL_DATA* block, uint32_t command)
{
    ZelInstance& instance = *instanceOf(block->hZelInstance);
    switch (command) {
    case MODULE_OPEN:
        return outvawpOpen(instance);
    case MODULE_FLUSH:
        return outvawpFlush(*instance.output);
    case MODULE_CLOSE:
        return outvawpClose(instance);
    default:
        return errRaiseForData(ZPKERR_OUTPUT_COMMAND, command, block);
    }
}

Status outputOpenRecord(ZelInstance& instance)
{
    if (const Status status = outputCreate(instance))
        return status;

    const SONDREL_DATA& block = *instance.block;
    OutputVars& output = *instance.output;
    if (isCompressed(block.dwOutputType))
        return prepareForEncoder(instance, output);
    if (isCompressed(block.dwInputType))
        return prepareForDecoder(instance, output);

    const InputVars& input = *instance.input;
    choosePcmFormat(block, input.samplingRate, input.bitsPerSample, input.channels, output);
    output.frameBytes = input.blockAlign;
    return ZPK_OK;
}

Status outputTakeOwnBuffer(ZelInstance& instance, uint32_t size, Status noMemory)
{
    OutputVars& output = *instance.output;
    size = static_cast<uint32_t>(std::clamp<uint64_t>(bytesPerStep(instance), size, UINT32_MAX));
    if (allocate(instance.memory, output.ownBuffer, size) != ZPK_OK) {
        outputDestroy(instance);
        return errRaiseForInstance(noMemory, size, &instance);
    }
    outputSetBuffer(output, output.ownBuffer.get(), 0, 0, size);
    return ZPK_OK;
}

void outputRestartBuffer(OutputVars& output)
{
    if (output.window.carry != 0 && output.fill < output.size)
        output.buffer[0] = output.buffer[output.fill];
    output.fill = 0;
}

} // namespace zpk
