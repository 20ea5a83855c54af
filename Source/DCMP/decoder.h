// The decoder wrapper: a decompression's handle on its codec, with the voice effects bound to it.
// Rate, sample size, channels and frame length are read from `info`.
#pragma once

#include "Source/SHARED/codec_record.h"

namespace zpk {

struct ReadWindow;

struct DecoderRecord : CodecRecord {
    static constexpr uint32_t liveMagic = 0x0DEC0DEC;
};

// The secondary code of a failure to allocate the record: its size on 32 bits, the same on every platform.
constexpr uint32_t nominalDecoderSize = 460;

// Probes memory, so not for the frame loop.
Status decoderCheck(const DecoderRecord* decoder);

// Puts a record for that codec class into the instance's decoder slot. It stays there after a failure too.
Status decoderCreate(ZelInstance& instance, uint32_t classId);

// Empties the slot, if there is anything in it.
void decoderDestroy(ZelInstance& instance);

// The bytes of PCM in one decoded frame.
inline uint32_t decoderGetFrameBytes(const DecoderRecord& decoder)
{
    return decoder.info.bitsPerSample / 8u * decoder.info.samplesPerFrame * decoder.info.channels;
}

// Both give the signal that more input is needed if the bytes at hand end before the frame does.
Status decoderCheckInput(DecoderRecord& decoder, const ReadWindow& window);
Status decoderDecodeFrame(DecoderRecord& decoder, CodecFrameRequest& request);

// Writes one frame of background noise.
Status decoderGenerateComfortNoise(DecoderRecord& decoder, int16_t* pcm, uint32_t* bytes);

Status decoderSetMimeon(DecoderRecord& decoder, const void* effectData);

// ---- Speaking rate and pitch. The attribute calls try these on an encoder's record too, and are refused. ----

inline bool decoderCanWarp(const CodecRecord& record)
{
    return (record.info.capabilities & ZPR_CAN_WARP) != 0;
}

inline bool decoderHasPitchProcessor(const CodecRecord& record)
{
    return record.magic == DecoderRecord::liveMagic && record.effects != nullptr;
}

Status decoderGetWarpedLengthFactor(CodecRecord& record, float* factor);
Status decoderSetWarpedLengthFactor(CodecRecord& record, float factor);
Status decoderGetRelativePitch(CodecRecord& record, float* semitones);
Status decoderSetRelativePitch(CodecRecord& record, float semitones);
Status decoderGetAbsolutePitch(CodecRecord& record, float* hertz);
Status decoderSetAbsolutePitch(CodecRecord& record, float hertz);

// Gives the decoder the block's speaking rate and pitch, as far as it has those controls. A relative pitch is cut to
// whole semitones. A value that is refused leaves the one before it in force.
void decoderApplyControls(DecoderRecord& decoder, const SONDREL_DATA& block);

} // namespace zpk
