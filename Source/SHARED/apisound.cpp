// The exported calls that play and record, and the library's attach and detach, which keep the window classes.
#include "Source/CMP/compress.h"
#include "Source/CMP/recproc.h"
#include "Source/DCMP/dcmpress.h"
#include "Source/DCMP/playproc.h"
#include "platform/library_entry.h"

using namespace zpk;

namespace {

Status checkPlayback(ZelInstance* instance)
{
    SONDREL_DATA* block = nullptr;
    if (const Status status = zelBlockFromInstance(instance, block))
        return status;
    if (locationOf(block->dwOutputType) != ZELTYPE_LOCATION_SOUND)
        return errRaiseForInstance(ZPKERR_NOT_PLAYBACK, block->dwOutputType, instance);
    return ZPK_OK;
}

Status controlPlayback(ZEL_INSTANCE_HANDLE handle, void (*control)(ZelInstance&))
{
    const Status status = checkPlayback(instanceOf(handle));
    if (status == ZPK_OK)
        control(*instanceOf(handle));
    return status;
}

} // namespace

uint16_t ZPK_CALL dcmpQuistelPlay(SONDREL_DATA* lpSondrelData)
{
    if (!zprPtrCheck(lpSondrelData, sizeof *lpSondrelData))
        return ZPKERR_NULL_BLOCK;
    const bool ownRequest = lpSondrelData->hZelInstance == nullptr;
    ZelInstance* instance = nullptr;
    if (const Status status = ownRequest ? dcmpSetup(lpSondrelData, instance, RequestMode::Sound)
                                         : zelInstanceFromBlock(lpSondrelData, instance))
        return status;
    if (ownRequest)
        instance->output->autoFree = true;

    const Status status = dcmpStartPlay(*instance);
    if (status == ZPK_OK)
        lpSondrelData->dwSecondaryReturnCode = 0;
    else if (ownRequest)
        dcmpTeardown(*instance);
    return status;
}

uint16_t ZPK_CALL dcmpPlayZelFile(SONDREL_DATA* lpSondrelData)
{
    return dcmpQuistelPlay(lpSondrelData);
}

uint16_t ZPK_CALL dcmpPlayZelBuffer(SONDREL_DATA* lpSondrelData)
{
    return dcmpQuistelPlay(lpSondrelData);
}

uint16_t ZPK_CALL zpkSoundStop(ZEL_INSTANCE_HANDLE hInstance)
{
    return controlPlayback(hInstance, [](ZelInstance& instance) {
        zelInstanceSetStopCode(instance, ZPKERR_STOPPED);
        playStop(instance);
    });
}

uint16_t ZPK_CALL zpkSoundPause(ZEL_INSTANCE_HANDLE hInstance)
{
    return controlPlayback(hInstance, playPause);
}

uint16_t ZPK_CALL zpkSoundResume(ZEL_INSTANCE_HANDLE hInstance)
{
    return controlPlayback(hInstance, playResume);
}

uint16_t ZPK_CALL cmpQuistelRecord(SONDREL_DATA* lpSondrelData)
{
    if (const Status status = zelBlockValidate(lpSondrelData))
        return status;
    ZelInstance* instance = nullptr;
    Status status = cmpSetup(lpSondrelData, instance, RequestMode::Sound);
    if (status == ZPK_OK)
        status = cmpStartRecord(*instance);
    if (status == ZPK_OK)
        lpSondrelData->dwSecondaryReturnCode = 0;
    else if (instance != nullptr)
        cmpTeardown(*instance);
    return status;
}

intptr_t ZPK_CALL ZelPlayProc(void* hWindow, uint32_t dwMessage, uintptr_t wParam, intptr_t lParam)
{
    return playWindowProcedure(hWindow, dwMessage, wParam, lParam);
}

intptr_t ZPK_CALL ZelRecordProc(void* hWindow, uint32_t dwMessage, uintptr_t wParam, intptr_t lParam)
{
    return recordWindowProcedure(hWindow, dwMessage, wParam, lParam);
}

// Only Linux exports it. A Windows host has a message loop of its own.
extern "C" uint32_t zpkDispatchMessages(uint32_t timeoutMs)
{
    return platform::dispatchMessages(timeoutMs);
}

bool platform::onLibraryAttach()
{
    if (!registerWindowClass(recordWindowClass, ZelRecordProc))
        return false;
    if (registerWindowClass(playWindowClass, ZelPlayProc))
        return true;
    unregisterWindowClass(recordWindowClass);
    return false;
}

void platform::onLibraryDetach()
{
    unregisterWindowClass(playWindowClass);
    unregisterWindowClass(recordWindowClass);
}
