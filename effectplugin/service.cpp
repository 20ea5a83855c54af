// The service's descriptor, and those of its operations that describe it or choose between encoder and decoder.
#include "service.h"

#include "catalogue.h"
#include "codec.h"
#include "decoder_effects.h"
#include "encoder_effects.h"
#include "pitch_shift.h"

#include <algorithm>
#include <cstring>

namespace mimons {
namespace {

constexpr std::string_view serviceDescription = "Voice effects and pitch shifting for parametric speech codecs";
constexpr std::string_view serviceVersion = "2.1.3";

// The codecs whose hooks and variables are the ones used here.
constexpr uint32_t servedClasses[] = {0x01000001, 0x01000010, 0x01000011, 0x01000012, 0x01000013};
constexpr uint16_t servedCompatibility = 20;

template <size_t size>
void copyText(char (&field)[size], std::string_view text)
{
    std::fill(field + text.copy(field, size), field + size, '\0');
}

Status getServiceInfo(uint16_t /*index*/, void* out)
{
    auto& info = *static_cast<EffectServiceInfo*>(out);
    info.kind = ZPR_EFFECT_KIND;
    copyText(info.description, serviceDescription);
    copyText(info.version, serviceVersion);
    return ZPR_OK;
}

Status getIdentifyFunction(CodecIdentifyFunction* /*identify*/)
{
    return ZPRERR_NOT_SUPPORTED;
}

Status checkCompatibility(CodecIdentifyFunction identify)
{
    uint32_t classId = 0;
    const uint16_t compatibility = identify(ZPR_IDENTIFY_CLASS, &classId);
    if (std::ranges::count(servedClasses, classId) == 0)
        return MIMNERR_CODEC_CLASS;
    if (compatibility != servedCompatibility)
        return compatibility < servedCompatibility ? MIMNERR_CODEC_TOO_OLD : MIMNERR_CODEC_TOO_NEW;
    return ZPR_OK;
}

Status attachToDecoder(const CodecContext& decoder)
{
    if (const Status status = attachDecoderEffects(decoder))
        return status;
    if (attachPitchShift(decoder))
        return ZPR_OK;
    detachDecoderEffects(decoder);
    return MIMNERR_PITCH_ATTACHMENT;
}

// Contexts that are neither encoders nor decoders are left alone.
template <typename Operation, typename... Arguments>
Status onEitherSide(const CodecContext* context, Operation onEncoder, Operation onDecoder, Arguments... arguments)
{
    if (!isContext(context))
        return MIMNERR_BAD_CONTEXT;
    if (context->kind == ZPR_CONTEXT_ENCODER)
        return onEncoder(*context, arguments...);
    if (context->kind == ZPR_CONTEXT_DECODER)
        return onDecoder(*context, arguments...);
    return ZPR_OK;
}

Status attachContext(CodecContext* context)
{
    return onEitherSide(context, attachEncoderEffects, attachToDecoder);
}

// The pitch shift stays with a decoder until the codec ends it.
Status detachContext(CodecContext* context)
{
    return onEitherSide(context, detachEncoderEffects, detachDecoderEffects);
}

Status getEffectCounts(uint16_t* effects, uint16_t* families)
{
    *effects = static_cast<uint16_t>(effectRows().size());
    *families = static_cast<uint16_t>(familyRows().size());
    return ZPR_OK;
}

Status getFamilyInfo(uint16_t index, MimeonFamilyInfo* info)
{
    if (index >= familyRows().size())
        return MIMNERR_FAMILY_INDEX;
    const MimeonFamilyRow& row = familyRows()[index];
    copyText(info->name, row.name);
    copyText(info->description, row.description);
    return ZPR_OK;
}

Status getEffectInfo(uint16_t index, MimeonEffectInfo* info)
{
    if (index >= effectRows().size())
        return MIMNERR_EFFECT_INDEX;
    const MimeonEffectRow& row = effectRows()[index];
    copyText(info->name, row.name);
    copyText(info->description, row.description);
    info->familyIndex = row.family;
    info->dataSize = sizeof(EffectId);
    return ZPR_OK;
}

// An effect's data block is its id and nothing more.
Status getEffectData(uint16_t index, void** data)
{
    if (index >= effectRows().size())
        return MIMNERR_EFFECT_INDEX;
    auto* block = new (std::nothrow) EffectId(effectRows()[index].id);
    if (block == nullptr)
        return MIMNERR_NO_RESOURCES;
    *data = block;
    return ZPR_OK;
}

Status freeEffectData(void* data)
{
    delete static_cast<EffectId*>(data);
    return ZPR_OK;
}

EffectId idIn(const void* data)
{
    EffectId id = noEffect;
    std::memcpy(&id, data, sizeof id);
    return id;
}

Status validateEffectData(const void* data)
{
    if (data == nullptr || findEffect(effectRows(), idIn(data)) == nullptr)
        return MIMNERR_UNKNOWN_EFFECT;
    return ZPR_OK;
}

Status applyEffect(CodecContext* context, const void* data)
{
    if (!isContext(context))
        return MIMNERR_BAD_CONTEXT;
    if (const Status status = validateEffectData(data))
        return status;
    return onEitherSide(context, selectEncoderEffect, selectDecoderEffect, idIn(data));
}

} // namespace

constinit const EffectDescriptor effectService = {
    .common = {.type = ZPR_SERVICE_EFFECT,
               .size = sizeof(EffectDescriptor),
               .infoSize = sizeof(EffectServiceInfo),
               .GetServiceInfo = getServiceInfo,
               .GetIdentifyFunction = getIdentifyFunction,
               .CheckCompatibility = checkCompatibility},
    .AttachContext = attachContext,
    .DetachContext = detachContext,
    .GetEffectCounts = getEffectCounts,
    .GetFamilyInfo = getFamilyInfo,
    .GetEffectInfo = getEffectInfo,
    .GetEffectData = getEffectData,
    .FreeEffectData = freeEffectData,
    .ValidateEffectData = validateEffectData,
    .ApplyEffect = applyEffect,
    .SetRelativePitch = setRelativePitch,
    .GetRelativePitch = getRelativePitch,
    .SetAbsolutePitch = setAbsolutePitch,
    .GetAbsolutePitch = getAbsolutePitch,
    .GetMinAbsolutePitch = getMinAbsolutePitch,
    .GetMaxAbsolutePitch = getMaxAbsolutePitch,
};

} // namespace mimons
