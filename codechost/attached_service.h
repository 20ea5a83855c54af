// Voice-activity and voice-effect instances: services that attach themselves to the contexts of a codec instance.
// The two differ only in their constants and in the operations that they forward.
#pragma once

#include "codechost/codec_manager.h"

namespace zpk {

struct VadService {
    using Info = VadServiceInfo;
    using Descriptor = VadDescriptor;
    static constexpr uint32_t type = ZPR_SERVICE_VAD;
    static constexpr uint32_t kind = ZPR_VAD_KIND;
    static constexpr bool encoderOnly = true;
    static constexpr uint32_t instanceMagic = 0x43983888;
    static constexpr uint32_t bindingMagic = 0xAB892BA9;
    static constexpr ManagerTraits traits{0x91238434, ZPRERR_BAD_VAD_MANAGER, ZPRERR_BAD_VAD_INSTANCE,
                                          ZPRERR_VADS_ALIVE};
};

struct EffectService {
    using Info = EffectServiceInfo;
    using Descriptor = EffectDescriptor;
    static constexpr uint32_t type = ZPR_SERVICE_EFFECT;
    static constexpr uint32_t kind = ZPR_EFFECT_KIND;
    static constexpr bool encoderOnly = false;
    static constexpr uint32_t instanceMagic = 0x82378234;
    static constexpr uint32_t bindingMagic = 0x09438512;
    static constexpr ManagerTraits traits{0x57416546, ZPRERR_BAD_EFFECT_MANAGER, ZPRERR_BAD_EFFECT_INSTANCE,
                                          ZPRERR_EFFECTS_ALIVE};
};

template <typename Service>
struct AttachedInstance {
    using Descriptor = typename Service::Descriptor;
    static constexpr uint32_t liveMagic = Service::instanceMagic;
    static constexpr ManagerTraits traits = Service::traits;

    uint32_t magic = liveMagic;
    uint32_t slot;
    ServiceManager<AttachedInstance>* owner;
    const Descriptor* descriptor;
    CodecContext* encoder; // each is set once the service has attached to it
    CodecContext* decoder;
    Notification<AttachedInstance> destroyNotify;

    void onDestroy()
    {
        for (CodecContext* context : {encoder, decoder}) {
            if (context != nullptr)
                descriptor->DetachContext(context);
        }
        destroyNotify.send(*this);
    }
};

using VadInstance = AttachedInstance<VadService>;
using VadManager = ServiceManager<VadInstance>;
using EffectInstance = AttachedInstance<EffectService>;
using EffectManager = ServiceManager<EffectInstance>;

// ---- Voice activity and gain control, on an encoder ----

Status zprVadManagerCreate(ErrorRecord* errors, MemManager* memory, TableManager* tables, VadManager** out);
Status zprVadManagerDestroy(VadManager** manager);

// 0 if the service works with that codec.
Status zprVadCheckCompatible(VadManager* manager, const ServiceDescriptor* descriptor, CodecInstance* codec);

// The instance must be released before the codec's. A creation that fails does not send the notification.
Status zprVadInstanceCreate(VadManager* manager, const VadServiceInfo& info, const ServiceDescriptor* descriptor,
                            CodecInstance* codec, Notification<VadInstance> destroyNotify, VadInstance** out);
Status zprVadInstanceRelease(VadInstance** instance);

Status zprVadSetSilenceWindow(VadInstance* instance, uint32_t window);
Status zprVadGetSilenceWindow(VadInstance* instance, uint16_t* window);
Status zprVadSetVoiceTriggerLevel(VadInstance* instance, uint32_t level);
Status zprVadGetVoiceTriggerLevel(VadInstance* instance, uint8_t* level);
Status zprVadGetVoiceState(VadInstance* instance, uint16_t* state);
Status zprVadSetAGCReferenceLevel(VadInstance* instance, uint32_t level);
Status zprVadGetAGCReferenceLevel(VadInstance* instance, uint8_t* level);

// The change of the recording level that the service has come to suggest since the last call.
Status zprVadGetNewRecordLevel(VadInstance* instance, int16_t* change);

// ---- Voice effects, on whichever contexts the codec has, and pitch, on its decoder ----

Status zprEffectManagerCreate(ErrorRecord* errors, MemManager* memory, TableManager* tables, EffectManager** out);
Status zprEffectManagerDestroy(EffectManager** manager);
Status zprEffectCheckCompatible(EffectManager* manager, const ServiceDescriptor* descriptor, CodecInstance* codec);
Status zprEffectInstanceCreate(EffectManager* manager, const EffectServiceInfo& info,
                               const ServiceDescriptor* descriptor, CodecInstance* codec,
                               Notification<EffectInstance> destroyNotify, EffectInstance** out);
Status zprEffectInstanceRelease(EffectInstance** instance);

Status zprEffectGetCount(EffectInstance* instance, uint16_t* effects);
Status zprEffectGetFamilyCount(EffectInstance* instance, uint16_t* families);
Status zprEffectGetInfo(EffectInstance* instance, uint16_t index, MimeonEffectInfo* info);
Status zprEffectGetFamilyInfo(EffectInstance* instance, uint16_t index, MimeonFamilyInfo* info);

// The block is the plug-in's, and goes back through zprEffectFreeData.
Status zprEffectGetData(EffectInstance* instance, uint16_t index, void** data);
Status zprEffectFreeData(EffectInstance* instance, void* data);

// To the encoder and then to the decoder; stops at the first failure.
Status zprEffectApply(EffectInstance* instance, const void* data);

Status zprEffectSetRelativePitch(EffectInstance* instance, float semitones);
Status zprEffectGetRelativePitch(EffectInstance* instance, float* semitones);
Status zprEffectSetAbsolutePitch(EffectInstance* instance, float hertz);
Status zprEffectGetAbsolutePitch(EffectInstance* instance, float* hertz);
Status zprEffectGetMinAbsolutePitch(EffectInstance* instance, float* hertz);
Status zprEffectGetMaxAbsolutePitch(EffectInstance* instance, float* hertz);

} // namespace zpk
