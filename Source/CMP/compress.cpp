// The compression pipeline.
#include "Source/CMP/compress.h"

#include "Source/CMP/cmpmisc.h"
#include "Source/CMP/encoder.h"
#include "Source/SHARED/funcio.h"
#include "Source/SHARED/invawsnd.h"
#include "Source/SHARED/outvawp.h"
#include "Source/SHARED/pcm_convert.h"
#include "Source/SHARED/soundin.h"

#include <algorithm>

namespace zpk {
namespace {

using namespace typeWord;

// clang-format off
constexpr ModuleChoice inputModules[] = {
    {file, invawsndCommand},
    {buffer, invawsndCommand},
    {file | buffer, invawsndCommand},
    {wave | file, invawsndCommand},
    {wave | buffer, invawsndCommand},
    {raw | file, invawsndCommand},
    {raw | buffer, invawsndCommand},
    {aiff | file, invawsndCommand},
    {aiff | buffer, invawsndCommand},
    {sound, soundinEntry},
    {wave | sound, soundinEntry},
    {raw | sound, soundinEntry},
    {wave | function, funcinEntry},
    {raw | function, funcinEntry},
};

constexpr ModuleChoice outputModules[] = {
    {wave | file | coded, outvawpEntry},
    {wave | buffer | coded, outvawpEntry},
    {raw | file | coded, outvawpEntry},
    {raw | buffer | coded, outvawpEntry},
    {raw | stream | coded, outvawpEntry},
    {wave | function | coded, funcoutEntry},
    {raw | function | coded, funcoutEntry},
};
// clang-format on

bool recordsSound(const SONDREL_DATA& block)
{
    return locationOf(block.dwInputType) == ZELTYPE_LOCATION_SOUND;
}

// ---- Set-up ----

// Any other call would reopen the sound card at every refill, and a recording of anything else would never end.
ModuleFunction cmpSelectInputModule(const SONDREL_DATA& block, RequestMode mode)
{
    const bool suitsMode = recordsSound(block) == (mode == RequestMode::Sound);
    return suitsMode ? chooseModule(inputModules, block.dwInputType) : nullptr;
}

Status validateMarker(SONDREL_DATA& block)
{
    ZEL_COMPRESS_MARKER marker;
    if (zprPtrIsBadRead(block.lpMarker, sizeof marker))
        return ZPK_OK;
    zprMemCopy(&marker, block.lpMarker, sizeof marker);
    if (marker.dwType != ZELMARKER_COMPRESS)
        return errRaiseForData(ZPKERR_MARKER_TYPE, marker.dwType, &block);
    if (marker.dwSizeOf != sizeof marker)
        return errRaiseForData(ZPKERR_MARKER_SIZE, sizeof marker, &block);
    return ZPK_OK;
}

Status cmpValidate(SONDREL_DATA* block)
{
    if (zelBlockValidate(block) != ZPKERR_NULL_BLOCK && isCompressed(block->dwInputType))
        return ZPKERR_ALREADY_COMPRESSED;
    if (const Status status = validateZelData(block))
        return status;

    if (block->dwCompressionSettings != 0 && block->dwCodecClassID != 0)
        return errRaiseForData(ZPKERR_CLASS_AND_SETTINGS, block->dwCompressionSettings, block);
    if (block->dwCompressionSettings == 0 && block->dwCodecClassID == 0)
        return errRaiseForData(ZPKERR_NO_CLASS, 0, block);
    if (block->wPitchMode != 0 || block->fRelativePitch != 0 || block->fWarpedLengthFactor != 0)
        return errRaiseForData(ZPKERR_CONTROLS_IN_COMPRESSION, 0, block);
    return validateMarker(*block);
}

// What the header says the input is. Anything but plain samples would be encoded as noise.
Status checkInputIsPcm(ZelInstance& instance)
{
    const InputVars& input = *instance.input;
    const uint32_t type = instance.block->dwInputType;
    if (isCompressed(type))
        return errRaiseForInstance(ZPKERR_ALREADY_COMPRESSED, type, &instance);
    if (input.dataKind != ZPK_DATA_PCM)
        return errRaiseForInstance(ZPKERR_INPUT_FORMAT, type, &instance);
    if (input.bitsPerSample != 8 && input.bitsPerSample != 16)
        return errRaiseForInstance(ZPKERR_INPUT_SAMPLE_SIZE, input.bitsPerSample, &instance);
    return ZPK_OK;
}

Status applyEffect(ZelInstance& instance)
{
    const SONDREL_DATA& block = *instance.block;
    if (block.lpMimeon == nullptr)
        return ZPK_OK;
    if (zprPtrIsBadRead(block.lpMimeon, std::max<size_t>(block.dwMimeonSize, 1)))
        return errRaiseForInstance(ZPKERR_NULL_MIMEON_DATA, secondaryOf(block.lpMimeon), &instance);
    return encoderApplyMimeon(*instance.encoder, block.lpMimeon);
}

// The input goes into the work buffer, and from there, if there is a converter, into the converter's buffer.
Status setUpConversion(ZelInstance& instance)
{
    const CodecServiceInfo& info = instance.encoder->info;
    const uint32_t rate = instance.input->samplingRate;
    if (rate != info.sampleRate) {
        const ResamplerSettings settings{.inputRate = rate,
                                         .outputRate = info.sampleRate,
                                         .inputBlock = rateScaleFloor(rate, info.sampleRate, info.samplesPerFrame),
                                         .outputBlock = info.samplesPerFrame,
                                         .channels = info.channels};
        if (const int32_t result = resamplerCreate(instance.converter, settings))
            return errRaiseForInstance(ZPKERR_RESAMPLER, result, &instance);
        instance.converterBlock = settings.inputBlock;
    }
    return pipelineAllocateBuffers(instance, uint32_t{info.samplesPerFrame} * info.channels,
                                   cmpBlockLength(instance) * info.channels);
}

Status setUpEncoding(ZelInstance& instance)
{
    if (const Status status = checkInputIsPcm(instance))
        return status;
    if (const Status status = encoderCreate(instance))
        return status;
    if (const Status status = applyEffect(instance))
        return status;

    const uint16_t channels = instance.encoder->info.channels;
    const uint16_t stated = instance.block->wInputChannels;
    if ((stated != 0 && stated != channels) || instance.input->channels != channels)
        return errRaiseForInstance(ZPKERR_CHANNELS, channels, &instance);
    return setUpConversion(instance);
}

// ---- Frames ----

Status cmpEncodeOneFrame(ZelInstance& instance, const int16_t* pcm, WriteWindow& out)
{
    if (out.size > largestCodedBuffer)
        return errRaiseForInstance(ZPKERR_BUFFER_TOO_LARGE, out.size, &instance);

    CodecFrameRequest request = emptyFrameRequest();
    CodecEncodeRequest& encode = request.encode;
    encode.pcm = pcm;
    encode.coded = out.data;
    encode.size = static_cast<uint16_t>(out.size);
    encode.sizePlusOne = static_cast<uint16_t>(out.size + 1);
    encode.position = static_cast<uint16_t>(out.position);
    encode.partialByte = out.carry;

    EncoderRecord& encoder = *instance.encoder;
    if (const Status status = encoderEncodeFrame(encoder, request))
        return status;
    // A frame that the codec says ends beyond the buffer cannot be in it, and no position may point there.
    if (encode.position > out.size || (encode.position == out.size && encode.partialByte != 0))
        return errRaiseForInstance(ZPKERR_ENCODE, encode.position, &instance);
    if ((encoder.info.capabilities & ZPR_REPORTS_ENERGY) != 0) {
        uint8_t level = 0;
        codecGetCurrentEnergyLevel(encoder, &level);
    }
    if (const Status status = notifyStatus(instance, ZELSTATUS_FRAME_DONE))
        return status;

    out.position = encode.position;
    out.carry = encode.partialByte;
    ++instance.output->codedFrames;
    return ZPK_OK;
}

} // namespace

uint32_t cmpBlockLength(const ZelInstance& instance)
{
    return instance.converter != nullptr ? instance.converterBlock : instance.encoder->info.samplesPerFrame;
}

const int16_t* cmpTakeBlock(ZelInstance& instance, ReadWindow& in, uint32_t frames)
{
    const InputVars& input = *instance.input;
    const CodecServiceInfo& info = instance.encoder->info;
    const PcmFormat from = inputGetPcmFormat(input);
    const PcmFormat to = instance.converter != nullptr ? PcmFormat{} : PcmFormat{.bits = info.bitsPerSample};
    int16_t* const work = instance.workBuffer.get();

    const uint32_t bytes = frames * inputGetFrameBytes(input);
    pcmConvert(from, {in.data + in.position, bytes}, to, {reinterpret_cast<uint8_t*>(work), pcmBytes(info, frames)});
    in.position += bytes;
    progressAdvance(instance, bytes);

    if (instance.converter == nullptr)
        return work;
    int16_t* const resampled = instance.converterBuffer.get();
    return resamplerProcess(*instance.converter, work, resampled, frames) != 0 ? resampled : nullptr;
}

Status cmpEncodeWindow(ZelInstance& instance, ReadWindow& in, WriteWindow& out, bool toTheEnd)
{
    const uint32_t frameBytes = inputGetFrameBytes(*instance.input);
    const uint32_t block = cmpBlockLength(instance);
    const uint32_t shortestBlock = toTheEnd && instance.converter != nullptr ? 1 : block;
    for (;;) {
        const uint32_t frames = std::min(block, unreadBytes(in) / frameBytes);
        if (frames < shortestBlock && toTheEnd)
            return ZPKERR_NEED_INPUT;
        if (const Status status = encoderCheckOutputSpace(*instance.encoder, out))
            return status;
        if (frames < shortestBlock)
            return ZPKERR_NEED_INPUT;

        const int16_t* pcm = cmpTakeBlock(instance, in, frames);
        if (const Status status = pcm != nullptr ? cmpEncodeOneFrame(instance, pcm, out) : ZPK_OK)
            return status;
    }
}

Status cmpEncodeFrames(ZelInstance& instance)
{
    EncoderRecord* encoder = nullptr;
    if (const Status status = zelInstanceGetEncoder(instance, encoder))
        return status;
    return pipelineStep(instance, [](ZelInstance& request, ReadWindow& in, WriteWindow& out) {
        return cmpEncodeWindow(request, in, out, false);
    });
}

Status cmpSetup(SONDREL_DATA* block, ZelInstance*& instance, RequestMode mode)
{
    instance = nullptr;
    if (const Status status = cmpValidate(block))
        return status;
    if (block->dwCompressionSettings != 0)
        block->dwCodecClassID = block->dwCompressionSettings;

    if (const Status status = zelInstanceCreate(*block, instance))
        return status;
    if (const Status status = pipelineOpenInput(*instance, cmpSelectInputModule(*block, mode)))
        return status;
    if (const Status status = setUpEncoding(*instance))
        return status;
    if (const Status status = pipelineOpenOutput(*instance, chooseModule(outputModules, block->dwOutputType), mode))
        return status;

    const uint32_t start = recordsSound(*block) ? ZELSTATUS_RECORD_START : ZELSTATUS_COMPRESS_START;
    if (const Status status = notifyStatus(*instance, start))
        return status;
    return cmpmiscFinishFileInput(*instance);
}

Status cmpStartRecord(ZelInstance& instance)
{
    return instance.inputModule(instance.block, MODULE_REFILL);
}

Status cmpRun(ZelInstance& instance)
{
    if (recordsSound(*instance.block))
        return errRaiseForInstance(ZPKERR_INPUT_TYPE, instance.block->dwInputType, &instance);
    const Status status = pipelineRun(instance, cmpEncodeFrames);
    if (status != ZPK_OK || !instance.output->done)
        return status;

    // The frames that the encoder still holds follow in this call, or in the next ones if the host's buffer fills up,
    // so that a piecewise host gets them all before it frees the request.
    const Status drained = cmpmiscFlushInput(instance);
    instance.output->done = drained == ZPK_OK || drained == ZPKERR_OUTPUT_FULL;
    return drained;
}

Status cmpTeardown(ZelInstance& instance)
{
    Status drained = ZPK_OK;
    // The drain goes on here for a host that frees the request before its input has ended, and after a one-shot
    // call's buffer has filled up.
    if (instance.encoder != nullptr && instance.output != nullptr && instance.output->done) {
        drained = cmpmiscFlushInput(instance);
        // A full host buffer is still completed, so that the host can use what did fit.
        instance.output->done = drained == ZPK_OK || drained == ZPKERR_OUTPUT_FULL;
    }
    const uint32_t end = recordsSound(*instance.block) ? ZELSTATUS_RECORD_END : ZELSTATUS_COMPRESS_END;
    const Status released = pipelineRelease(instance, end);
    return drained != ZPK_OK ? drained : released;
}

} // namespace zpk
