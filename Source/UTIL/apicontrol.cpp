// The exports that read and change the codec's side of a running request, and the one that makes comfort noise.
#include "Source/CMP/encoder.h"
#include "Source/DCMP/decoder.h"
#include "Source/SHARED/zelhndl.h"

using namespace zpk;

namespace {

// ---- An operation on one of the instance's records, which may be absent ----

template <typename Value>
Status perform(ZelInstance& instance, Status (*operation)(EncoderRecord&, Value), Value value)
{
    EncoderRecord* encoder = nullptr;
    if (const Status status = zelInstanceGetEncoder(instance, encoder))
        return status;
    return operation(*encoder, value);
}

template <typename Value>
Status perform(ZelInstance& instance, Status (*operation)(CodecRecord&, Value), Value value)
{
    DecoderRecord* decoder = nullptr;
    if (const Status status = zelInstanceGetDecoder(instance, decoder))
        return status;
    return operation(*decoder, value);
}

// ---- The same for a handle and a pointer from the host ----

template <typename Value>
Status checkGet(ZEL_INSTANCE_HANDLE handle, const Value* out, Status badPointer)
{
    if (const Status status = zelInstanceValidate(instanceOf(handle)))
        return status;
    return zprPtrCheck(out, sizeof *out) ? ZPK_OK : badPointer;
}

template <typename Operation, typename Value>
Status get(ZEL_INSTANCE_HANDLE handle, Operation operation, Value* out, Status badPointer)
{
    if (const Status status = checkGet(handle, out, badPointer))
        return status;
    return perform(*instanceOf(handle), operation, out);
}

template <typename Operation, typename Value>
Status set(ZEL_INSTANCE_HANDLE handle, Operation operation, Value value)
{
    if (const Status status = zelInstanceValidate(instanceOf(handle)))
        return status;
    return perform(*instanceOf(handle), operation, value);
}

// The block's values are applied before every frame, so they must follow what the host has set.
SONDREL_DATA& blockOf(ZEL_INSTANCE_HANDLE handle)
{
    return *instanceOf(handle)->block;
}

} // namespace

uint16_t ZPK_CALL zpkUtilityGetWarpedLengthFactor(ZEL_INSTANCE_HANDLE hInstance, float* lpWarpedLengthFactor)
{
    return get(hInstance, decoderGetWarpedLengthFactor, lpWarpedLengthFactor, ZPKERR_NULL_WARP);
}

uint16_t ZPK_CALL zpkUtilitySetWarpedLengthFactor(ZEL_INSTANCE_HANDLE hInstance, float fWarpedLengthFactor)
{
    if (const Status status = set(hInstance, decoderSetWarpedLengthFactor, fWarpedLengthFactor))
        return status;
    blockOf(hInstance).fWarpedLengthFactor = fWarpedLengthFactor;
    return ZPK_OK;
}

uint16_t ZPK_CALL zpkUtilityGetRelativePitch(ZEL_INSTANCE_HANDLE hInstance, float* lpRelativePitch)
{
    return get(hInstance, decoderGetRelativePitch, lpRelativePitch, ZPKERR_NULL_RELATIVE_PITCH);
}

uint16_t ZPK_CALL zpkUtilitySetRelativePitch(ZEL_INSTANCE_HANDLE hInstance, float fSemitones)
{
    if (const Status status = set(hInstance, decoderSetRelativePitch, fSemitones))
        return status;
    blockOf(hInstance).wPitchMode = ZPK_PITCH_RELATIVE;
    blockOf(hInstance).fRelativePitch = fSemitones;
    return ZPK_OK;
}

uint16_t ZPK_CALL zpkUtilityGetAbsolutePitch(ZEL_INSTANCE_HANDLE hInstance, float* lpAbsolutePitch)
{
    return get(hInstance, decoderGetAbsolutePitch, lpAbsolutePitch, ZPKERR_NULL_ABSOLUTE_PITCH);
}

uint16_t ZPK_CALL zpkUtilitySetAbsolutePitch(ZEL_INSTANCE_HANDLE hInstance, float fHertz)
{
    if (const Status status = set(hInstance, decoderSetAbsolutePitch, fHertz))
        return status;
    blockOf(hInstance).wPitchMode = ZPK_PITCH_ABSOLUTE;
    blockOf(hInstance).fAbsolutePitch = fHertz;
    return ZPK_OK;
}

uint16_t ZPK_CALL zpkUtilityGetCurrentEnergyLevel(ZEL_INSTANCE_HANDLE hInstance, uint8_t* lpEnergyLevel)
{
    if (const Status status = checkGet(hInstance, lpEnergyLevel, ZPKERR_NULL_ENERGY_LEVEL))
        return status;
    ZelInstance& instance = *instanceOf(hInstance);
    if (instance.decoder != nullptr)
        return codecGetCurrentEnergyLevel(*instance.decoder, lpEnergyLevel);

    EncoderRecord* encoder = nullptr;
    if (const Status status = zelInstanceGetEncoder(instance, encoder))
        return status;
    return codecGetCurrentEnergyLevel(*encoder, lpEnergyLevel);
}

uint16_t ZPK_CALL zpkUtilityGetVoiceState(ZEL_INSTANCE_HANDLE hInstance, uint16_t* lpVoiceState)
{
    return get(hInstance, encoderGetVoiceState, lpVoiceState, ZPKERR_NULL_VOICE_STATE);
}

uint16_t ZPK_CALL zpkUtilityGetVoiceTriggerLevel(ZEL_INSTANCE_HANDLE hInstance, uint8_t* lpTriggerLevel)
{
    return get(hInstance, encoderGetVoiceTriggerLevel, lpTriggerLevel, ZPKERR_NULL_TRIGGER_LEVEL);
}

uint16_t ZPK_CALL zpkUtilitySetVoiceTriggerLevel(ZEL_INSTANCE_HANDLE hInstance, uint32_t dwTriggerLevel)
{
    return set(hInstance, encoderSetVoiceTriggerLevel, dwTriggerLevel);
}

uint16_t ZPK_CALL zpkUtilityGetSilenceWindow(ZEL_INSTANCE_HANDLE hInstance, uint16_t* lpSilenceWindow)
{
    return get(hInstance, encoderGetSilenceWindow, lpSilenceWindow, ZPKERR_NULL_SILENCE_WINDOW);
}

uint16_t ZPK_CALL zpkUtilitySetSilenceWindow(ZEL_INSTANCE_HANDLE hInstance, uint32_t dwSilenceWindow)
{
    return set(hInstance, encoderSetSilenceWindow, dwSilenceWindow);
}

uint16_t ZPK_CALL zpkUtilityGetAGCReferenceLevel(ZEL_INSTANCE_HANDLE hInstance, uint8_t* lpReferenceLevel)
{
    return get(hInstance, encoderGetAGCReferenceLevel, lpReferenceLevel, ZPKERR_NULL_REFERENCE_LEVEL);
}

uint16_t ZPK_CALL zpkUtilitySetAGCReferenceLevel(ZEL_INSTANCE_HANDLE hInstance, uint32_t dwReferenceLevel)
{
    return set(hInstance, encoderSetAGCReferenceLevel, dwReferenceLevel);
}

uint16_t ZPK_CALL zpkUtilityGetNewRecordLevel(ZEL_INSTANCE_HANDLE hInstance, uint32_t dwCurrentLevel,
                                              uint8_t* lpSuggestedRecordLevel)
{
    if (const Status status = checkGet(hInstance, lpSuggestedRecordLevel, ZPKERR_NULL_RECORD_LEVEL))
        return status;
    *lpSuggestedRecordLevel = static_cast<uint8_t>(dwCurrentLevel);
    return perform(*instanceOf(hInstance), encoderGetNewRecordLevel, lpSuggestedRecordLevel);
}

uint16_t ZPK_CALL zpkUtilitySetMaxRecordScale(ZEL_INSTANCE_HANDLE hInstance, uint32_t dwMaxScale)
{
    return set(hInstance, encoderSetMaxRecordScale, dwMaxScale);
}

uint16_t ZPK_CALL zpkUtilityGenerateComfortNoise(SONDREL_DATA* lpSondrelData)
{
    ZelInstance* instance = nullptr;
    DecoderRecord* decoder = nullptr;
    if (const Status status = zelInstanceFromBlock(lpSondrelData, instance))
        return status;
    if (const Status status = zelInstanceGetDecoder(*instance, decoder))
        return status;

    SONDREL_DATA& block = *lpSondrelData;
    if (!isHostBuffer(block.dwOutputType))
        return ZPKERR_NOISE_NEEDS_BUFFER;
    if (uint64_t{block.dwOutputPosition} + decoderGetFrameBytes(*decoder) > block.dwOutputSize)
        return ZPKERR_OUTPUT_TOO_SMALL;
    if (!zprPtrCheck(block.lpOutputLocation, block.dwOutputSize))
        return ZPKERR_NOISE_BUFFER;

    uint8_t* const target = static_cast<uint8_t*>(block.lpOutputLocation) + block.dwOutputPosition;
    uint32_t bytes = 0;
    if (const Status status = decoderGenerateComfortNoise(*decoder, reinterpret_cast<int16_t*>(target), &bytes))
        return status;
    block.dwOutputPosition += bytes;
    return ZPK_OK;
}
