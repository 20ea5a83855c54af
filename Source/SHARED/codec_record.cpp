// Opening and closing a request's codec, and the operations that are the same on both sides.
#include "Source/SHARED/codec_record.h"

#include "Source/SHARED/zelhndl.h"
#include "codechost/binding.h"

namespace zpk {

Status codecResult(CodecRecord& record, Status serviceStatus, Status code, SourcePlace place)
{
    return serviceStatus == ZPK_OK ? serviceStatus : errRaiseForInstance(code, serviceStatus, record.instance, place);
}

Status codecOpen(CodecRecord& record, uint32_t classId, bool encode)
{
    ZelInstance& instance = *record.instance;
    const Status selected = zprCodecSelect(&instance.errors, instance.codecs, instance.plugins, classId, encode,
                                           Criterion::HighestQuality, &record.codec, &record.info);
    if (const Status status = codecResult(record, selected, ZPKERR_CODEC_INIT))
        return status;

    if (zprEffectBind(instance.memory, instance.plugins, instance.effects, record.codec, &record.effects) != ZPK_OK)
        record.effects = nullptr;
    return ZPK_OK;
}

void codecClose(CodecRecord& record)
{
    zprCodecInstanceRelease(&record.codec);
}

Status codecApplyMimeon(CodecRecord& record, const void* effectData)
{
    return codecResult(record, zprEffectApply(record.effects, effectData), ZPKERR_SET_MIMEON);
}

Status codecGetCurrentEnergyLevel(CodecRecord& record, uint8_t* level)
{
    return codecResult(record, zprCodecGetCurrentEnergyLevel(record.codec, level), ZPKERR_GET_ENERGY_LEVEL);
}

} // namespace zpk
