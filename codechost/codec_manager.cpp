// Codec instances and their manager.
#include "codechost/codec_manager.h"

#include "platform/scope_guard.h"

#include <utility>

namespace zpk {
namespace {

// An operation of interface 4, or null. An older descriptor may end before the slot.
template <typename Operation>
Operation optionalOperation(const CodecInstance& instance, Operation CodecDescriptor::*slot)
{
    return instance.interfaceVersion == ZPR_INTERFACE_VERSION ? instance.descriptor->*slot : nullptr;
}

// Leaves the context null if the service has none of this kind.
Status createContext(const CodecInstance& instance, uint16_t index, uint16_t (*create)(uint16_t, CodecContext**),
                     CodecContext*& context)
{
    CodecContext* created = nullptr;
    if (const Status status = create(index, &created))
        return status == ZPRERR_NOT_SUPPORTED ? Status{ZPR_OK} : status;
    context = created;
    const auto afterCreate = optionalOperation(instance, &CodecDescriptor::AfterCreate);
    return afterCreate != nullptr ? afterCreate(index, context) : Status{ZPR_OK};
}

void createExtra(CodecInstance& instance, uint16_t index)
{
    const auto create = optionalOperation(instance, &CodecDescriptor::CreateExtra);
    if (instance.decoder != nullptr && create != nullptr && create(index, &instance.extra, instance.decoder) != ZPR_OK)
        instance.extra = nullptr;
}

void destroyContext(const CodecInstance& instance, uint16_t (*destroy)(CodecContext**), CodecContext*& context)
{
    if (context == nullptr)
        return;
    if (const auto beforeDestroy = optionalOperation(instance, &CodecDescriptor::BeforeDestroy))
        beforeDestroy(context);
    destroy(&context);
}

} // namespace

void CodecInstance::onDestroy()
{
    preDestroyHook.send(*this);
    if (extra != nullptr && descriptor->FreeExtra != nullptr)
        descriptor->FreeExtra(&extra);
    destroyContext(*this, descriptor->DestroyEncoder, encoder);
    destroyContext(*this, descriptor->DestroyDecoder, decoder);
    destroyNotify.send(*this);
}

Status zprCodecManagerCreate(ErrorRecord* errors, MemManager* memory, TableManager* tables, CodecManager** out)
{
    return createManager(errors, memory, tables, out);
}

Status zprCodecManagerDestroy(CodecManager** manager)
{
    return destroyManager(manager);
}

Status zprCodecInstanceCreate(CodecManager* manager, ServiceHandle service, const CodecServiceInfo& info,
                              const ServiceDescriptor* descriptor, Notification<CodecInstance> destroyNotify,
                              CodecInstance** out)
{
    if (!isLive(manager))
        return ZPRERR_BAD_CODEC_MANAGER;
    *out = nullptr;
    if (info.interfaceVersion < ZPR_OLDEST_INTERFACE_VERSION || info.interfaceVersion > ZPR_INTERFACE_VERSION)
        return zprErrorSet(ZPRERR_INTERFACE_VERSION, ZPR_INTERFACE_VERSION, manager->errors);

    CodecInstance* instance = nullptr;
    if (const Status status = appendRecord(manager->instances, &instance))
        return status;
    instance->owner = manager;
    instance->descriptor = descriptorAs<CodecDescriptor>(descriptor);
    instance->interfaceVersion = info.interfaceVersion;

    platform::ScopeGuard undo([&] { releaseInstance(&instance); });
    const uint16_t index = serviceIndexOf(service);
    if (const Status status = createContext(*instance, index, instance->descriptor->CreateEncoder, instance->encoder))
        return status;
    if (const Status status = createContext(*instance, index, instance->descriptor->CreateDecoder, instance->decoder))
        return status;
    createExtra(*instance, index);
    undo.dismiss();

    instance->destroyNotify = destroyNotify;
    *out = instance;
    return ZPR_OK;
}

Status zprCodecInstanceRelease(CodecInstance** instance)
{
    return releaseInstance(instance);
}

Status zprCodecSwapDestroyHook(CodecInstance* instance, Notification<CodecInstance> hook,
                               Notification<CodecInstance>* previous)
{
    if (!isLive(instance))
        return ZPRERR_BAD_CODEC_INSTANCE;
    *previous = std::exchange(instance->preDestroyHook, hook);
    return ZPR_OK;
}

Status zprCodecGetEncoderContext(CodecInstance* instance, CodecContext** out)
{
    if (!isLive(instance))
        return ZPRERR_BAD_CODEC_INSTANCE;
    *out = instance->encoder;
    return ZPR_OK;
}

Status zprCodecGetDecoderContext(CodecInstance* instance, CodecContext** out)
{
    if (!isLive(instance))
        return ZPRERR_BAD_CODEC_INSTANCE;
    *out = instance->decoder;
    return ZPR_OK;
}

Status zprCodecGetIdentifyFunction(CodecInstance* instance, CodecIdentifyFunction* out)
{
    if (!isLive(instance))
        return ZPRERR_BAD_CODEC_INSTANCE;
    return instance->descriptor->common.GetIdentifyFunction(out);
}

Status zprCodecEncode(CodecInstance* instance, CodecFrameRequest* request)
{
    return callOnEncoder(instance, &CodecDescriptor::Encode, request);
}

Status zprCodecDecode(CodecInstance* instance, CodecFrameRequest* request)
{
    return callOnDecoder(instance, &CodecDescriptor::Decode, request);
}

Status zprCodecGenerateComfortNoise(CodecInstance* instance, CodecFrameRequest* request)
{
    if (const Status status = callOnDecoder(instance, &CodecDescriptor::PrepareComfortNoise))
        return status;
    return zprCodecDecode(instance, request);
}

Status zprCodecNeedsWholeFrame(CodecInstance* instance, uint16_t* flag)
{
    uint8_t answer = 0;
    const Status status = callOnDecoder(instance, &CodecDescriptor::NeedsWholeFrame, &answer);
    *flag = answer;
    return status;
}

Status zprCodecGetCurrentEnergyLevel(CodecInstance* instance, uint8_t* level)
{
    if (hasMagic(instance) && instance->encoder != nullptr)
        return callOnEncoder(instance, &CodecDescriptor::GetEnergyLevel, level);
    return callOnDecoder(instance, &CodecDescriptor::GetEnergyLevel, level);
}

Status zprCodecSetWarpedLengthFactor(CodecInstance* instance, float factor)
{
    return callOnDecoder(instance, &CodecDescriptor::SetWarpedLengthFactor, factor);
}

Status zprCodecGetWarpedLengthFactor(CodecInstance* instance, float* factor)
{
    return callOnDecoder(instance, &CodecDescriptor::GetWarpedLengthFactor, factor);
}

} // namespace zpk
