// Building the lists of codec classes and of their services.
#include "Source/SHARED/classes.h"

#include "Source/SHARED/class_services.h"
#include "codechost/binding.h"

#include <algorithm>

namespace zpk {
namespace {

constexpr uint32_t listGrowth = 8;

int compare(uint32_t left, uint32_t right)
{
    return left < right ? -1 : static_cast<int>(left > right);
}

// A class entry begins with its id, so a bare id will do as a key.
int zprClassCompareIds(const void* key, const void* element)
{
    return compare(*static_cast<const uint32_t*>(key), *static_cast<const uint32_t*>(element));
}

int zprClassCompareServiceKeys(const void* key, const void* element)
{
    const auto& left = *static_cast<const ServiceEntry*>(key);
    const auto& right = *static_cast<const ServiceEntry*>(element);
    if (left.classId != right.classId)
        return compare(left.classId, right.classId);
    return compare(left.variantKey, right.variantKey);
}

// Into a zeroed field. A plug-in's text may lack its terminator; the copy has one.
template <size_t size>
void copyText(char (&to)[size], const char (&from)[size])
{
    std::copy(from, std::find(from, from + size - 1, '\0'), to);
}

// All that an encoder and a decoder of one class have in common.
CodecClassEntry describeClass(const CodecServiceInfo& info)
{
    constexpr double millisecondsPerSecond = 1000;
    const auto bitRate = [&info](uint64_t bitsPerFrame) {
        return static_cast<uint32_t>(bitsPerFrame * info.sampleRate / info.samplesPerFrame);
    };
    ZPK_CODEC_CLASS description{
        .dwClassID = info.classId,
        .fQuality = info.quality,
        .fFrameDuration = static_cast<float>(millisecondsPerSecond * info.samplesPerFrame / info.sampleRate),
        .wConstantRate = info.minBitsPerFrame == info.maxBitsPerFrame,
        .dwAverageBitsPerFrame = info.averageBitsPerFrame,
        .dwMinBitsPerFrame = info.minBitsPerFrame,
        .dwMaxBitsPerFrame = info.maxBitsPerFrame,
        .dwAverageBitRate = bitRate(info.averageBitsPerFrame),
        .dwMinBitRate = bitRate(info.minBitsPerFrame),
        .dwMaxBitRate = bitRate(info.maxBitsPerFrame),
        .wClassWord1 = info.classWord1,
        .dwSamplingRate = info.sampleRate,
        .wBitsPerSample = info.bitsPerSample,
        .wChannels = info.channels,
        .wSamplesPerFrame = info.samplesPerFrame,
        .dwCodec4CC = info.fourcc,
        .wClassWord2 = info.classWord2,
    };
    copyText(description.szName, info.name);
    copyText(description.szDescription, info.description);
    zprMemCopy(description.szClassText, info.classText, sizeof description.szClassText);
    return {.classId = info.classId, .fourcc = info.fourcc, .description = description};
}

Status noteEncoder(System& system, const CodecServiceInfo& info, CodecClassEntry& entry)
{
    entry.description.fEncodeCost = info.encodeCost;
    return zprClassLoadEffectCatalogue(system, entry);
}

Status noteDecoder(System& system, const CodecServiceInfo& info, CodecClassEntry& entry)
{
    ZPK_CODEC_CLASS& description = entry.description;
    description.fDecodeCost = info.decodeCost;
    description.wHasWarp = (info.capabilities & ZPR_CAN_WARP) != 0 ? 1 : 0;
    if (description.wHasWarp != 0) {
        description.fMinWarp = info.minWarp;
        description.fMaxWarp = info.maxWarp;
        description.fNormalWarp = 1;
    }
    zprClassLoadPitchRanges(system, entry);
    return ZPK_OK;
}

// Encoders and decoders are listed alike, but for these.
struct Side {
    uint32_t type;
    SortedList* CodecLists::*services;
    ServiceRange CodecClassEntry::*range;
    Status (*note)(System& system, const CodecServiceInfo& info, CodecClassEntry& entry);
};

constexpr Side sides[] = {
    {ZPR_SERVICE_ENCODER, &CodecLists::encoders, &CodecClassEntry::encoders, noteEncoder},
    {ZPR_SERVICE_DECODER, &CodecLists::decoders, &CodecClassEntry::decoders, noteDecoder},
};

Status addService(System& system, const Side& side, ServiceHandle handle, const CodecServiceInfo& info)
{
    SortedList& services = *(system.lists->*side.services);
    const ServiceEntry service{info.classId, info.variantKey, side.type, handle};
    if (!isUsableCodec(info) || listFind(&service, services) != nullptr)
        return ZPK_OK;
    if (const Status status = listInsertSorted(system, &service, services))
        return status;

    // A class keeps the description that its first service gave it.
    const CodecClassEntry entry = describeClass(info);
    if (const Status status = listInsertSorted(system, &entry, *system.lists->classes))
        return status;
    return side.note(system, info, *findClass(system, info.classId));
}

Status addServices(System& system, const Side& side)
{
    ServiceHandle cursor = startOfServices;
    CodecServiceInfo info;
    for (;;) {
        if (const Status status = nextService(system.plugins, side.type, cursor, info))
            return status == ZPRERR_NO_MORE ? ZPK_OK : status;
        if (const Status status = addService(system, side, cursor, info))
            return status;
    }
}

void zprClassIndexServices(System& system, const Side& side)
{
    uint32_t index = 0;
    for (const ServiceEntry& service : listElements<ServiceEntry>(*(system.lists->*side.services))) {
        ServiceRange& range = findClass(system, service.classId)->*side.range;
        if (range.count++ == 0)
            range.first = index;
        ++index;
    }
}

Status fillLists(System& system)
{
    CodecLists& lists = *system.lists;
    if (const Status status =
            listCreate(system, sizeof(CodecClassEntry), listGrowth, zprClassCompareIds, lists.classes))
        return status;
    for (const Side& side : sides) {
        if (const Status status =
                listCreate(system, sizeof(ServiceEntry), listGrowth, zprClassCompareServiceKeys, lists.*side.services))
            return status;
    }
    for (const Side& side : sides) {
        if (const Status status = addServices(system, side))
            return status;
        zprClassIndexServices(system, side);
    }
    return ZPK_OK;
}

} // namespace

Status zprClassBuildLists(uint16_t& classCount, System& system)
{
    if (const Status status = fillLists(system)) {
        zprClassFreeLists(system);
        return status;
    }
    classCount = static_cast<uint16_t>(classesOf(system).size());
    return ZPK_OK;
}

void zprClassFreeLists(System& system)
{
    if (system.lists == nullptr || system.lists->classes == nullptr)
        return;
    for (CodecClassEntry& entry : classesOf(system))
        zprClassFreeCatalogue(system, entry.catalogue);
    listFree(system, system.lists->classes);
    listFree(system, system.lists->encoders);
    listFree(system, system.lists->decoders);
}

CodecClassEntry* findClass(const System& system, uint32_t classId)
{
    return static_cast<CodecClassEntry*>(listFind(&classId, *system.lists->classes));
}

CodecClassEntry* findClassByFourcc(const System& system, uint32_t fourcc)
{
    for (CodecClassEntry& entry : classesOf(system)) {
        if (entry.fourcc == fourcc)
            return &entry;
    }
    return nullptr;
}

} // namespace zpk
