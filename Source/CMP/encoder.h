// The encoder wrapper: a compression's handle on its codec, with the voice effects and the voice-activity detector
// bound to it. Rate, sample size, channels, look-ahead and four-character code are read from `info`.
#pragma once

#include "Source/SHARED/codec_record.h"

namespace zpk {

struct WriteWindow;

struct EncoderRecord : CodecRecord {
    static constexpr uint32_t liveMagic = 0xC0DEC0DE;

    VadInstance* vad;           // null unless a voice-activity service has accepted the codec
    float recordLevelRemainder; // the fraction of a step that the last suggestion could not express
    uint16_t maxRecordScale = UINT8_MAX;
};

// The secondary code of a failure to allocate the record, the same on every platform: the size that hosts know for
// it, which is not this record's own on any of them.
constexpr uint32_t nominalEncoderSize = 476;

// Probes memory, so not for the frame loop.
Status encoderCheck(const EncoderRecord* encoder);

// Puts a record for the block's codec class into the instance's encoder slot. It stays there after a failure too.
Status encoderCreate(ZelInstance& instance);

// Empties the slot, if there is anything in it.
void encoderDestroy(ZelInstance& instance);

// The bytes of PCM that make one frame.
inline uint32_t encoderGetFrameBytes(const EncoderRecord& encoder)
{
    return encoder.info.bitsPerSample / 8u * encoder.info.samplesPerFrame * encoder.info.channels;
}

// The bytes of the smallest group of coded frames that ends on a byte boundary.
inline uint32_t encoderGetAlignedFrameBytes(const EncoderRecord& encoder)
{
    return encoder.info.maxBitsPerFrame * framesPerAlignedGroup(encoder.info) / 8;
}

// The nominal rate, in bits per second.
inline float encoderGetBitRate(const EncoderRecord& encoder)
{
    const CodecServiceInfo& info = encoder.info;
    return static_cast<float>(static_cast<double>(info.sampleRate) * info.averageBitsPerFrame / info.samplesPerFrame);
}

// The signal that the output is full if the window cannot take a frame of the greatest size.
Status encoderCheckOutputSpace(const EncoderRecord& encoder, const WriteWindow& window);

Status encoderEncodeFrame(EncoderRecord& encoder, CodecFrameRequest& request);
Status encoderApplyMimeon(EncoderRecord& encoder, const void* effectData);

// ---- Voice activity and gain control. Without a voice-activity service all but the last of these fail. ----

Status encoderGetSilenceWindow(EncoderRecord& encoder, uint16_t* window);
Status encoderSetSilenceWindow(EncoderRecord& encoder, uint32_t window);
Status encoderGetVoiceTriggerLevel(EncoderRecord& encoder, uint8_t* level);
Status encoderSetVoiceTriggerLevel(EncoderRecord& encoder, uint32_t level);
Status encoderGetVoiceState(EncoderRecord& encoder, uint16_t* state);
Status encoderGetAGCReferenceLevel(EncoderRecord& encoder, uint8_t* level);
Status encoderSetAGCReferenceLevel(EncoderRecord& encoder, uint32_t level);

// Replaces the present recording level by the one that the gain control would like next.
Status encoderGetNewRecordLevel(EncoderRecord& encoder, uint8_t* level);

// The top of the host's scale of recording levels.
Status encoderSetMaxRecordScale(EncoderRecord& encoder, uint32_t scale);

} // namespace zpk
