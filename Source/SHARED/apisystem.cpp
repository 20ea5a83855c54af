// The exports for systems and codec classes.
#include "Source/SHARED/classes.h"

using namespace zpk;

uint16_t ZPK_CALL zpkSystemInitialize(ZPK_SYSTEM_HANDLE* phSystem, ZPK_SYSTEM_ENVIRONMENT* lpEnvironment)
{
    return systemInitialize(phSystem, lpEnvironment);
}

uint16_t ZPK_CALL zpkSystemCleanup(ZPK_SYSTEM_HANDLE* phSystem)
{
    return systemCleanup(phSystem);
}

uint16_t ZPK_CALL zpkSystemGetEnvironment(ZPK_SYSTEM_HANDLE hSystem, ZPK_SYSTEM_ENVIRONMENT* lpEnvironment)
{
    return systemGetEnvironment(hSystem, lpEnvironment);
}

uint16_t ZPK_CALL zpkCodecGetClassInfo(ZPK_SYSTEM_HANDLE hSystem, uint16_t wIndex, ZPK_CODEC_CLASS* lpClass)
{
    if (zpkSystemValidate(hSystem) != ZPK_OK)
        return ZPKERR_BAD_SYSTEM;
    System& system = *systemOf(hSystem);
    if (!zprPtrCheck(lpClass, sizeof *lpClass))
        return errRaise(ZPKERR_NULL_CLASS, 0, &system.errors);
    if (wIndex >= classesOf(system).size())
        return errRaise(ZPKERR_CLASS_INDEX, wIndex, &system.errors);
    *lpClass = classesOf(system)[wIndex].description;
    return ZPK_OK;
}

uint16_t ZPK_CALL GetCodecClassIDFromCodec4CC(ZPK_SYSTEM_HANDLE hSystem, uint32_t dwCodec4CC, uint32_t* lpClassID)
{
    if (zpkSystemValidate(hSystem) != ZPK_OK)
        return ZPKERR_BAD_SYSTEM;
    if (!zprPtrCheck(lpClassID, sizeof *lpClassID))
        return ZPKERR_NULL_RESULT;

    const CodecClassEntry* entry = findClassByFourcc(*systemOf(hSystem), dwCodec4CC);
    const uint32_t classId = entry != nullptr ? entry->classId : 0;
    zprMemCopy(lpClassID, &classId, sizeof classId); // it is often the misaligned dwCodecClassID of a block
    return entry != nullptr ? ZPK_OK : ZPKERR_UNKNOWN_CODEC;
}

uint16_t ZPK_CALL SystemCheck(uint32_t /*dwReserved*/)
{
    return ZPK_OK;
}

void ZPK_CALL zpk_trace_SetOutputProc(uint32_t /*dwProcedure*/, uint32_t /*dwData*/) {}

void ZPK_CALL zpk_trace_SetLevels(uint32_t /*dwLevels*/) {}
