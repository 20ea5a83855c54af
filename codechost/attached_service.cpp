// Voice-activity and voice-effect instances and their managers.
#include "codechost/attached_service.h"

#include "platform/scope_guard.h"

namespace zpk {
namespace {

// The operations that the host calls without asking whether they are there, once the service has accepted a codec.
bool hasEveryOperation(const VadDescriptor& descriptor)
{
    using D = VadDescriptor;
    // CheckCompatibility is not in this list, because checkCompatible() tests it separately.
    return hasOperations(descriptor, &D::AttachContext, &D::DetachContext, &D::SetSilenceWindow, &D::GetSilenceWindow,
                         &D::SetVoiceTriggerLevel, &D::GetVoiceTriggerLevel, &D::GetVoiceState,
                         &D::SetAGCReferenceLevel, &D::GetAGCReferenceLevel, &D::SetRecordLevelChange,
                         &D::GetRecordLevelChange);
}

bool hasEveryOperation(const EffectDescriptor& descriptor)
{
    using D = EffectDescriptor;
    // The pitch operations are required as well, so a service that merely applies effects is
    // refused.
    return hasOperations(descriptor, &D::AttachContext, &D::DetachContext, &D::GetEffectCounts, &D::GetFamilyInfo,
                         &D::GetEffectInfo, &D::GetEffectData, &D::FreeEffectData, &D::ApplyEffect,
                         &D::SetRelativePitch, &D::GetRelativePitch, &D::SetAbsolutePitch, &D::GetAbsolutePitch,
                         &D::GetMinAbsolutePitch, &D::GetMaxAbsolutePitch);
}

// A service that lacks an operation accepts no codec, and so is never called.
template <typename Instance>
Status checkCompatible(ServiceManager<Instance>* manager, const ServiceDescriptor* descriptor, CodecInstance* codec)
{
    // Tested first, since the manager's kind decides which error the caller gets.
    if (!isLive(manager))
        return Instance::traits.badManager;
    // The operations are looked up through the service's own descriptor type, which the manager's
    // instance type selects; the caller passes just the common part.
    if (descriptor->CheckCompatibility == nullptr ||
        !hasEveryOperation(*descriptorAs<typename Instance::Descriptor>(descriptor)))
        return ZPRERR_NOT_SUPPORTED;
    CodecIdentifyFunction identify = nullptr;
    if (const Status status = zprCodecGetIdentifyFunction(codec, &identify))
        return status;
    // A codec that cannot say what it is can be accepted by no service.
    if (identify == nullptr)
        return ZPRERR_NOT_SUPPORTED;
    // The service decides by itself: it gets the codec's identify function, and its answer is
    // returned unchanged.
    return descriptor->CheckCompatibility(identify);
}

// Attaches the service to one of the codec's contexts, if the codec has it.
template <typename Descriptor>
Status attach(const Descriptor& service, CodecInstance* codec, Status (*getContext)(CodecInstance*, CodecContext**),
              CodecContext*& attached)
{
    // Stays null if the codec lacks this side. That is no error here: the result is then ZPR_OK
    // with a null context, and the caller decides whether it can do without.
    CodecContext* context = nullptr;
    Status status = getContext(codec, &context);
    if (status == ZPR_OK && context != nullptr)
        status = service.AttachContext(context);
    // Recorded after the service has accepted, so that an instance never names a context that the
    // service has refused.
    if (status == ZPR_OK)
        attached = context;
    return status;
}

// Checks the manager and the kind, appends a record to the manager's list, then attaches the
// service to the codec's contexts. From the moment the record is ready, a guard takes it back on
// each early return, so the caller gets either a complete instance or null with an error. With a
// bad manager the output is not touched at all.
template <typename Service, typename Instance = AttachedInstance<Service>>
Status createInstance(ServiceManager<Instance>* manager, const typename Service::Info& info,
                      const ServiceDescriptor* descriptor, CodecInstance* codec, Notification<Instance> destroyNotify,
                      Instance** out)
{
    if (!isLive(manager))
        return Instance::traits.badManager;
    *out = nullptr;
    // A service of another kind is reported as a version mismatch and recorded with the version
    // expected here.
    if (info.kind != Service::kind)
        return zprErrorSet(ZPRERR_INTERFACE_VERSION, ZPR_INTERFACE_VERSION, manager->errors);

    Instance* instance = nullptr;
    // A failure here needs no undoing, since nothing is attached yet.
    if (const Status status = appendRecord(manager->instances, &instance))
        return status;
    // Owner and descriptor are set before the guard exists, so that a release during a failed
    // creation finds both.
    instance->owner = manager;
    instance->descriptor = descriptorAs<typename Service::Descriptor>(descriptor);

    // Covers a service that took the encoder but refuses the decoder: the half-made instance is
    // released and not left in the list.
    platform::ScopeGuard undo([&] { releaseInstance(&instance); });
    if (const Status status = attach(*instance->descriptor, codec, zprCodecGetEncoderContext, instance->encoder))
        return status;
    // Voice activity works on the encoder alone, so a codec without one is an error and the
    // decoder is never asked for. An effect service takes whichever sides the codec has, even if
    // that is just the decoder.
    if constexpr (Service::encoderOnly) {
        if (instance->encoder == nullptr)
            return zprErrorSet(ZPRERR_VAD_NEEDS_ENCODER, 0, manager->errors);
    } else if (const Status status =
                   attach(*instance->descriptor, codec, zprCodecGetDecoderContext, instance->decoder)) {
        return status;
    }
    // Nothing after this line can fail, so the instance may now outlive the function.
    undo.dismiss();

    // Set last, so that undoing a failed creation releases an instance without the host's
    // callback, and the host does not hear of an instance that it never received.
    instance->destroyNotify = destroyNotify;
    *out = instance;
    return ZPR_OK;
}

} // namespace

Status zprVadManagerCreate(ErrorRecord* errors, MemManager* memory, TableManager* tables, VadManager** out)
{
    return createManager(errors, memory, tables, out);
}

Status zprVadManagerDestroy(VadManager** manager)
{
    return destroyManager(manager);
}

Status zprVadCheckCompatible(VadManager* manager, const ServiceDescriptor* descriptor, CodecInstance* codec)
{
    return checkCompatible(manager, descriptor, codec);
}

// The service type picks the rules in createInstance(): this one insists on an encoder, so the
// calls below that go to the encoder have one to work on.
Status zprVadInstanceCreate(VadManager* manager, const VadServiceInfo& info, const ServiceDescriptor* descriptor,
                            CodecInstance* codec, Notification<VadInstance> destroyNotify, VadInstance** out)
{
    return createInstance<VadService>(manager, info, descriptor, codec, destroyNotify, out);
}

Status zprVadInstanceRelease(VadInstance** instance)
{
    return releaseInstance(instance);
}

// The window goes on to the service as it is; no range is checked here.
Status zprVadSetSilenceWindow(VadInstance* instance, uint32_t window)
{
    return callOnEncoder(instance, &VadDescriptor::SetSilenceWindow, window);
}

Status zprVadGetSilenceWindow(VadInstance* instance, uint16_t* window)
{
    return callOnEncoder(instance, &VadDescriptor::GetSilenceWindow, window);
}

Status zprVadSetVoiceTriggerLevel(VadInstance* instance, uint32_t level)
{
    return callOnEncoder(instance, &VadDescriptor::SetVoiceTriggerLevel, level);
}

Status zprVadGetVoiceTriggerLevel(VadInstance* instance, uint8_t* level)
{
    return callOnEncoder(instance, &VadDescriptor::GetVoiceTriggerLevel, level);
}

Status zprVadGetVoiceState(VadInstance* instance, uint16_t* state)
{
    return callOnEncoder(instance, &VadDescriptor::GetVoiceState, state);
}

Status zprVadSetAGCReferenceLevel(VadInstance* instance, uint32_t level)
{
    return callOnEncoder(instance, &VadDescriptor::SetAGCReferenceLevel, level);
}

Status zprVadGetAGCReferenceLevel(VadInstance* instance, uint8_t* level)
{
    return callOnEncoder(instance, &VadDescriptor::GetAGCReferenceLevel, level);
}

// Reads the suggested change and then sets it to zero, so that the host applies it once: after a
// suggestion of -3 the next call gives 0, unless the service has made a new one. If the reading
// fails, nothing is reset. If the reset fails, the caller gets an error although the change is
// already written.
Status zprVadGetNewRecordLevel(VadInstance* instance, int16_t* change)
{
    if (const Status status = callOnEncoder(instance, &VadDescriptor::GetRecordLevelChange, change))
        return status;
    return callOnEncoder(instance, &VadDescriptor::SetRecordLevelChange, int16_t{0});
}

Status zprEffectManagerCreate(ErrorRecord* errors, MemManager* memory, TableManager* tables, EffectManager** out)
{
    return createManager(errors, memory, tables, out);
}

Status zprEffectManagerDestroy(EffectManager** manager)
{
    return destroyManager(manager);
}

Status zprEffectCheckCompatible(EffectManager* manager, const ServiceDescriptor* descriptor, CodecInstance* codec)
{
    return checkCompatible(manager, descriptor, codec);
}

// Unlike voice activity, this accepts a codec with one side missing, so either context of the
// instance may be null.
Status zprEffectInstanceCreate(EffectManager* manager, const EffectServiceInfo& info,
                               const ServiceDescriptor* descriptor, CodecInstance* codec,
                               Notification<EffectInstance> destroyNotify, EffectInstance** out)
{
    return createInstance<EffectService>(manager, info, descriptor, codec, destroyNotify, out);
}

Status zprEffectInstanceRelease(EffectInstance** instance)
{
    return releaseInstance(instance);
}

Status zprEffectGetCount(EffectInstance* instance, uint16_t* effects)
{
    // The service reports both counts in one call; the families are discarded here, and the
    // effects in the next function.
    uint16_t families = 0;
    return callService(instance, &EffectDescriptor::GetEffectCounts, effects, &families);
}

Status zprEffectGetFamilyCount(EffectInstance* instance, uint16_t* families)
{
    uint16_t effects = 0;
    return callService(instance, &EffectDescriptor::GetEffectCounts, &effects, families);
}

Status zprEffectGetInfo(EffectInstance* instance, uint16_t index, MimeonEffectInfo* info)
{
    return callService(instance, &EffectDescriptor::GetEffectInfo, index, info);
}

Status zprEffectGetFamilyInfo(EffectInstance* instance, uint16_t index, MimeonFamilyInfo* info)
{
    return callService(instance, &EffectDescriptor::GetFamilyInfo, index, info);
}

// What the service hands out here goes back through zprEffectFreeData(), and can be given to
// zprEffectApply() before that.
Status zprEffectGetData(EffectInstance* instance, uint16_t index, void** data)
{
    return callService(instance, &EffectDescriptor::GetEffectData, index, data);
}

Status zprEffectFreeData(EffectInstance* instance, void* data)
{
    return callService(instance, &EffectDescriptor::FreeEffectData, data);
}

// Gives the same data to the encoder and then to the decoder, skipping a side that the codec
// lacks. The first error ends the loop, so if the decoder refuses, the encoder keeps the new
// effect and the two sides differ until another call succeeds.
Status zprEffectApply(EffectInstance* instance, const void* data)
{
    // The test is made here because this function reads the instance's fields itself, where its
    // neighbours pass the instance on to a helper.
    if (!hasMagic(instance))
        return ZPRERR_BAD_EFFECT_INSTANCE;
    for (CodecContext* context : {instance->encoder, instance->decoder}) {
        if (context == nullptr)
            continue;
        if (const Status status = instance->descriptor->ApplyEffect(context, data))
            return status;
    }
    return ZPR_OK;
}

// The pitch calls, from this one down, go to the decoder alone, so they concern the speech being
// played and not the speech being encoded.
Status zprEffectSetRelativePitch(EffectInstance* instance, float semitones)
{
    return callOnDecoder(instance, &EffectDescriptor::SetRelativePitch, semitones);
}

Status zprEffectGetRelativePitch(EffectInstance* instance, float* semitones)
{
    return callOnDecoder(instance, &EffectDescriptor::GetRelativePitch, semitones);
}

Status zprEffectSetAbsolutePitch(EffectInstance* instance, float hertz)
{
    return callOnDecoder(instance, &EffectDescriptor::SetAbsolutePitch, hertz);
}

Status zprEffectGetAbsolutePitch(EffectInstance* instance, float* hertz)
{
    return callOnDecoder(instance, &EffectDescriptor::GetAbsolutePitch, hertz);
}

Status zprEffectGetMinAbsolutePitch(EffectInstance* instance, float* hertz)
{
    return callOnDecoder(instance, &EffectDescriptor::GetMinAbsolutePitch, hertz);
}

Status zprEffectGetMaxAbsolutePitch(EffectInstance* instance, float* hertz)
{
    return callOnDecoder(instance, &EffectDescriptor::GetMaxAbsolutePitch, hertz);
}

} // namespace zpk
