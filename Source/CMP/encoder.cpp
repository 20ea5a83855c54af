// The encoder wrapper.
#include "Source/CMP/encoder.h"

#include "Source/SHARED/input.h"
#include "Source/SHARED/zelhndl.h"
#include "codechost/binding.h"

#include <algorithm>
#include <cmath>

namespace zpk {
namespace {

// One move of the recording level. The limits are in 256ths of the host's scale.
float nextRecordLevel(float level, int16_t change, uint16_t maxScale)
{
    constexpr float changeUnit = 0.00025F;
    const float unit = static_cast<float>(maxScale) / 256;
    const float deadBand = 0.001F * unit;
    const float minStep = 0.95F * unit;
    const float maxStep = 2 * unit;
    const float lowest = 25 * unit;
    const float highest = 250 * unit;

    const float direction = change < 0 ? -1 : 1;
    const float gain = 1 + static_cast<float>(std::abs(change)) * changeUnit;
    float next = change < 0 ? level / gain : level * gain;

    const float step = std::abs(next - level);
    if (step > deadBand && step < minStep)
        next = level + direction * minStep;
    else if (step > maxStep)
        next = level + direction * maxStep;
    return std::clamp(next, lowest, highest);
}

} // namespace

Status encoderCreate(ZelInstance& instance)
{
    Owned<EncoderRecord> created;
    if (allocate(instance.memory, created) != ZPK_OK)
        return errRaiseForInstance(ZPKERR_ALLOC_ENCODER, nominalEncoderSize, &instance);
    instance.encoder = created.release();

    EncoderRecord& encoder = *instance.encoder;
    encoder.magic = EncoderRecord::liveMagic;
    encoder.instance = &instance;
    if (const Status status = codecOpen(encoder, instance.block->dwCodecClassID, true))
        return status;

    if (zprVadBind(instance.memory, instance.plugins, instance.vads, encoder.codec, &encoder.vad) != ZPK_OK)
        encoder.vad = nullptr;
    return ZPK_OK;
}

void encoderDestroy(ZelInstance& instance)
{
    if (instance.encoder == nullptr)
        return;
    codecClose(*instance.encoder);
    destroyRecord(instance.memory, &instance.encoder);
}

Status encoderCheckOutputSpace(const EncoderRecord& encoder, const WriteWindow& window)
{
    const int64_t freeBits = (int64_t{window.size} - window.position) * 8 - window.carry;
    return freeBits < encoder.info.maxBitsPerFrame ? ZPKERR_NEED_OUTPUT : ZPK_OK;
}

Status encoderEncodeFrame(EncoderRecord& encoder, CodecFrameRequest& request)
{
    return codecResult(encoder, zprCodecEncode(encoder.codec, &request), ZPKERR_ENCODE);
}

Status encoderApplyMimeon(EncoderRecord& encoder, const void* effectData)
{
    if (const Status status = encoderCheck(&encoder))
        return status;
    return codecApplyMimeon(encoder, effectData);
}

Status encoderGetSilenceWindow(EncoderRecord& encoder, uint16_t* window)
{
    return codecResult(encoder, zprVadGetSilenceWindow(encoder.vad, window), ZPKERR_GET_SILENCE_WINDOW);
}

Status encoderSetSilenceWindow(EncoderRecord& encoder, uint32_t window)
{
    return codecResult(encoder, zprVadSetSilenceWindow(encoder.vad, window), ZPKERR_SET_SILENCE_WINDOW);
}

Status encoderGetVoiceTriggerLevel(EncoderRecord& encoder, uint8_t* level)
{
    return codecResult(encoder, zprVadGetVoiceTriggerLevel(encoder.vad, level), ZPKERR_GET_TRIGGER_LEVEL);
}

Status encoderSetVoiceTriggerLevel(EncoderRecord& encoder, uint32_t level)
{
    return codecResult(encoder, zprVadSetVoiceTriggerLevel(encoder.vad, level), ZPKERR_SET_TRIGGER_LEVEL);
}

Status encoderGetVoiceState(EncoderRecord& encoder, uint16_t* state)
{
    return codecResult(encoder, zprVadGetVoiceState(encoder.vad, state), ZPKERR_GET_VOICE_STATE);
}

Status encoderGetAGCReferenceLevel(EncoderRecord& encoder, uint8_t* level)
{
    *level = 0;
    return codecResult(encoder, zprVadGetAGCReferenceLevel(encoder.vad, level), ZPKERR_GET_REFERENCE_LEVEL);
}

Status encoderSetAGCReferenceLevel(EncoderRecord& encoder, uint32_t level)
{
    return codecResult(encoder, zprVadSetAGCReferenceLevel(encoder.vad, level), ZPKERR_SET_REFERENCE_LEVEL);
}

Status encoderGetNewRecordLevel(EncoderRecord& encoder, uint8_t* level)
{
    int16_t change = 0;
    if (const Status status =
            codecResult(encoder, zprVadGetNewRecordLevel(encoder.vad, &change), ZPKERR_GET_RECORD_LEVEL))
        return status;

    const float present = static_cast<float>(*level) + encoder.recordLevelRemainder;
    const float next = nextRecordLevel(present, change, encoder.maxRecordScale);
    const float whole = std::trunc(next);
    encoder.recordLevelRemainder = next - whole;
    *level = static_cast<uint8_t>(static_cast<uint32_t>(whole));
    return ZPK_OK;
}

Status encoderSetMaxRecordScale(EncoderRecord& encoder, uint32_t scale)
{
    encoder.maxRecordScale = static_cast<uint16_t>(scale);
    return ZPK_OK;
}

Status encoderCheck(const EncoderRecord* encoder)
{
    if (!zprPtrCheck(encoder, sizeof(EncoderRecord)))
        return ZPKERR_NULL_ENCODER;
    return hasMagic(encoder) ? ZPK_OK : ZPKERR_BAD_ENCODER;
}

} // namespace zpk
