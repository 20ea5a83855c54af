// Codec instances: the toolkit's handles on the encoder and the decoder that a codec service creates.
// One instance is driven by one request on one thread. A plug-in's failure codes come back unchanged.
#pragma once

#include "codechost/plugin_registry.h"
#include "codechost/service_manager.h"

namespace zpk {

struct CodecInstance {
    static constexpr uint32_t liveMagic = 0x28548971;
    static constexpr ManagerTraits traits{0xA45C8973, ZPRERR_BAD_CODEC_MANAGER, ZPRERR_BAD_CODEC_INSTANCE,
                                          ZPRERR_CODECS_ALIVE};

    uint32_t magic = liveMagic;
    uint32_t slot;
    ServiceManager<CodecInstance>* owner;
    const CodecDescriptor* descriptor;
    uint16_t interfaceVersion;
    CodecContext* encoder; // null if the service has none, like the next two
    CodecContext* decoder;
    void* extra;
    Notification<CodecInstance> preDestroyHook; // while the contexts are still there
    Notification<CodecInstance> destroyNotify;  // after they have gone

    void onDestroy();
};

using CodecManager = ServiceManager<CodecInstance>;

Status zprCodecManagerCreate(ErrorRecord* errors, MemManager* memory, TableManager* tables, CodecManager** out);
Status zprCodecManagerDestroy(CodecManager** manager);

// A creation that fails does not send the notification.
Status zprCodecInstanceCreate(CodecManager* manager, ServiceHandle service, const CodecServiceInfo& info,
                              const ServiceDescriptor* descriptor, Notification<CodecInstance> destroyNotify,
                              CodecInstance** out);
Status zprCodecInstanceRelease(CodecInstance** instance);

// Whoever installs a hook must call the previous one from it.
Status zprCodecSwapDestroyHook(CodecInstance* instance, Notification<CodecInstance> hook,
                               Notification<CodecInstance>* previous);

Status zprCodecGetEncoderContext(CodecInstance* instance, CodecContext** out);
Status zprCodecGetDecoderContext(CodecInstance* instance, CodecContext** out);
Status zprCodecGetIdentifyFunction(CodecInstance* instance, CodecIdentifyFunction* out);

// None of these makes a system call, so they are fit for the frame loop.
Status zprCodecEncode(CodecInstance* instance, CodecFrameRequest* request);
Status zprCodecDecode(CodecInstance* instance, CodecFrameRequest* request);
Status zprCodecGenerateComfortNoise(CodecInstance* instance, CodecFrameRequest* request);
Status zprCodecNeedsWholeFrame(CodecInstance* instance, uint16_t* flag);
Status zprCodecGetCurrentEnergyLevel(CodecInstance* instance, uint8_t* level); // the encoder's, if there is one
Status zprCodecSetWarpedLengthFactor(CodecInstance* instance, float factor);
Status zprCodecGetWarpedLengthFactor(CodecInstance* instance, float* factor);

} // namespace zpk
