// The input and output records.
#include "Source/SHARED/input.h"

#include "Source/SHARED/zelhndl.h"

namespace zpk {
namespace {

template <typename Record>
Status createRecord(ZelInstance& instance, Record*& slot, Status noMemory, uint32_t nominalSize)
{
    Owned<Record> record;
    if (allocate(instance.memory, record) != ZPK_OK)
        return errRaiseForInstance(noMemory, nominalSize, &instance);
    slot = record.release();
    return ZPK_OK;
}

uint64_t leftOf(uint64_t total, uint64_t used)
{
    return total - std::min(total, used);
}

// How much more there is to the input, by its header's frame count and by its data size.
uint64_t bytesPromised(const InputVars& input)
{
    uint64_t bytes = UINT64_MAX;
    const uint32_t frameBytes = inputGetFrameBytes(input);
    const bool counted = input.totalFrames != 0 && input.totalFrames != unknownFrames;
    if (input.dataKind == ZPK_DATA_PCM && counted && frameBytes != 0)
        bytes = leftOf(input.totalFrames, input.framesConsumed) * frameBytes;
    if (input.dataEnd != 0)
        bytes = std::min(bytes, leftOf(input.dataEnd, uint64_t{input.headerBytes} + input.bytesConsumed));
    return bytes;
}

} // namespace

Status inputCreate(ZelInstance& instance)
{
    return createRecord(instance, instance.input, ZPKERR_ALLOC_INPUT_VARS, nominalInputSize);
}

void inputDestroy(ZelInstance& instance)
{
    if (instance.input != nullptr)
        destroyRecord(instance.memory, &instance.input);
}

void inputSetBuffer(InputVars& input, const void* data, uint32_t position, uint8_t carry, uint32_t size)
{
    input.data = static_cast<const uint8_t*>(data);
    input.position = position;
    input.window.carry = carry;
    input.capacity = size;
    input.validEnd = size;
    input.lastBlock = false;
    input.missingData = ZPK_OK;
}

ReadWindow& inputGetReadWindow(InputVars& input)
{
    ReadWindow& window = input.window;
    window.data = input.data;
    window.position = input.position;
    window.end = std::max(input.validEnd, input.position);

    const uint64_t promised = bytesPromised(input);
    if (window.end - window.position > promised) {
        window.end = window.position + static_cast<uint32_t>(promised);
        input.lastBlock = true;
    }
    return window;
}

void inputAdvance(InputVars& input, uint32_t bytes)
{
    input.position += bytes;
    input.bytesConsumed += bytes;
    if (const uint32_t frameBytes = inputGetFrameBytes(input))
        input.framesConsumed += bytes / frameBytes;
}

Fault inputStoreEmbeddedMimeon(InputVars& input, std::span<const uint8_t> effect)
{
    const size_t room = std::max<size_t>(effect.size(), EmbeddedMimeon::minimumRoom);
    const auto size = static_cast<uint32_t>(effect.size());
    EmbeddedMimeon& copy = input.embeddedMimeon;
    copy.data.reset(static_cast<uint8_t*>(platform::allocateBlock(room)));
    if (copy.data == nullptr)
        return {ZPKERR_ALLOC_MIMEON, size};
    std::copy(effect.begin(), effect.end(), copy.data.get());
    copy.size = size;
    return {};
}

ZPK_INPUT_INFO inputGetInfo(const InputVars& input)
{
    ZPK_INPUT_INFO info{};
    info.wContainer = input.container;
    info.wDataKind = input.dataKind;
    platform::setFieldText(info.szDescription, "No Description.");
    info.dwSamplingRate = input.samplingRate;
    info.wBitsPerSample = static_cast<uint16_t>(input.bytesPerSample * 8);
    info.wChannels = input.channels;
    info.dwBitsPerSecond = input.bitsPerSecond;
    info.fDuration = input.duration;
    info.dwHeaderBytes = input.headerBytes;
    info.dwDataBytes = static_cast<uint32_t>(leftOf(input.dataEnd, input.headerBytes));
    info.dwTotalFrames = input.totalFrames;
    info.wByteOrder = static_cast<uint16_t>(input.byteOrder);
    info.wSampleEncoding = static_cast<uint16_t>(input.sampleEncoding);
    info.wHasCodecClass = input.codecClassId != 0;
    info.dwCodecClassID = input.codecClassId;
    return info;
}

Status outputCreate(ZelInstance& instance)
{
    return createRecord(instance, instance.output, ZPKERR_ALLOC_OUTPUT_VARS, nominalOutputSize);
}

void outputDestroy(ZelInstance& instance)
{
    if (instance.output != nullptr)
        destroyRecord(instance.memory, &instance.output);
}

void outputSetBuffer(OutputVars& output, void* buffer, uint32_t position, uint8_t carry, uint32_t size)
{
    output.buffer = static_cast<uint8_t*>(buffer);
    output.fill = position;
    output.window.carry = carry;
    output.size = size;
    output.overflowed = false;
}

WriteWindow& outputGetWindow(OutputVars& output)
{
    WriteWindow& window = output.window;
    window.data = output.buffer;
    window.size = output.size;
    window.position = output.fill;
    return window;
}

void outputSetPosition(OutputVars& output, uint32_t fill)
{
    output.totalBytes += fill - output.fill;
    output.fill = fill;
    output.endCarry = output.window.carry;
}

uint32_t outputGetFramesWritten(const OutputVars& output)
{
    const uint32_t frameBytes = output.bitsPerSample / 8U * output.channels;
    return frameBytes != 0 ? output.totalBytes / frameBytes : 0;
}

} // namespace zpk
