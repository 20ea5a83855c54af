// Service choice and binding.
#include "codechost/binding.h"

#include "platform/bytes.h"
#include "platform/scope_guard.h"

#include <optional>

namespace zpk {
namespace {

// Turns each criterion into "higher is better".
std::optional<float> meritOf(const CodecServiceInfo& info, Criterion criterion)
{
    switch (criterion) {
    case Criterion::LowestEncodeCost:
        return -info.encodeCost;
    case Criterion::LowestDecodeCost:
        return -info.decodeCost;
    case Criterion::HighestQuality:
        return info.quality;
    }
    return std::nullopt;
}

bool isOlder(const CodecServiceInfo& service, const CodecServiceInfo& other)
{
    return service.interfaceVersion < other.interfaceVersion ||
           platform::fieldText(service.versionText) < platform::fieldText(other.versionText);
}

// A newer service is not preferred for that alone, but once it has been seen the older ones after it are out.
Status chooseService(ErrorRecord* errors, PluginManager* plugins, uint32_t type, uint32_t classId, Criterion criterion,
                     ServiceHandle& chosen)
{
    const bool byQuality = criterion == Criterion::HighestQuality;
    float bestMerit = byQuality ? leastQuality : -costLimit;
    CodecServiceInfo newest{};
    CodecServiceInfo info{};
    bool found = false;

    ServiceHandle cursor = startOfServices;
    Status status = ZPR_OK;
    while ((status = nextService(plugins, type, cursor, info)) == ZPR_OK) {
        if (info.classId != classId || !isUsableCodec(info))
            continue;
        if (isOlder(info, newest))
            continue;
        newest = info;
        const std::optional<float> merit = meritOf(info, criterion);
        if (!merit)
            return zprErrorSet(ZPRERR_BAD_CRITERION, static_cast<uint32_t>(criterion), errors);
        if (byQuality ? *merit >= bestMerit : *merit > bestMerit) {
            bestMerit = *merit;
            chosen = cursor;
            found = true;
        }
    }
    return found ? Status{ZPR_OK} : status;
}

void zprCodecUnbind(CodecInstance* /*instance*/, void* data)
{
    auto* reference = static_cast<ServiceRef*>(data);
    zprServiceClose(&reference);
}

// Ties an attached instance to its codec instance, as one link in the chain of the codec's pre-destroy hooks. The
// attached instance owns it.
template <typename Service>
struct Binding {
    using Instance = AttachedInstance<Service>;

    uint32_t magic = Service::bindingMagic;
    MemManager* memory;
    ServiceRef* reference;
    Instance* instance;
    CodecInstance* codec;
    Notification<CodecInstance> previousHook;

    static void onCodecDestroy(CodecInstance* codec, void* data)
    {
        // The release frees the binding.
        const Binding binding = *static_cast<Binding*>(data);
        Instance* instance = binding.instance;
        releaseInstance(&instance);
        binding.previousHook.send(*codec);
    }

    static void unbind(Instance* /*instance*/, void* data)
    {
        auto* binding = static_cast<Binding*>(data);
        zprServiceClose(&binding->reference);
        Notification<CodecInstance> ownHook{};
        zprCodecSwapDestroyHook(binding->codec, binding->previousHook, &ownHook);
        destroyRecord(binding->memory, &binding);
    }
};

template <typename Service, auto checkCompatible, auto createInstance, typename Instance = AttachedInstance<Service>>
Status bindFirst(MemManager* memory, PluginManager* plugins, ServiceManager<Instance>* manager, CodecInstance* codec,
                 Instance** out)
{
    Owned<Binding<Service>> pending;
    if (const Status status = allocate(memory, pending))
        return status;
    Binding<Service>& binding = *pending;
    binding.memory = memory;
    binding.codec = codec;

    typename Service::Info info{};
    ServiceHandle cursor = startOfServices;
    while (binding.instance == nullptr) {
        if (const Status status = nextService(plugins, Service::type, cursor, info))
            return status;
        const ServiceDescriptor* descriptor = nullptr;
        if (zprServiceOpen(plugins, cursor, &descriptor, &binding.reference) != ZPR_OK)
            continue;
        const Notification<Instance> notify{Binding<Service>::unbind, &binding};
        if (checkCompatible(manager, descriptor, codec) != ZPR_OK ||
            createInstance(manager, info, descriptor, codec, notify, &binding.instance) != ZPR_OK)
            zprServiceClose(&binding.reference);
    }

    Instance* instance = binding.instance;
    const Notification<CodecInstance> hook{Binding<Service>::onCodecDestroy, pending.release()};
    if (const Status status = zprCodecSwapDestroyHook(codec, hook, &binding.previousHook)) {
        releaseInstance(&instance);
        return status;
    }
    *out = instance;
    return ZPR_OK;
}

} // namespace

Status zprCodecSelect(ErrorRecord* errors, CodecManager* codecs, PluginManager* plugins, uint32_t classId, bool encode,
                      Criterion criterion, CodecInstance** out, CodecServiceInfo* info)
{
    const uint32_t type = encode ? ZPR_SERVICE_ENCODER : ZPR_SERVICE_DECODER;
    ServiceHandle service = startOfServices;
    if (const Status status = chooseService(errors, plugins, type, classId, criterion, service))
        return status;
    uint32_t length = sizeof(CodecServiceInfo);
    if (const Status status = zprServiceGetInfo(plugins, type, service, &length, info))
        return status;

    const ServiceDescriptor* descriptor = nullptr;
    ServiceRef* reference = nullptr;
    if (const Status status = zprServiceOpen(plugins, service, &descriptor, &reference))
        return status;
    const Status status = zprCodecInstanceCreate(codecs, service, *info, descriptor, {zprCodecUnbind, reference}, out);
    if (status != ZPR_OK)
        zprServiceClose(&reference);
    return status;
}

Status zprCodecFindClassByTag(PluginManager* plugins, uint32_t tag, uint32_t* classId)
{
    CodecServiceInfo info{};
    for (ServiceHandle cursor = startOfServices;;) {
        if (const Status status = nextService(plugins, ZPR_SERVICE_DECODER, cursor, info))
            return status;
        const ServiceDescriptor* descriptor = nullptr;
        ServiceRef* reference = nullptr;
        if (const Status status = zprServiceOpen(plugins, cursor, &descriptor, &reference))
            return status;
        const platform::ScopeGuard close([&] { zprServiceClose(&reference); });

        uint32_t fourcc = 0;
        uint16_t wavFormatTag = 0;
        if (descriptorAs<CodecDescriptor>(descriptor)->GetCodecTags(&fourcc, &wavFormatTag) == ZPR_OK &&
            (fourcc == tag || wavFormatTag == tag)) {
            *classId = info.classId;
            return ZPR_OK;
        }
    }
}

Status zprVadBind(MemManager* memory, PluginManager* plugins, VadManager* manager, CodecInstance* codec,
                  VadInstance** out)
{
    return bindFirst<VadService, zprVadCheckCompatible, zprVadInstanceCreate>(memory, plugins, manager, codec, out);
}

Status zprEffectBind(MemManager* memory, PluginManager* plugins, EffectManager* manager, CodecInstance* codec,
                     EffectInstance** out)
{
    return bindFirst<EffectService, zprEffectCheckCompatible, zprEffectInstanceCreate>(memory, plugins, manager, codec,
                                                                                       out);
}

} // namespace zpk
