// The plug-in's entry points and its three services: encoder, decoder and voice activity.
#include "decoder.h"
#include "encoder.h"
#include "status.h"
#include "voice_activity.h"

#include <new>
#include <utility>

namespace vocoder {
namespace {

constexpr uint32_t classId = 0x01000013;
constexpr uint16_t compatibilityNumber = 20;
constexpr uint32_t codecCode = ZPR_FOURCC('H', 'V', '2', '4');
constexpr uint16_t ownFormatTag = 0x5648; // never written: the toolkit's files name their codec by its code

// The two codec services are one class, and so have one description.
constexpr CodecServiceInfo codecInfo{
    .interfaceVersion = ZPR_INTERFACE_VERSION,
    .versionText = "1.0.0",
    .classId = classId,
    .variantKey = 1,
    .sampleRate = sampleRate,
    .bitsPerSample = 16,
    .samplesPerFrame = frameLength,
    .channels = 1,
    .minBitsPerFrame = frameBits,
    .averageBitsPerFrame = frameBits,
    .maxBitsPerFrame = frameBits,
    .primingFrames = lookAheadFrames,
    .description = "Speech at 2400 bit/s: a linear-prediction envelope over harmonics and noise",
    .quality = 1,
    .encodeCost = 1,
    .decodeCost = 1,
    .fourcc = codecCode,
    .name = "Harmonic vocoder",
    .capabilities = ZPR_CAN_WARP | ZPR_CAN_COMFORT_NOISE | ZPR_REPORTS_ENERGY,
    .minWarp = minWarp,
    .maxWarp = maxWarp,
};
constexpr VadServiceInfo vadInfo{ZPR_VAD_KIND};

template <typename Value>
uint16_t answer(Value* out, const Value& value)
{
    if (out == nullptr)
        return BadArgument;
    *out = value;
    return ZPR_OK;
}

template <typename... Arguments>
uint16_t notSupported(Arguments...)
{
    return ZPRERR_NOT_SUPPORTED;
}

template <typename Info, const Info& info>
uint16_t getInfo(uint16_t /*index*/, void* out)
{
    return answer(static_cast<Info*>(out), info);
}

uint16_t identify(uint32_t query, void* out)
{
    if (query == ZPR_IDENTIFY_CLASS)
        answer(static_cast<uint32_t*>(out), classId);
    return compatibilityNumber;
}

uint16_t getIdentifyFunction(CodecIdentifyFunction* out)
{
    return answer(out, &identify);
}

uint16_t getCodecTags(uint32_t* code, uint16_t* formatTag)
{
    const uint16_t status = answer(code, codecCode);
    return status != ZPR_OK ? status : answer(formatTag, ownFormatTag);
}

template <typename Kind>
uint16_t create(uint16_t /*index*/, CodecContext** context)
{
    if (context == nullptr)
        return BadArgument;
    *context = new (std::nothrow) Kind;
    if (*context == nullptr)
        return NoMemory;
    return ZPR_OK;
}

template <typename Kind>
uint16_t destroy(CodecContext** context)
{
    if (context == nullptr || contextAs<Kind>(*context) == nullptr)
        return BadArgument;
    delete contextAs<Kind>(std::exchange(*context, nullptr));
    return ZPR_OK;
}

// A member of an encoder or a decoder as an operation on its context.
template <typename Kind, auto member, typename... Arguments>
uint16_t call(CodecContext* context, Arguments... arguments)
{
    Kind* self = contextAs<Kind>(context);
    if (self == nullptr)
        return BadArgument;
    return (self->*member)(arguments...);
}

uint16_t getEnergyLevel(CodecContext* context, uint8_t* level)
{
    if (contextAs<Encoder>(context) == nullptr && contextAs<Decoder>(context) == nullptr)
        return BadArgument;
    return answer(level, static_cast<Context*>(context)->energyLevel());
}

template <typename Kind>
constexpr CodecDescriptor codecService(uint32_t type)
{
    constexpr bool encodes = std::is_same_v<Kind, Encoder>;
    return {
        .common = {type, sizeof(CodecDescriptor), sizeof codecInfo, getInfo<CodecServiceInfo, codecInfo>,
                   getIdentifyFunction},
        .GetCodecTags = getCodecTags,
        .CreateEncoder = encodes ? create<Encoder> : notSupported<uint16_t, CodecContext**>,
        .Encode = call<Encoder, &Encoder::encode>,
        .DestroyEncoder = destroy<Encoder>,
        .GetEnergyLevel = getEnergyLevel,
        .CreateDecoder = encodes ? notSupported<uint16_t, CodecContext**> : create<Decoder>,
        .Decode = call<Decoder, &Decoder::decode>,
        .DestroyDecoder = destroy<Decoder>,
        .NeedsWholeFrame = call<Decoder, &Decoder::needsWholeFrame>,
        .SetWarpedLengthFactor = call<Decoder, &Decoder::setWarp>,
        .GetWarpedLengthFactor = call<Decoder, &Decoder::getWarp>,
        .PrepareComfortNoise = call<Decoder, &Decoder::prepareComfortNoise>,
    };
}

uint16_t acceptOwnCodec(CodecIdentifyFunction codec)
{
    if (codec != identify)
        return ForeignCodec;
    return ZPR_OK;
}

template <auto setting, typename Value>
uint16_t getSetting(CodecContext* encoder, Value* out)
{
    const VoiceActivity* activity = VoiceActivity::of(encoder);
    if (activity == nullptr)
        return NotAttached;
    return answer(out, activity->*setting);
}

template <auto setting, typename Value>
uint16_t setSetting(CodecContext* encoder, Value value)
{
    VoiceActivity* activity = VoiceActivity::of(encoder);
    if (activity == nullptr)
        return NotAttached;
    using Stored = std::remove_reference_t<decltype(activity->*setting)>;
    if (!std::in_range<Stored>(value))
        return OutOfRange;
    activity->*setting = static_cast<Stored>(value);
    return ZPR_OK;
}

constexpr CodecDescriptor encoderService = codecService<Encoder>(ZPR_SERVICE_ENCODER);
constexpr CodecDescriptor decoderService = codecService<Decoder>(ZPR_SERVICE_DECODER);
constexpr VadDescriptor vadService{
    .common = {ZPR_SERVICE_VAD, sizeof(VadDescriptor), sizeof vadInfo, getInfo<VadServiceInfo, vadInfo>, notSupported,
               acceptOwnCodec},
    .AttachContext = VoiceActivity::attach,
    .DetachContext = VoiceActivity::detach,
    .SetSilenceWindow = setSetting<&VoiceActivity::silenceWindow>,
    .GetSilenceWindow = getSetting<&VoiceActivity::silenceWindow>,
    .SetVoiceTriggerLevel = setSetting<&VoiceActivity::triggerLevel>,
    .GetVoiceTriggerLevel = getSetting<&VoiceActivity::triggerLevel>,
    .GetVoiceState = getSetting<&VoiceActivity::voiceState>,
    .SetAGCReferenceLevel = setSetting<&VoiceActivity::referenceLevel>,
    .GetAGCReferenceLevel = getSetting<&VoiceActivity::referenceLevel>,
    .SetRecordLevelChange = setSetting<&VoiceActivity::recordLevelChange>,
    .GetRecordLevelChange = getSetting<&VoiceActivity::recordLevelChange>,
};

constexpr const ServiceDescriptor* allServices[] = {&encoderService.common, &decoderService.common, &vadService.common};

} // namespace
} // namespace vocoder

uint16_t ZuvodaQuery(uint32_t hostVersion, uint32_t* pluginVersion, uint16_t* serviceCount, ServiceList* services)
{
    if (hostVersion < ZPR_INTERFACE_VERSION)
        return ZPRERR_INTERFACE_VERSION;
    *pluginVersion = ZPR_INTERFACE_VERSION;
    *serviceCount = std::size(vocoder::allServices);
    *services = vocoder::allServices;
    return ZPR_OK;
}

void ZuvodaUnQuery(ServiceList /*services*/) {}
