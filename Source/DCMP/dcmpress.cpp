// The decompression pipeline.
#include "Source/DCMP/dcmpress.h"

#include "Source/DCMP/decoder.h"
#include "Source/DCMP/playproc.h"
#include "Source/SHARED/funcio.h"
#include "Source/SHARED/invawsnd.h"
#include "Source/SHARED/outvawp.h"
#include "Source/SHARED/pcm_convert.h"

namespace zpk {
namespace {

using namespace typeWord;

// PCM input passes here, for the information calls. It gets no decoder, and so no frame is ever decoded.
// clang-format off
constexpr ModuleChoice inputModules[] = {
    {file, invawsndCommand},
    {buffer, invawsndCommand},
    {file | buffer, invawsndCommand},
    {wave | file, invawsndCommand},
    {wave | file | coded, invawsndCommand},
    {wave | buffer, invawsndCommand},
    {wave | buffer | coded, invawsndCommand},
    {raw | file, invawsndCommand},
    {raw | file | coded, invawsndCommand},
    {raw | buffer, invawsndCommand},
    {raw | buffer | coded, invawsndCommand},
    {raw | stream | coded, invawsndCommand},
    {aiff | file, invawsndCommand},
    {aiff | buffer, invawsndCommand},
    {wave | function | coded, funcinEntry},
    {raw | function | coded, funcinEntry},
};

constexpr ModuleChoice outputModules[] = {
    {sound, soundoutEntry},
    {wave | sound, soundoutEntry},
    {wave | file, outvawpEntry},
    {wave | buffer, outvawpEntry},
    {raw | file, outvawpEntry},
    {raw | buffer, outvawpEntry},
    {aiff | file, outvawpEntry},
    {aiff | buffer, outvawpEntry},
    {wave | function, funcoutEntry},
    {raw | function, funcoutEntry},
};
// clang-format on

bool playsSound(const SONDREL_DATA& block)
{
    return locationOf(block.dwOutputType) == ZELTYPE_LOCATION_SOUND;
}

// ---- Set-up ----

Status applyEmbeddedEffect(ZelInstance& instance)
{
    const void* effect = instance.input->embeddedMimeon.data.get();
    if (effect == nullptr)
        return ZPK_OK;
    if (!decoderHasPitchProcessor(*instance.decoder))
        return errRaiseForInstance(ZPKERR_NO_MIMEON_PLUGIN, 0, &instance);
    return decoderSetMimeon(*instance.decoder, effect);
}

// The decoder fills the converter's buffer if there is a converter, and the converter the work buffer.
Status setUpConversion(ZelInstance& instance)
{
    const CodecServiceInfo& info = instance.decoder->info;
    const uint32_t rate = instance.block->dwOutputSamplingRate;
    uint32_t outputBlock = info.samplesPerFrame;
    if (rate != 0 && rate != info.sampleRate) {
        outputBlock = resamplerOutputBlock(info.sampleRate, rate, info.samplesPerFrame);
        const ResamplerSettings settings{.inputRate = info.sampleRate,
                                         .outputRate = rate,
                                         .inputBlock = info.samplesPerFrame,
                                         .outputBlock = outputBlock,
                                         .channels = info.channels};
        if (const int32_t result = resamplerCreate(instance.converter, settings))
            return errRaiseForInstance(static_cast<Status>(result), rate, &instance);
        instance.converterBlock = info.samplesPerFrame;
    }
    return pipelineAllocateBuffers(instance, instance.converterBlock * info.channels, outputBlock * info.channels);
}

Status setUpDecoding(ZelInstance& instance)
{
    if (const Status status = decoderCreate(instance, instance.input->codecClassId))
        return status;
    if (const Status status = applyEmbeddedEffect(instance))
        return status;

    const uint16_t channels = instance.decoder->info.channels;
    if (instance.block->wOutputChannels != 0 && instance.block->wOutputChannels != channels)
        return errRaiseForInstance(ZPKERR_CHANNELS, channels, &instance);
    return setUpConversion(instance);
}

Status dcmpSeekToMarker(ZelInstance& instance)
{
    const SONDREL_DATA& block = *instance.block;
    if (block.lpMarker == nullptr || locationOf(block.dwInputType) != ZELTYPE_LOCATION_FILE)
        return ZPK_OK;

    ZEL_DECOMPRESS_MARKER marker;
    if (zprPtrIsBadRead(block.lpMarker, sizeof marker))
        return errRaiseForInstance(ZPKERR_MARKER_TYPE, secondaryOf(block.lpMarker), &instance);
    zprMemCopy(&marker, block.lpMarker, sizeof marker);
    if (marker.dwType != ZELMARKER_DECOMPRESS)
        return errRaiseForInstance(ZPKERR_MARKER_TYPE, marker.dwType, &instance);
    if (marker.dwSizeOf != sizeof marker)
        return errRaiseForInstance(ZPKERR_MARKER_SIZE, sizeof marker, &instance);

    instance.input->window.carry = marker.bPartialByte;
    return invawsndSeek(instance, marker.dwStartByte, marker.dwEndByte);
}

// ---- Frames ----

// Leaves the samples per channel that came of it, which may be none, in `frames`.
Status dcmpDecodeFrame(ZelInstance& instance, ReadWindow& in, int16_t* pcm, uint32_t& frames)
{
    if (in.end > largestCodedBuffer)
        return errRaiseForInstance(ZPKERR_BUFFER_TOO_LARGE, in.end + 1, &instance);

    CodecFrameRequest request = emptyFrameRequest();
    CodecDecodeRequest& decode = request.decode;
    decode.pcm = pcm;
    decode.coded = in.data;
    decode.size = static_cast<uint16_t>(in.end);
    decode.sizePlusOne = static_cast<uint16_t>(in.end + 1);
    decode.position = static_cast<uint16_t>(in.position);
    decode.partialByte = in.carry;

    if (const Status status = notifyStatus(instance, ZELSTATUS_FRAME_DONE))
        return status;
    if (const Status status = decoderDecodeFrame(*instance.decoder, request))
        return status;
    // The window and the room kept for a frame's samples rely on these; a decoder that says otherwise is at fault, and
    // its output cannot be used.
    if (decode.position < in.position || decode.position > in.end)
        return errRaiseForInstance(ZPKERR_DECODE, decode.position, &instance);
    if (decode.samplesProduced > instance.decoder->info.samplesPerFrame)
        return errRaiseForInstance(ZPKERR_DECODE, decode.samplesProduced, &instance);

    progressAdvance(instance, decode.position - in.position);
    in.position = decode.position;
    in.carry = decode.partialByte;
    frames = decode.samplesProduced;
    return ZPK_OK;
}

// The most sample frames that one call of the decoder can put into the work buffer.
uint32_t outputBlockLength(const ZelInstance& instance)
{
    const CodecServiceInfo& info = instance.decoder->info;
    if (instance.converter == nullptr)
        return info.samplesPerFrame;
    return resamplerOutputBlock(info.sampleRate, instance.output->samplingRate, info.samplesPerFrame);
}

Status decodeWindow(ZelInstance& instance, ReadWindow& in, WriteWindow& out)
{
    const OutputVars& output = *instance.output;
    const PcmFormat format = outputGetPcmFormat(output);
    const uint32_t roomNeeded = format.bits / 8u * output.channels * outputBlockLength(instance);
    int16_t* const work = instance.workBuffer.get();
    int16_t* const decoded = instance.converter != nullptr ? instance.converterBuffer.get() : work;

    // A decoder may spend a call on work of its own, reading and producing nothing, as one does whose next frame of
    // output needs the next coded frame. One that goes on so for as many calls as a frame has samples will never stop,
    // since it is offered the same bits each time, and its successes are taken for a failure to decode.
    uint32_t idleCalls = 0;
    for (;;) {
        if (const Status status = decoderCheckInput(*instance.decoder, in))
            return status;
        if (out.size - out.position < roomNeeded)
            return ZPKERR_NEED_OUTPUT;

        const ReadWindow before = in;
        uint32_t frames = 0;
        if (const Status status = dcmpDecodeFrame(instance, in, decoded, frames))
            return status;
        const bool idle = frames == 0 && in.position == before.position && in.carry == before.carry;
        idleCalls = idle ? idleCalls + 1 : 0;
        if (idleCalls >= instance.decoder->info.samplesPerFrame)
            return errRaiseForInstance(ZPKERR_DECODE, ZPR_OK, &instance);
        if (frames != 0 && instance.converter != nullptr)
            frames = resamplerProcess(*instance.converter, decoded, work, frames);

        const std::span pcm(reinterpret_cast<const uint8_t*>(work), pcmBytes(instance.decoder->info, frames));
        out.position += pcmConvert({}, pcm, format, {out.data + out.position, roomNeeded}).produced;
    }
}

// To the host, whatever fails in a frame step is a failure to decode.
Status runFrameStep(ZelInstance& instance)
{
    const Status status = dcmpDecodeFrames(instance);
    if (status == ZPKERR_NEED_INPUT || status == ZPKERR_NEED_OUTPUT || status == ZPKERR_ABORTED)
        return status;
    return errRaiseForInstance(ZPKERR_DECODE, status, &instance);
}

} // namespace

ModuleFunction dcmpSelectInputModule(uint32_t type)
{
    return chooseModule(inputModules, type);
}

ModuleFunction dcmpSelectOutputModule(uint32_t type)
{
    return chooseModule(outputModules, type);
}

Status dcmpSetup(SONDREL_DATA* block, ZelInstance*& instance, RequestMode mode)
{
    instance = nullptr;
    if (const Status status = validateZelData(block))
        return status;
    if (const Status status = zelInstanceCreate(*block, instance))
        return status;
    if (const Status status = pipelineOpenInput(*instance, dcmpSelectInputModule(block->dwInputType)))
        return status;

    // Only now is it known whether an input of no stated format is compressed.
    if (const Status status = isCompressed(block->dwInputType) ? setUpDecoding(*instance) : ZPK_OK)
        return status;

    const uint32_t start = playsSound(*block) ? ZELSTATUS_PLAY_START : ZELSTATUS_DECOMPRESS_START;
    if (const Status status = notifyStatus(*instance, start))
        return status;
    if (const Status status = pipelineOpenOutput(*instance, dcmpSelectOutputModule(block->dwOutputType), mode))
        return status;
    return dcmpSeekToMarker(*instance);
}

Status dcmpRun(ZelInstance& instance)
{
    // The codec is asked what it needs before the first status of the run, and the answer may depend on these.
    if (instance.decoder != nullptr)
        decoderApplyControls(*instance.decoder, *instance.block);
    if (playsSound(*instance.block))
        return errRaiseForInstance(ZPKERR_OUTPUT_IS_SOUND, instance.block->dwOutputType, &instance);
    return pipelineRun(instance, runFrameStep);
}

Status dcmpDecodeFrames(ZelInstance& instance)
{
    DecoderRecord* decoder = nullptr;
    if (const Status status = zelInstanceGetDecoder(instance, decoder))
        return status;
    return pipelineStep(instance, decodeWindow);
}

Status dcmpStartPlay(ZelInstance& instance)
{
    if (!playsSound(*instance.block))
        return errRaiseForInstance(ZPKERR_OUTPUT_NOT_SOUND, instance.block->dwOutputType, &instance);
    return soundoutEntry(instance.block, MODULE_FLUSH);
}

Status dcmpTeardown(ZelInstance& instance)
{
    playStop(instance);
    return pipelineRelease(instance, playsSound(*instance.block) ? ZELSTATUS_PLAY_END : ZELSTATUS_DECOMPRESS_END);
}

} // namespace zpk
