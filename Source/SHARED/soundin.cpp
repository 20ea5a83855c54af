// The sound input module.
#include "Source/SHARED/soundin.h"

#include "Source/CMP/compress.h"
#include "Source/SHARED/waveio.h"

namespace zpk {
namespace {

// Makes a recording the input of a request, one step for each module command. Opening settles the
// format and creates the recording with its window; the refill command relies on both when it
// allocates the buffers and starts the device. Closing copes with whatever part of this was
// reached.
constexpr uint32_t recordBufferSize = 0x3000;
constexpr uint32_t defaultRate = 8000;

void describeFormat(InputVars& input, const SONDREL_DATA& block)
{
    // The sample size counts only if the caller also gave a rate. With a rate of 0 the result is
    // 8000 Hz and 16 bits, whatever size was asked for.
    const bool eightBit = block.dwInputSamplingRate != 0 && bytesOfSampleSize(block.wInputBytesPerSample) == 1;
    input.formatWord = waveTagPcm;
    input.dataKind = ZPK_DATA_PCM;
    input.channels = 1;
    input.samplingRate = block.dwInputSamplingRate != 0 ? block.dwInputSamplingRate : defaultRate;
    input.bytesPerSample = eightBit ? 1 : 2;
    input.bitsPerSample = eightBit ? 8 : 16;
    input.blockAlign = input.bytesPerSample;
    // 16-bit samples at 8000 Hz give 16000 here.
    input.bitsPerSecond = input.bytesPerSample * input.samplingRate; // for a recording this field counts bytes
    input.byteOrder = ByteOrder::Little;
    input.sampleEncoding = eightBit ? SampleEncoding::Unsigned : SampleEncoding::Signed;
    input.totalFrames = unknownFrames;
}

Status soundinOpen(ZelInstance& instance)
{
    if (const Status status = inputCreate(instance))
        return status;
    describeFormat(*instance.input, *instance.block);

    // Held locally until its window exists, so an early return frees it; after that the input has
    // it, and closing destroys it.
    Owned<Recording> recording;
    if (allocate(instance.memory, recording) != ZPR_OK)
        return errRaiseForInstance(ZPKERR_ALLOC_INPUT_VARS, nominalInputSize, &instance);
    recording->channel.device.direction = platform::SoundDirection::Record;
    recording->channel.bufferSize = recordBufferSize;
    if (const Status status = channelCreateWindow(recording->channel, instance, recordWindowClass))
        return status;
    instance.input->recording = recording.release();
    return ZPK_OK;
}

Status soundinStart(ZelInstance& instance)
{
    InputVars& input = *instance.input;
    SoundChannel& channel = input.recording->channel;
    for (SoundBuffer& buffer : channel.buffers) {
        if (const Status status = channelAllocateBuffer(channel, instance, buffer, ZPKERR_ALLOC_RECORD_BUFFER))
            return status;
    }

    // A device buffer rarely ends on a frame boundary; the rest starts the next frame. So the encoder reads from a
    // buffer of the record's own, with room for both.
    input.capacity = cmpBlockLength(instance) * inputGetFrameBytes(input) + recordBufferSize;
    // For a block of 320 two-byte frames this is 640 + 12288 = 12928 bytes: a full device buffer
    // still fits behind an unfinished frame.
    if (allocate(instance.memory, input.ownBuffer, input.capacity) != ZPR_OK)
        return errRaiseForInstance(ZPKERR_ALLOC_RECORD_BUFFER, input.capacity, &instance);
    input.data = input.ownBuffer.get();

    const platform::SoundFormat format{input.samplingRate, input.channels, input.bitsPerSample};
    // Opened last, because its messages may look for the recording and its buffers. On failure,
    // what was allocated stays for the close command.
    if (const auto result = platform::soundOpen(channel.device, format, channel.window))
        return errRaiseForInstance(ZPKERR_RECORD_OPEN, result, &instance);
    return ZPK_OK;
}

Status soundinClose(ZelInstance& instance)
{
    // Either pointer may be null after a failed open. The recording goes first, since the input
    // holds the pointer to it.
    if (instance.input != nullptr && instance.input->recording != nullptr)
        destroyRecord(instance.memory, &instance.input->recording);
    inputDestroy(instance);
    return ZPK_OK;
}

} // namespace

Status soundinEntry(SONDREL_DATA* block, uint32_t command)
{
    // The instance is needed even for an unknown command, whose error is recorded in it.
    ZelInstance& instance = *instanceOf(block->hZelInstance);
    switch (command) {
    case MODULE_OPEN:
        return soundinOpen(instance);
    case MODULE_REFILL:
        return soundinStart(instance);
    case MODULE_CLOSE:
        return soundinClose(instance);
    default:
        return errRaiseForInstance(ZPKERR_INPUT_COMMAND, command, &instance);
    }
}

} // namespace zpk
