// The input module for files and for the host's buffers, and the frame budget.
#include "Source/SHARED/invawsnd.h"

#include "Source/CMP/encoder.h"
#include "Source/SHARED/zelhndl.h"

#include <cerrno>

namespace zpk {
namespace {

// ---- The host's buffer ----

// The header of a buffer of unknown size may be as long as that of a file, if there is memory there to read.
uint32_t readableHeaderBytes(const uint8_t* data)
{
    uint32_t readable = 0;
    for (uint32_t step = fileBlockSize; step != 0 && readable < fileBlockSize; step /= 2) {
        if (!zprPtrIsBadRead(data + readable, step))
            readable += step;
    }
    return readable;
}

// The data ends where the header says. A caller that wants only the header need not have more, so data that is not
// there is a failure only once a run asks for it.
Status openUnsizedBuffer(ZelInstance& instance)
{
    InputVars& input = *instance.input;
    const uint32_t headerRoom = input.data != nullptr ? readableHeaderBytes(input.data) : 0;
    if (const Status status = invawsndParseHeader(instance, {input.data, headerRoom}))
        return status;

    input.validEnd = input.position;
    if (input.dataEnd == 0)
        return ZPK_OK;
    if (input.dataEnd <= UINT32_MAX && !zprPtrIsBadRead(input.data, static_cast<size_t>(input.dataEnd)))
        input.validEnd = static_cast<uint32_t>(input.dataEnd);
    else
        input.missingData = input.container == ZPK_CONTAINER_AIFF ? ZPKERR_BAD_AIFF : ZPKERR_BAD_WAVE;
    return ZPK_OK;
}

Status openBuffer(ZelInstance& instance)
{
    const SONDREL_DATA& block = *instance.block;
    InputVars& input = *instance.input;
    inputSetBuffer(input, block.lpInputLocation, block.dwInputPosition, block.bInputPartialByte, block.dwInputSize);
    input.lastBlock = true;
    if (input.capacity == 0)
        return openUnsizedBuffer(instance);

    if (zprPtrIsBadRead(input.data, input.capacity))
        return errRaiseForInstance(ZPKERR_INPUT_SIZE, input.capacity, &instance);
    if (const Status status = invawsndParseHeader(instance, {input.data, input.capacity}))
        return status;
    return input.position <= input.capacity ? ZPK_OK
                                            : errRaiseForInstance(ZPKERR_INPUT_SIZE, input.capacity, &instance);
}

// ---- A file ----

Status readBlock(InputVars& input, uint32_t consumed)
{
    FileRecord& file = *input.file;
    const Status status = fileRefill(file, consumed, input.dataEnd);
    input.data = file.buffer.get();
    input.validEnd = file.validBytes;
    input.position = 0;
    input.lastBlock = file.atEnd;
    return status;
}

// Drops what the buffer has. A file that ends where reading starts is an input with nothing in it, as an empty buffer
// is: its request codes no frames.
Status readFirstBlock(InputVars& input)
{
    return readBlock(input, input.file->validBytes);
}

Status readFrom(ZelInstance& instance, uint64_t offset)
{
    if (!fileSeek(*instance.input->file, offset))
        return errRaiseForInstance(ZPKERR_SEEK_TO_MARKER, errno, &instance);
    return readFirstBlock(*instance.input);
}

Status openFile(ZelInstance& instance)
{
    const SONDREL_DATA& block = *instance.block;
    InputVars& input = *instance.input;
    const auto* name = static_cast<const char*>(block.lpInputLocation);
    if (const Status status = fileOpen(instance, block.dwInputType, name, FileMode::Read, input.file))
        return status;
    if (const Status status = readFirstBlock(input))
        return status;
    if (const Status status = invawsndParseHeader(instance, {input.data, input.validEnd}))
        return status;

    // Raw data starts at the block's position, however far in that is.
    return input.position <= input.validEnd ? ZPK_OK : readFrom(instance, input.position);
}

// ---- The commands ----

Status invawsndOpen(ZelInstance& instance)
{
    if (const Status status = inputCreate(instance))
        return status;
    return isHostBuffer(instance.block->dwInputType) ? openBuffer(instance) : openFile(instance);
}

Status invawsndRefill(ZelInstance& instance)
{
    InputVars& input = *instance.input;
    if (input.missingData != ZPK_OK)
        return errRaiseForInstance(input.missingData, 0, &instance);
    if (input.file == nullptr || input.lastBlock)
        return ZPKERR_END_OF_INPUT;
    if (const Status status = readBlock(input, input.position))
        return status;
    return input.validEnd != 0 ? ZPK_OK : ZPKERR_END_OF_INPUT;
}

Status invawsndClose(ZelInstance& instance)
{
    if (instance.input == nullptr)
        return ZPK_OK;

    InputVars& input = *instance.input;
    if (isHostBuffer(instance.block->dwInputType)) {
        instance.block->dwInputPosition = input.position;
        instance.block->bInputPartialByte = input.window.carry;
    }
    fileClose(input.file); // all that was read is good whatever comes of this
    inputDestroy(instance);
    return ZPK_OK;
}

} // namespace

Status invawsndCommand(SONDREL_DATA* block, uint32_t command)
{
    ZelInstance& instance = *instanceOf(block->hZelInstance);
    switch (command) {
    case MODULE_OPEN:
        return invawsndOpen(instance);
    case MODULE_REFILL:
        return invawsndRefill(instance);
    case MODULE_CLOSE:
        return invawsndClose(instance);
    default:
        return errRaiseForData(ZPKERR_INPUT_COMMAND, command, block);
    }
}

Status invawsndSeek(ZelInstance& instance, uint32_t startByte, uint32_t endByte)
{
    InputVars& input = *instance.input;
    const uint64_t end = uint64_t{input.headerBytes} + endByte;
    input.dataEnd = input.dataEnd != 0 ? std::min(input.dataEnd, end) : end;
    input.bytesConsumed = startByte;
    if (const Status status = readFrom(instance, uint64_t{input.headerBytes} + startByte))
        return status;
    // A marker must begin where there is something to decode.
    return input.validEnd != 0 ? ZPK_OK : errRaiseForInstance(ZPKERR_FILE_READ, errno, &instance);
}

FrameBudget invawsndFrameBudget(const ZelInstance& instance)
{
    const CodecServiceInfo& codec = instance.encoder->info;
    const InputVars& input = *instance.input;
    const Resampler* converter = instance.converter.get();

    const auto framesFor = [&](uint32_t codedFrames) {
        return converter != nullptr ? resamplerMaxOutput(*converter, static_cast<uint16_t>(codedFrames))
                                    : codedFrames * codec.samplesPerFrame;
    };
    const uint32_t priming = framesFor(codec.primingFrames);
    const uint32_t silence =
        std::min(priming, rateScaleFloor(input.samplingRate, codec.sampleRate, codec.primingSilence));
    const uint32_t inWholeBlocks = converter != nullptr ? codec.primingFrames * instance.converterBlock : priming;
    const uint32_t preload = priming - std::min(priming, inWholeBlocks);

    const uint32_t frameBytes = inputGetFrameBytes(input);
    return {.drainBytes = framesFor(codec.primingFrames + 1U) * frameBytes,
            .primingBytes = priming * frameBytes,
            .silenceBytes = silence * frameBytes,
            .preloadFrames = preload};
}

} // namespace zpk
