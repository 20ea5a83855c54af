// The decoder wrapper.
#include "Source/DCMP/decoder.h"

#include "Source/SHARED/input.h"
#include "Source/SHARED/zelhndl.h"

#include <cmath>

namespace zpk {
namespace {

// Keeps a decompression's codec record in the instance's decoder slot: decoderCreate fills the
// slot and opens the codec, decoderDestroy closes and frees it. In between, the frame loop asks
// decoderCheckInput whether enough bits are at hand and then calls decoderDecodeFrame. The setters
// for rate and pitch refuse a record without that control through notSupported, before the service
// is called.
Status notSupported(CodecRecord& record, SourcePlace place = SourcePlace::here())
{
    return errRaiseForInstance(ZPKERR_NOT_SUPPORTED, 0, record.instance, place);
}

} // namespace

Status decoderCreate(ZelInstance& instance, uint32_t classId)
{
    Owned<DecoderRecord> created;
    if (allocate(instance.memory, created) != ZPK_OK)
        return errRaiseForInstance(ZPKERR_ALLOC_DECODER, nominalDecoderSize, &instance);
    // The slot owns the record before codecOpen runs, so a failed open leaves it where
    // decoderDestroy will find it.
    instance.decoder = created.release();

    DecoderRecord& decoder = *instance.decoder;
    decoder.magic = DecoderRecord::liveMagic;
    decoder.instance = &instance;
    return codecOpen(decoder, classId, false);
}

void decoderDestroy(ZelInstance& instance)
{
    if (instance.decoder == nullptr)
        return;
    codecClose(*instance.decoder);
    destroyRecord(instance.memory, &instance.decoder);
}

Status decoderCheck(const DecoderRecord* decoder)
{
    // The probe must come first, since the magic test reads the record.
    if (!zprPtrCheck(decoder, sizeof(DecoderRecord)))
        return ZPKERR_NULL_DECODER;
    return hasMagic(decoder) ? ZPK_OK : ZPKERR_BAD_DECODER;
}

Status decoderCheckInput(DecoderRecord& decoder, const ReadWindow& window)
{
    uint16_t needsWholeFrame = 0;
    zprCodecNeedsWholeFrame(decoder.codec, &needsWholeFrame); // without an answer, Decode itself will tell
    // Counted on 64 bits so that the product cannot wrap. With a minimum of 189 bits, 23 unread
    // bytes (184 bits) are too short and 24 (192 bits) are enough.
    const bool tooShort = uint64_t{unreadBytes(window)} * 8 < decoder.info.minBitsPerFrame;
    return needsWholeFrame != 0 && tooShort ? ZPKERR_NEED_INPUT : ZPK_OK;
}

Status decoderDecodeFrame(DecoderRecord& decoder, CodecFrameRequest& request)
{
    const Status status = zprCodecDecode(decoder.codec, &request);
    // Running out of input is a normal signal, which callers compare with ZPKERR_NEED_INPUT to
    // fetch more, so it must not become ZPKERR_DECODE.
    if (status == ZPRERR_NEED_INPUT)
        return ZPKERR_NEED_INPUT;
    return codecResult(decoder, status, ZPKERR_DECODE);
}

Status decoderGenerateComfortNoise(DecoderRecord& decoder, int16_t* pcm, uint32_t* bytes)
{
    if ((decoder.info.capabilities & ZPR_CAN_COMFORT_NOISE) == 0)
        return notSupported(decoder);

    CodecFrameRequest request = emptyFrameRequest();
    request.decode.pcm = pcm;
    // On failure the caller's byte count is left as it was.
    if (const Status status =
            codecResult(decoder, zprCodecGenerateComfortNoise(decoder.codec, &request), ZPKERR_COMFORT_NOISE))
        return status;
    *bytes = pcmBytes(decoder.info, request.decode.samplesProduced);
    return ZPK_OK;
}

Status decoderSetMimeon(DecoderRecord& decoder, const void* effectData)
{
    if (const Status status = decoderCheck(&decoder))
        return status;
    return codecApplyMimeon(decoder, effectData);
}

Status decoderGetWarpedLengthFactor(CodecRecord& record, float* factor)
{
    return codecResult(record, zprCodecGetWarpedLengthFactor(record.codec, factor), ZPKERR_GET_WARP);
}

Status decoderSetWarpedLengthFactor(CodecRecord& record, float factor)
{
    if (!decoderCanWarp(record))
        return notSupported(record);
    return codecResult(record, zprCodecSetWarpedLengthFactor(record.codec, factor), ZPKERR_SET_WARP);
}

Status decoderGetRelativePitch(CodecRecord& record, float* semitones)
{
    return codecResult(record, zprEffectGetRelativePitch(record.effects, semitones), ZPKERR_GET_RELATIVE_PITCH);
}

Status decoderSetRelativePitch(CodecRecord& record, float semitones)
{
    if (!decoderHasPitchProcessor(record))
        return notSupported(record);
    return codecResult(record, zprEffectSetRelativePitch(record.effects, semitones), ZPKERR_SET_RELATIVE_PITCH);
}

Status decoderGetAbsolutePitch(CodecRecord& record, float* hertz)
{
    return codecResult(record, zprEffectGetAbsolutePitch(record.effects, hertz), ZPKERR_GET_ABSOLUTE_PITCH);
}

Status decoderSetAbsolutePitch(CodecRecord& record, float hertz)
{
    if (!decoderHasPitchProcessor(record))
        return notSupported(record);
    return codecResult(record, zprEffectSetAbsolutePitch(record.effects, hertz), ZPKERR_SET_ABSOLUTE_PITCH);
}

void decoderApplyControls(DecoderRecord& decoder, const SONDREL_DATA& block)
{
    // The capability is tested here as well, so that a decoder without the control does not raise
    // ZPKERR_NOT_SUPPORTED on each run.
    if (decoderCanWarp(decoder))
        decoderSetWarpedLengthFactor(decoder, block.fWarpedLengthFactor);
    if (!decoderHasPitchProcessor(decoder))
        return;
    // Just one of the two pitches is set. The relative one is cut towards zero: 2.9 gives 2 and
    // -1.7 gives -1.
    if (block.wPitchMode != 0)
        decoderSetAbsolutePitch(decoder, block.fAbsolutePitch);
    else
        decoderSetRelativePitch(decoder, std::trunc(block.fRelativePitch));
}

} // namespace zpk
