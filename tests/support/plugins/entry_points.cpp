// The test plug-in's entry points, and the descriptors that it makes from its set-up.
#include "tests/support/plugins/services.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace test {
namespace {

// Answers the host's query with a service list built from one global PluginSetup, which tests
// change through TestPluginSetup. Each accepted query fills all the slots again, in static arrays,
// so descriptors from an earlier query are overwritten by the next. What a descriptor itself
// holds, such as its type, infoSize and empty slots, is fixed at the query. The operations made
// here look at the set-up when they are called, so a changed record, tag or class id shows at
// once.
constexpr size_t maxServices = PluginSetup::maxServices;

PluginSetup defaultSetup()
{
    PluginSetup setup;
    setup.addCodec(codecService(ZPR_SERVICE_ENCODER, losslessClass));
    // 3 samples take 48 bits, so each frame has 6 bits of padding and ends inside a byte.
    setup.addCodec(codecService(ZPR_SERVICE_ENCODER, oddBitsClass, 3, 54));
    ServiceSetup lagging = codecService(ZPR_SERVICE_ENCODER, lookAheadClass);
    lagging.info.primingFrames = 1;
    // The encoder lags by primingFrames * samplesPerFrame - primingSilence. Here the silence is
    // 180 - 120 = 60, which gives back 180 - 60 = 120.
    lagging.info.primingSilence = static_cast<uint16_t>(lagging.info.samplesPerFrame - lookAheadSamples);
    setup.addCodec(lagging);
    return setup;
}

PluginSetup setup = defaultSetup();

// Room for whichever descriptor the slot's type calls for, as a test may change the type between
// queries.
union AnyDescriptor {
    CodecDescriptor codec;
    VadDescriptor vad;
    EffectDescriptor effect;
};
std::array<AnyDescriptor, maxServices> descriptors;
std::array<const ServiceDescriptor*, maxServices> serviceList;

// Writes no more than the infoSize bytes that the descriptor declares, so the rest of the host's
// buffer stays as it was. The smaller of the two sizes is taken so that an infoSize beyond the
// record does not read past its end. writesWholeRecord overrides both.
template <typename Record>
void writeRecord(const ServiceSetup& service, const Record& record, void* info)
{
    std::memcpy(info, &record,
                service.writesWholeRecord ? sizeof record : std::min(size_t{service.infoSize}, sizeof record));
}

uint16_t getServiceInfo(uint16_t index, void* info)
{
    const ServiceSetup& service = setup.services.at(index);
    if (service.type == ZPR_SERVICE_VAD)
        writeRecord(service, VadServiceInfo{.kind = service.kind}, info);
    else if (service.type == ZPR_SERVICE_EFFECT)
        writeRecord(service, EffectServiceInfo{.kind = service.kind}, info);
    else
        writeRecord(service, service.info, info);
    // Asked last, so the record is filled in even when the hook makes the call fail.
    return announce("GetServiceInfo");
}

// These operations are not told which service they belong to, so each index has its own.
template <size_t index>
uint16_t getCodecTags(uint32_t* fourcc, uint16_t* wavFormatTag)
{
    *fourcc = setup.services[index].info.fourcc;
    *wavFormatTag = setup.services[index].wavFormatTag;
    return announce("GetCodecTags");
}

// The function handed out captures nothing, so it converts to a plain function pointer, and it
// finds its service through the template's index. It answers any query with the class id, so the
// answer must have room for 32 bits.
template <size_t index>
uint16_t getIdentifyFunction(CodecIdentifyFunction* identify)
{
    if (setup.services[index].identifiesWithNull) {
        *identify = nullptr;
        return announce("GetIdentifyFunction");
    }
    *identify = [](uint32_t /*query*/, void* answer) -> uint16_t {
        *static_cast<uint32_t*>(answer) = setup.services[index].info.classId;
        return 0; // it has no hooks, so no real effect service may accept it
    };
    return announce("GetIdentifyFunction");
}

// The type is deduced from the union member passed in, so the size is that of this kind of
// descriptor and not of the whole union.
template <typename Descriptor>
const ServiceDescriptor* withHead(Descriptor& descriptor, ServiceDescriptor head)
{
    head.size = sizeof(Descriptor);
    descriptor.common = head;
    return &descriptor.common;
}

template <size_t index>
const ServiceDescriptor* publish()
{
    const ServiceSetup& service = setup.services[index];
    // A null pointer holds the place, so the services after it keep their indexes.
    if (service.unlisted)
        return nullptr;
    const ServiceDescriptor head{.type = service.type,
                                 .infoSize = service.infoSize,
                                 .GetServiceInfo = service.withoutInfo ? nullptr : getServiceInfo,
                                 .GetIdentifyFunction = getIdentifyFunction<index>,
                                 // It asks the codec what it is, as a real effect service does.
                                 .CheckCompatibility = [](CodecIdentifyFunction identify) {
                                     uint32_t classId = 0;
                                     identify(ZPR_IDENTIFY_CLASS, &classId);
                                     // The class id is fetched but not judged: the hook alone
                                     // decides whether the codec is accepted.
                                     return announce("CheckCompatibility");
                                 }};
    AnyDescriptor& descriptor = descriptors[index];
    const ServiceDescriptor* published = nullptr;
    if (service.type == ZPR_SERVICE_VAD) {
        // Assigning a whole descriptor makes it the union's active member and clears what an
        // earlier query left there. The head has to come after it.
        published = withHead(descriptor.vad = vadOperations(), head);
    } else if (service.type == ZPR_SERVICE_EFFECT) {
        published = withHead(descriptor.effect = effectOperations(), head);
    } else {
        descriptor.codec = codecOperations();
        descriptor.codec.GetCodecTags = getCodecTags<index>;
        published = withHead(descriptor.codec, head);
    }
    // A byte offset from the start of the descriptor. 0 is where the head begins, so it can mean
    // that nothing is left out. This must follow the assignments above, which would fill the slot
    // again.
    if (service.withoutSlot != 0) {
        void* const none = nullptr;
        std::memcpy(reinterpret_cast<std::byte*>(&descriptor) + service.withoutSlot, &none, sizeof none);
    }
    return published;
}

template <size_t... index>
void publishAll(std::index_sequence<index...> /*indexes*/)
{
    // Expands to publish<0>() up to publish<11>(), whatever serviceCount says.
    serviceList = {publish<index>()...};
}

} // namespace
} // namespace test

test::PluginSetup* TestPluginSetup()
{
    return &test::setup;
}

uint16_t ZuvodaQuery(uint32_t hostVersion, uint32_t* pluginVersion, uint16_t* serviceCount, ServiceList* services)
{
    // Turned away before anything is published or counted, so such a host has nothing to give
    // back.
    if (hostVersion != ZPR_INTERFACE_VERSION)
        return ZPRERR_INTERFACE_VERSION;
    test::publishAll(std::make_index_sequence<test::maxServices>());
    *pluginVersion = test::setup.interfaceVersion;
    *serviceCount = test::setup.serviceCount;
    *services = test::setup.withoutList ? nullptr : test::serviceList.data();
    // The outputs are set by now, even if the hook makes the query fail. Only a success counts as
    // a live object, which ZuvodaUnQuery takes off again.
    return test::announceCreation("ZuvodaQuery");
}

void ZuvodaUnQuery(ServiceList /*services*/)
{
    test::announceRelease("ZuvodaUnQuery");
}
