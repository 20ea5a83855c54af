// The sound output module.
#include "Source/SHARED/soundout.h"

#include "Source/DCMP/decoder.h"
#include "Source/DCMP/playproc.h"
#include "Source/SHARED/input.h"

#include <algorithm>

namespace zpk {
namespace {

// At least half a second, in groups of frames that take whole bytes of input.
uint32_t bufferSizeFor(const DecoderRecord& decoder)
{
    constexpr uint32_t bufferMs = 500;
    constexpr uint32_t msPerSecond = 1000;
    const uint32_t frameMs = std::max(decoder.info.samplesPerFrame * msPerSecond / decoder.info.sampleRate, 1U);
    const uint32_t group = framesPerAlignedGroup(decoder.info);
    return decoderGetFrameBytes(decoder) * group * (bufferMs / (group * frameMs) + 1);
}

// There is no conversion on the way to the device.
Status checkFormat(const SONDREL_DATA& block, const InputVars& input, const CodecServiceInfo& codec)
{
    if (block.dwOutputSamplingRate != 0 && block.dwOutputSamplingRate != codec.sampleRate)
        return ZPKERR_PLAY_RATE;
    if (block.wOutputBytesPerSample != 0 && block.wOutputBytesPerSample * 8 != codec.bitsPerSample)
        return ZPKERR_PLAY_SAMPLE_SIZE;
    if ((block.wOutputChannels != 0 && block.wOutputChannels != codec.channels) || input.channels != codec.channels)
        return ZPKERR_CHANNELS;
    return ZPK_OK;
}

platform::SoundFormat formatOf(const OutputVars& output)
{
    return {output.samplingRate, output.channels, output.bitsPerSample};
}

Status soundoutOpen(ZelInstance& instance)
{
    if (const Status status = outputCreate(instance))
        return status;
    if (!isCompressed(instance.block->dwInputType))
        return errRaiseForInstance(ZPKERR_NOT_COMPRESSED, 0, &instance);

    const CodecServiceInfo& codec = instance.decoder->info;
    OutputVars& output = *instance.output;
    output.samplingRate = codec.sampleRate;
    output.bitsPerSample = codec.bitsPerSample;
    output.channels = codec.channels;
    output.frameBytes = formatOf(output).frameBytes();
    output.byteOrder = ByteOrder::Little;
    output.sampleEncoding = codec.bitsPerSample == 8 ? SampleEncoding::Unsigned : SampleEncoding::Signed;
    if (const Status status = checkFormat(*instance.block, *instance.input, codec))
        return errRaiseForInstance(status, 0, &instance);

    Owned<Playback> playback;
    if (allocate(instance.memory, playback) != ZPR_OK)
        return errRaiseForInstance(ZPKERR_ALLOC_OUTPUT_VARS, nominalOutputSize, &instance);
    playback->channel.device.direction = platform::SoundDirection::Play;
    playback->channel.bufferSize = bufferSizeFor(*instance.decoder);
    if (const Status status = channelCreateWindow(playback->channel, instance, playWindowClass))
        return status;
    output.playback = playback.release();
    return ZPK_OK;
}

Status prefill(ZelInstance& instance, Playback& playback, SoundBuffer& buffer)
{
    if (const Status status = channelAllocateBuffer(playback.channel, instance, buffer, ZPKERR_ALLOC_PLAY_BUFFER))
        return status;
    buffer.header->length = 0;
    if (playback.prefillFailure == ZPK_OK) {
        const Status status = playFillBuffer(instance, *buffer.header);
        playback.prefillFailure = isPlayFailure(status) ? status : ZPK_OK;
    }
    if (instance.stopCode != 0) {
        playback.phase = Playback::Phase::Over;
        notifyStatus(instance, ZELSTATUS_PLAY_DONE);
        return ZPKERR_INCOMPLETE;
    }
    // Not every driver takes an empty buffer.
    if (buffer.header->length == 0)
        buffer.header->length = sizeof(int16_t);
    return ZPK_OK;
}

Status soundoutStart(ZelInstance& instance)
{
    Playback* playback = playbackOf(instance);
    if (playback == nullptr)
        return errRaiseForInstance(ZPKERR_BAD_OUTPUT_VARS, ZPKERR_BAD_OUTPUT_VARS, &instance);
    if (playback->phase != Playback::Phase::Ready)
        return errRaiseForInstance(ZPKERR_BLOCK_IN_USE, 0, &instance);

    playback->phase = Playback::Phase::Playing;
    SoundChannel& channel = playback->channel;
    for (SoundBuffer& buffer : channel.buffers) {
        if (const Status status = prefill(instance, *playback, buffer))
            return status;
    }
    if (const auto result = platform::soundOpen(channel.device, formatOf(*instance.output), channel.window))
        return errRaiseForInstance(ZPKERR_PLAY_OPEN, result, &instance);
    return ZPK_OK;
}

Status soundoutClose(ZelInstance& instance)
{
    if (playbackOf(instance) != nullptr)
        destroyRecord(instance.memory, &instance.output->playback);
    outputDestroy(instance);
    return ZPK_OK;
}

} // namespace

Status soundoutEntry(SONDREL_DATA* block, uint32_t command)
{
    ZelInstance& instance = *instanceOf(block->hZelInstance);
    switch (command) {
    case MODULE_OPEN:
        return soundoutOpen(instance);
    case MODULE_FLUSH:
        return soundoutStart(instance);
    case MODULE_CLOSE:
        return soundoutClose(instance);
    default:
        return errRaiseForInstance(ZPKERR_OUTPUT_COMMAND, command, &instance);
    }
}

} // namespace zpk
