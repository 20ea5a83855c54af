// The voice-effect exports: three that read a class's catalogue, and one that changes a running request's effect.
#include "Source/CMP/encoder.h"
#include "Source/DCMP/decoder.h"
#include "Source/SHARED/classes.h"
#include "Source/SHARED/zelhndl.h"

#include <algorithm>

using namespace zpk;

namespace {

// A text that fills the field gets no terminator.
template <size_t size, size_t longerSize>
requires(size <= longerSize) void fillField(char (&field)[size], const char (&text)[longerSize])
{
    std::fill(std::copy(text, std::find(text, text + size, '\0'), field), field + size, '\0');
}

// The catalogue of a class, if it has a row at that index among those that `count` counts.
Status findCatalogue(ZPK_SYSTEM_HANDLE handle, uint32_t classId, uint16_t index, uint16_t EffectCatalogue::*count,
                     Status badIndex, const EffectCatalogue*& out)
{
    if (zpkSystemValidate(handle) != ZPK_OK)
        return ZPKERR_BAD_SYSTEM;
    System& system = *systemOf(handle);
    const CodecClassEntry* entry = findClass(system, classId);
    if (entry == nullptr)
        return zprErrorSet(ZPKERR_CLASS_ID, classId, &system.errors);
    out = &entry->catalogue;
    return index < out->*count ? ZPK_OK : zprErrorSet(badIndex, index, &system.errors);
}

Status findEffect(ZPK_SYSTEM_HANDLE handle, uint32_t classId, uint16_t index, const EffectCatalogue*& out)
{
    return findCatalogue(handle, classId, index, &EffectCatalogue::effectCount, ZPKERR_MIMEON_INDEX, out);
}

// Only the service knows how long the block is, so its first byte stands for it.
template <typename Record>
Status applyTo(Record& record, Status (*apply)(Record&, const void*), const void* data)
{
    if (zprPtrIsBadRead(data, 1))
        return errRaiseForInstance(ZPKERR_NULL_MIMEON_DATA, secondaryOf(data), record.instance);
    return apply(record, data);
}

} // namespace

uint16_t ZPK_CALL zpkMimeonGetFamilyInfo(ZPK_SYSTEM_HANDLE hSystem, uint16_t wFamilyIndex, uint32_t dwCodecClassID,
                                         ZPK_MIMEON_FAMILY* lpMimeonFamily)
{
    if (!zprPtrCheck(lpMimeonFamily, sizeof *lpMimeonFamily))
        return ZPKERR_NULL_MIMEON_FAMILY;
    const EffectCatalogue* catalogue = nullptr;
    if (const Status status = findCatalogue(hSystem, dwCodecClassID, wFamilyIndex, &EffectCatalogue::familyCount,
                                            ZPKERR_FAMILY_INDEX, catalogue))
        return status;

    const MimeonFamilyInfo& row = catalogue->families[wFamilyIndex];
    fillField(lpMimeonFamily->szName, row.name);
    fillField(lpMimeonFamily->szDescription, row.description);
    return ZPK_OK;
}

uint16_t ZPK_CALL zpkMimeonGetMimeonInfo(ZPK_SYSTEM_HANDLE hSystem, uint16_t wMimeonIndex, uint32_t dwCodecClassID,
                                         ZPK_MIMEON_INFO* lpMimeonInfo)
{
    if (!zprPtrCheck(lpMimeonInfo, sizeof *lpMimeonInfo))
        return ZPKERR_NULL_MIMEON_INFO;
    const EffectCatalogue* catalogue = nullptr;
    if (const Status status = findEffect(hSystem, dwCodecClassID, wMimeonIndex, catalogue))
        return status;

    const MimeonEffectInfo& row = catalogue->effects[wMimeonIndex];
    fillField(lpMimeonInfo->szName, row.name);
    fillField(lpMimeonInfo->szDescription, row.description);
    lpMimeonInfo->wFamilyIndex = static_cast<uint16_t>(row.familyIndex);
    lpMimeonInfo->dwDataSize = row.dataSize;
    return ZPK_OK;
}

uint16_t ZPK_CALL zpkMimeonGetMimeonData(ZPK_SYSTEM_HANDLE hSystem, uint16_t wMimeonIndex, uint32_t dwCodecClassID,
                                         uint32_t dwMimeonSize, void* lpMimeonData)
{
    if (!zprPtrCheck(lpMimeonData, dwMimeonSize))
        return ZPKERR_NULL_MIMEON_DATA;
    const EffectCatalogue* catalogue = nullptr;
    if (const Status status = findEffect(hSystem, dwCodecClassID, wMimeonIndex, catalogue))
        return status;
    if (dwMimeonSize != catalogue->effects[wMimeonIndex].dataSize)
        return zprErrorSet(ZPKERR_MIMEON_SIZE, wMimeonIndex, &systemOf(hSystem)->errors);

    std::copy_n(static_cast<const uint8_t*>(catalogue->effectData[wMimeonIndex]), dwMimeonSize,
                static_cast<uint8_t*>(lpMimeonData));
    return ZPK_OK;
}

uint16_t ZPK_CALL zpkMimeonApplyMimeon(ZEL_INSTANCE_HANDLE hInstance, const void* lpMimeonData)
{
    if (const Status status = zelInstanceValidate(instanceOf(hInstance)))
        return status;
    ZelInstance& instance = *instanceOf(hInstance);

    EncoderRecord* encoder = nullptr;
    if (zelInstanceGetEncoder(instance, encoder) == ZPK_OK)
        return applyTo(*encoder, encoderApplyMimeon, lpMimeonData);
    DecoderRecord* decoder = nullptr;
    if (const Status status = zelInstanceGetDecoder(instance, decoder))
        return status;
    return applyTo(*decoder, decoderSetMimeon, lpMimeonData);
}
