// Copying a codec class's effect catalogue and pitch ranges from its services.
#include "Source/SHARED/class_services.h"

#include "codechost/binding.h"
#include "platform/scope_guard.h"

namespace zpk {
namespace {

Status openCodec(System& system, uint32_t classId, bool encode, CodecInstance*& codec)
{
    CodecServiceInfo info;
    return zprCodecSelect(&system.errors, system.codecs, system.plugins, classId, encode, Criterion::LowestDecodeCost,
                          &codec, &info);
}

template <typename T>
Status allocateRows(MemManager* memory, T*& rows, size_t count)
{
    Owned<T[]> owned;
    const Status status = allocate(memory, owned, count);
    rows = owned.release();
    return status;
}

Status copyEffect(System& system, EffectInstance* service, uint16_t index, EffectCatalogue& catalogue)
{
    MimeonEffectInfo& row = catalogue.effects[index];
    if (const Status status = zprEffectGetInfo(service, index, &row))
        return status;

    void* data = nullptr;
    if (const Status status = zprEffectGetData(service, index, &data))
        return status;
    // A success without a block is a plug-in's mistake, and nothing can be copied from it.
    if (data == nullptr && row.dataSize != 0)
        return errRaise(ZPKERR_BAD_PLUGIN, index, &system.errors);
    const Status copied = zprMemAlloc(system.memory, &catalogue.effectData[index], row.dataSize);
    if (copied == ZPR_OK && row.dataSize != 0)
        zprMemCopy(catalogue.effectData[index], data, row.dataSize);
    const Status returned = zprEffectFreeData(service, data);
    return copied != ZPR_OK ? copied : returned;
}

Status copyEffects(System& system, EffectInstance* service, EffectCatalogue& catalogue)
{
    MemManager* const memory = system.memory;
    uint16_t count = 0;
    if (const Status status = zprEffectGetCount(service, &count); status != ZPR_OK || count == 0)
        return status;
    if (const Status status = allocateRows(memory, catalogue.effects, count))
        return status;
    if (const Status status = allocateRows(memory, catalogue.effectData, count))
        return status;
    catalogue.effectCount = count;

    for (uint16_t index = 0; index < count; ++index) {
        if (const Status status = copyEffect(system, service, index, catalogue))
            return status;
    }
    return ZPK_OK;
}

Status copyFamilies(MemManager* memory, EffectInstance* service, EffectCatalogue& catalogue)
{
    uint16_t count = 0;
    if (const Status status = zprEffectGetFamilyCount(service, &count); status != ZPR_OK || count == 0)
        return status;
    if (const Status status = allocateRows(memory, catalogue.families, count))
        return status;
    catalogue.familyCount = count;

    for (uint16_t index = 0; index < count; ++index) {
        if (const Status status = zprEffectGetFamilyInfo(service, index, &catalogue.families[index]))
            return status;
    }
    return ZPK_OK;
}

void clearPitchRange(ZPK_CODEC_CLASS& description)
{
    description.wHasAbsolutePitch = description.wHasRelativePitch = 0;
    description.fMinAbsolutePitch = description.fMaxAbsolutePitch = 0;
    description.fMinRelativePitch = description.fMaxRelativePitch = description.fNormalRelativePitch = 0;
}

// Without a voice-effect service the class has no pitch controls. A range that cannot be read leaves what an
// earlier decoder service of the class gave.
void readPitchRange(System& system, CodecInstance* codec, ZPK_CODEC_CLASS& description)
{
    EffectInstance* service = nullptr;
    if (zprEffectBind(system.memory, system.plugins, system.effects, codec, &service) != ZPR_OK) {
        clearPitchRange(description);
        return;
    }
    // The fields are packed, so the service writes into these.
    float lowest = 0;
    float highest = 0;
    if (zprEffectGetMinAbsolutePitch(service, &lowest) == ZPR_OK)
        description.fMinAbsolutePitch = lowest;
    if (zprEffectGetMaxAbsolutePitch(service, &highest) != ZPR_OK)
        return;
    description.fMaxAbsolutePitch = highest;
    description.wHasAbsolutePitch = description.wHasRelativePitch = 1;
    description.fMinRelativePitch = MIN_RELATIVE_PITCH;
    description.fMaxRelativePitch = MAX_RELATIVE_PITCH;
    description.fNormalRelativePitch = 0;
}

} // namespace

Status zprClassLoadEffectCatalogue(System& system, CodecClassEntry& entry)
{
    ZPK_CODEC_CLASS& description = entry.description;
    zprClassFreeCatalogue(system, entry.catalogue);
    description.wNumMimeons = description.wNumMimeonFamilies = 0;

    CodecInstance* codec = nullptr;
    if (const Status status = openCodec(system, entry.classId, true, codec))
        return status;
    const platform::ScopeGuard release([&codec] { zprCodecInstanceRelease(&codec); });

    VadInstance* vad = nullptr;
    const bool hasVad = zprVadBind(system.memory, system.plugins, system.vads, codec, &vad) == ZPR_OK;
    description.wHasVoiceActivity = description.wHasGainControl = hasVad ? 1 : 0;

    EffectInstance* service = nullptr;
    if (const Status status = zprEffectBind(system.memory, system.plugins, system.effects, codec, &service))
        return status == ZPRERR_NO_MORE ? ZPK_OK : status;
    if (const Status status = copyEffects(system, service, entry.catalogue))
        return status;
    if (const Status status = copyFamilies(system.memory, service, entry.catalogue))
        return status;
    description.wNumMimeons = entry.catalogue.effectCount;
    description.wNumMimeonFamilies = entry.catalogue.familyCount;
    return ZPK_OK;
}

void zprClassFreeCatalogue(System& system, EffectCatalogue& catalogue)
{
    for (void*& data : std::span(catalogue.effectData, catalogue.effectCount))
        zprMemFree(system.memory, &data);
    zprMemFree(system.memory, &catalogue.effectData);
    zprMemFree(system.memory, &catalogue.effects);
    zprMemFree(system.memory, &catalogue.families);
    catalogue = {};
}

void zprClassLoadPitchRanges(System& system, CodecClassEntry& entry)
{
    CodecInstance* codec = nullptr;
    if (openCodec(system, entry.classId, false, codec) != ZPR_OK)
        return;
    readPitchRange(system, codec, entry.description);
    zprCodecInstanceRelease(&codec);
}

} // namespace zpk
