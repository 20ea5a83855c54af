// Choosing a codec service from the registry, and binding the other services to the instance made on it.
#pragma once

#include "codechost/attached_service.h"

namespace zpk {

// Which figure of CodecServiceInfo decides among the services of a class.
enum class Criterion : uint16_t {
    LowestEncodeCost = 1, // of equals, the first
    LowestDecodeCost = 2, // of equals, the first
    HighestQuality = 3,   // of equals, the last
};

// The choice starts from these and takes only a service that does better: at least this quality, less than this cost.
constexpr float leastQuality = 0;
constexpr float costLimit = 32767;

// Rates and durations are divided by the rate and the frame length; a frame of samples takes no bytes without a sample
// size, and a coded frame of no bits never moves a decoder on. A service that lacks any of them is neither listed nor
// chosen. Nor is one of a later interface than the host's, or one whose quality or decoding cost the toolkit's choices
// would never take (NaN among them): a class listed for it would have no service to give. The encoding cost is asked
// for by no choice of the toolkit's, so it may be anything.
constexpr bool isUsableCodec(const CodecServiceInfo& info)
{
    return info.sampleRate != 0 && info.samplesPerFrame != 0 && info.bitsPerSample != 0 && info.maxBitsPerFrame != 0 &&
           info.interfaceVersion <= ZPR_INTERFACE_VERSION && info.quality >= leastQuality &&
           info.decodeCost < costLimit;
}

// Makes an instance on the best encoder or decoder service of a class, and leaves that service's record in *info.
// ZPRERR_NO_MORE if the class has none. Releasing the instance gives up its reference on the service.
Status zprCodecSelect(ErrorRecord* errors, CodecManager* codecs, PluginManager* plugins, uint32_t classId, bool encode,
                      Criterion criterion, CodecInstance** out, CodecServiceInfo* info);

// The class of the first decoder that has `tag` as its four-character code or its WAV format tag, or ZPRERR_NO_MORE.
Status zprCodecFindClassByTag(PluginManager* plugins, uint32_t tag, uint32_t* classId);

// Attach the first service that accepts the codec, or give ZPRERR_NO_MORE. The new instance needs no release of its
// own: it goes when the codec instance does, before the contexts, and the one bound last goes first.
Status zprVadBind(MemManager* memory, PluginManager* plugins, VadManager* manager, CodecInstance* codec,
                  VadInstance** out);
Status zprEffectBind(MemManager* memory, PluginManager* plugins, EffectManager* manager, CodecInstance* codec,
                     EffectInstance** out);

} // namespace zpk
