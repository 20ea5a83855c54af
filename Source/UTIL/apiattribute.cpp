// The two exports that reach a request's controls by number.
#include "Source/CMP/encoder.h"
#include "Source/DCMP/decoder.h"
#include "Source/SHARED/input.h"
#include "Source/SHARED/zelhndl.h"

#include <algorithm>
#include <cmath>

using namespace zpk;

namespace {

// Ids that hosts may use, and that stand for nothing.
constexpr uint32_t readsZero1 = 5;
constexpr uint32_t readsZero2 = 7;
constexpr uint32_t readsZeroWithCodec1 = 8;
constexpr uint32_t readsZeroWithCodec2 = 9;
constexpr uint32_t ignoresValue = 0x80003;

// Not a number counts as too high.
float limited(float value, float lowest, float highest)
{
    return value < highest ? std::max(value, lowest) : highest;
}

Status requireCodec(ZelInstance& instance)
{
    return zelInstanceGetCodec(instance) != nullptr ? ZPK_OK : ZPKERR_NO_CODEC;
}

Status findEncoder(ZelInstance& instance, EncoderRecord*& encoder)
{
    if (const Status status = requireCodec(instance))
        return status;
    return zelInstanceGetEncoder(instance, encoder);
}

// A request without a codec has its speaking rate and pitch in the block alone.
Status getControl(ZelInstance& instance, Status (*operation)(CodecRecord&, float*), float inBlock,
                  ZEL_ATTRIBUTE_COMMAND& command)
{
    float value = inBlock;
    CodecRecord* codec = zelInstanceGetCodec(instance);
    if (const Status status = codec != nullptr ? operation(*codec, &value) : ZPK_OK)
        return status;
    command.fValue = value;
    return ZPK_OK;
}

Status setControl(ZelInstance& instance, Status (*operation)(CodecRecord&, float), float value)
{
    CodecRecord* codec = zelInstanceGetCodec(instance);
    return codec != nullptr ? operation(*codec, value) : ZPK_OK;
}

template <typename Value>
Status getFromEncoder(ZelInstance& instance, Status (*operation)(EncoderRecord&, Value*),
                      ZEL_ATTRIBUTE_COMMAND& command)
{
    EncoderRecord* encoder = nullptr;
    if (const Status status = findEncoder(instance, encoder))
        return status;
    Value value = 0;
    if (const Status status = operation(*encoder, &value))
        return status;
    command.dwValue = value;
    return ZPK_OK;
}

Status setOnEncoder(ZelInstance& instance, Status (*operation)(EncoderRecord&, uint32_t), uint32_t value)
{
    EncoderRecord* encoder = nullptr;
    if (const Status status = findEncoder(instance, encoder))
        return status;
    return operation(*encoder, value);
}

Status setInputCarry(ZelInstance& instance, uint8_t carry)
{
    InputVars* input = nullptr;
    if (const Status status = requireCodec(instance))
        return status;
    if (const Status status = zelInstanceGetInput(instance, input))
        return status;
    input->window.carry = carry;
    return ZPK_OK;
}

Status getAttribute(ZelInstance& instance, ZEL_ATTRIBUTE_COMMAND& command)
{
    const SONDREL_DATA& block = *instance.block;
    switch (command.dwAttribute) {
    case ZELATTR_WARPED_LENGTH_FACTOR:
        return getControl(instance, decoderGetWarpedLengthFactor, block.fWarpedLengthFactor, command);
    case ZELATTR_RELATIVE_PITCH:
        return getControl(instance, decoderGetRelativePitch, block.fRelativePitch, command);
    case ZELATTR_ABSOLUTE_PITCH:
        return getControl(instance, decoderGetAbsolutePitch, block.fAbsolutePitch, command);
    case ZELATTR_SILENCE_WINDOW:
        return getFromEncoder(instance, encoderGetSilenceWindow, command);
    case ZELATTR_VOICE_TRIGGER_LEVEL:
        return getFromEncoder(instance, encoderGetVoiceTriggerLevel, command);
    case ZELATTR_AGC_REFERENCE_LEVEL:
        return getFromEncoder(instance, encoderGetAGCReferenceLevel, command);
    case ZELATTR_VOICE_STATE: {
        const Status status = getFromEncoder(instance, encoderGetVoiceState, command);
        command.dwValue = static_cast<uint32_t>(static_cast<int16_t>(command.dwValue)); // a state is signed
        return status;
    }
    case readsZero1:
    case readsZero2:
        return ZPK_OK;
    case readsZeroWithCodec1:
    case readsZeroWithCodec2:
        return requireCodec(instance);
    default:
        return errRaiseForInstance(ZPKERR_UNKNOWN_ATTRIBUTE, command.dwAttribute, &instance);
    }
}

// Speaking rate and pitch go into the block first, and stay there even if the codec refuses them.
Status setAttribute(ZelInstance& instance, const ZEL_ATTRIBUTE_COMMAND& command)
{
    SONDREL_DATA& block = *instance.block;
    const auto lowByte = static_cast<uint8_t>(command.dwValue);
    switch (command.dwAttribute) {
    case ZELATTR_WARPED_LENGTH_FACTOR:
        block.fWarpedLengthFactor = limited(command.fValue, MIN_WARPED_LENGTH_FACTOR, MAX_WARPED_LENGTH_FACTOR);
        return setControl(instance, decoderSetWarpedLengthFactor, block.fWarpedLengthFactor);
    case ZELATTR_RELATIVE_PITCH:
        block.wPitchMode = ZPK_PITCH_RELATIVE;
        block.fRelativePitch = limited(command.fValue, MIN_RELATIVE_PITCH, MAX_RELATIVE_PITCH);
        return setControl(instance, decoderSetRelativePitch, std::trunc(block.fRelativePitch));
    case ZELATTR_ABSOLUTE_PITCH:
        block.wPitchMode = ZPK_PITCH_ABSOLUTE;
        block.fAbsolutePitch = limited(command.fValue, MIN_ABSOLUTE_PITCH, MAX_ABSOLUTE_PITCH);
        return setControl(instance, decoderSetAbsolutePitch, block.fAbsolutePitch);
    case ZELATTR_SILENCE_WINDOW:
        return setOnEncoder(instance, encoderSetSilenceWindow, lowByte);
    case ZELATTR_VOICE_TRIGGER_LEVEL:
        return setOnEncoder(instance, encoderSetVoiceTriggerLevel, command.dwValue);
    case ZELATTR_AGC_REFERENCE_LEVEL_SET:
        return setOnEncoder(instance, encoderSetAGCReferenceLevel, command.dwValue);
    case ZELATTR_INPUT_PARTIAL_BYTE:
        return setInputCarry(instance, lowByte);
    case ignoresValue:
        return requireCodec(instance);
    default:
        return errRaiseForInstance(ZPKERR_UNKNOWN_ATTRIBUTE, command.dwAttribute, &instance);
    }
}

} // namespace

uint16_t ZPK_CALL utilQuistelGetAttribute(SONDREL_DATA* lpSondrelData, ZEL_ATTRIBUTE_COMMAND* lpCommand)
{
    ZelInstance* instance = nullptr;
    if (const Status status = zelInstanceFromBlock(lpSondrelData, instance))
        return status;
    if (!zprPtrCheck(lpCommand, sizeof *lpCommand))
        return ZPKERR_NULL_COMMAND;
    lpCommand->fValue = 0;
    lpCommand->dwValue = 0;
    return getAttribute(*instance, *lpCommand);
}

uint16_t ZPK_CALL utilQuistelSetAttribute(SONDREL_DATA* lpSondrelData, ZEL_ATTRIBUTE_COMMAND* lpCommand)
{
    if (zprPtrIsBadRead(lpCommand, sizeof *lpCommand))
        return ZPKERR_NULL_COMMAND;
    ZelInstance* instance = nullptr;
    if (const Status status = zelInstanceFromBlock(lpSondrelData, instance))
        return status;
    return setAttribute(*instance, *lpCommand);
}
