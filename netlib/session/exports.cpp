// The network library's exported functions. lvnet.h describes them.
#include "netlib/session/areas.h"
#include "netlib/session/chat_and_shares.h"
#include "netlib/session/deletion.h"
#include "netlib/session/enumeration.h"
#include "netlib/session/events.h"
#include "netlib/session/lifecycle.h"
#include "netlib/session/locks.h"
#include "netlib/session/manager_data.h"
#include "netlib/session/net_objects.h"
#include "netlib/session/voice.h"

#include <cstring>

using namespace vev;

#if LVNET_LEVEL > 10

int32_t VEV_CALL VEVConnect(const char* serverAddress, uint32_t port, uint16_t gameId, uint32_t area, uint32_t maxArea)
{
    return connectSession(serverAddress, port, gameId, area, maxArea);
}

int32_t VEV_CALL VEVCreateNetObject(LVObjectData* record, void* userData, uint32_t /*reserved*/)
{
    return createNetObject(record, userData);
}

#else

int32_t VEV_CALL VEVConnect(const char* serverAddress, uint32_t port, uint16_t gameId, uint32_t area)
{
    // This form of the call has no highest area to pass on, so the session is given 0.
    return connectSession(serverAddress, port, gameId, area, 0);
}

int32_t VEV_CALL VEVCreateNetObject(LVObjectData* record, void* userData)
{
    return createNetObject(record, userData);
}

int32_t VEV_CALL VEVSetFilterRange(const uint32_t ranges[2])
{
    // Without a connection the ranges are not kept, so the host has to set them again once it is
    // connected.
    if (!session.connected())
        return VEV_OK;
    // The host's array has the voice range first and the object range second.
    keepFilterRanges({.objects = ranges[1], .voices = ranges[0]});
    return sendAreaFilter() ? VEV_OK : fail(VEVERR_FAILED, "Filter assignement failed.\nSection VEVSetFilterRange.");
}

#endif

int32_t VEV_CALL VEVCreate(const VEVInitData* init)
{
    return createSession(init);
}

int32_t VEV_CALL VEVRelease()
{
    // Nothing is reported back from the release, so the host gets VEV_OK in every case.
    releaseSession();
    return VEV_OK;
}

int32_t VEV_CALL VEVDisconnect()
{
    disconnectSession();
    return VEV_OK;
}

int32_t VEV_CALL VEVUpdate(uint32_t* time)
{
    return updateSession(time);
}

int32_t VEV_CALL VEVSetSessionArea(uint32_t area)
{
    return setSessionArea(area);
}

int16_t VEV_CALL VEVStatus(VEVStatusBlock* status)
{
    *status = session.status;
    // The state is returned as well as copied, narrowed to 16 bits.
    return static_cast<int16_t>(status->state);
}

char* VEV_CALL VEVGetLastNetError(char* text)
{
    // The extra byte is the terminator. The host's buffer must have room for the whole text and
    // for it, as no size is passed.
    std::memcpy(text, lastErrorText(), std::strlen(lastErrorText()) + 1);
    return text;
}

VEVSMData* VEV_CALL VEVGetSMDataP()
{
    // The host gets the address of the library's own block, not a copy.
    return &managerTimeBlock();
}

int32_t VEV_CALL VEVUpdateNetObject(LVObjectData* record, void* userData)
{
    return updateNetObject(record, userData);
}

int32_t VEV_CALL VEVDeleteNetObject(uint32_t oid)
{
    // An oid that is not in use gives VEVERR_FAILED without a new error text; a deletion that
    // fails on the way leaves one.
    return deleteNetObject(oid);
}

int32_t VEV_CALL VEVUpdateChat(uint32_t oid, const char* text)
{
    return updateChat(oid, text);
}

int32_t VEV_CALL VEVGetChat(uint32_t oid, char* text)
{
    return getChat(oid, text);
}

int32_t VEV_CALL VEVSetShare(uint32_t oid, uint32_t index, uint32_t value)
{
    return setShare(oid, index, value);
}

int32_t VEV_CALL VEVGetShareBlock(uint32_t oid, uint32_t** values)
{
    // The host's pointer is bound by reference and filled in by the callee, so `values` must not
    // be null.
    return getShareBlock(oid, *values);
}

int32_t VEV_CALL VEVLockObject(uint32_t oid)
{
    return lockObject(oid);
}

int32_t VEV_CALL VEVUnlockObject(uint32_t oid)
{
    return unlockObject(oid);
}

int32_t VEV_CALL VEVGetObjDataFromLocalID(uint32_t oid, void** userData)
{
    return userDataByOid(oid, *userData);
}

int32_t VEV_CALL VEVGetObjDataFromGlobalID(uint32_t worldId, void** userData)
{
    return userDataByWorldId(worldId, *userData);
}

int32_t VEV_CALL VEVEnumRemoteObjects(VEVRemoteObjectCB callback)
{
    // A callback that returns 0 ends the walk early, and the result is still VEV_OK. The callback
    // is called without a test for null.
    return enumerateRemoteObjects(callback);
}

int32_t VEV_CALL VEVEnumDeletedObjects(VEVDeletedObjectCB callback)
{
    // Null is allowed here: the records of the deleted objects are then detached without telling
    // the host.
    return enumerateDeletedObjects(callback);
}

int32_t VEV_CALL VEVResetRemoteObjects()
{
    // Drops the records of the net objects in sight, so that the next enumeration reports them as
    // new. Success is VEV_END_OF_OBJECTS, not VEV_OK.
    return resetRemoteObjects();
}

int32_t VEV_CALL VEVSendSystemEvent(uint32_t kind, const void* data, uint32_t size, uint32_t type, uint32_t receiverOid)
{
    // VEV_OK does not prove that the event went out, since one that finds no connection or no free
    // event object is dropped quietly.
    return sendSystemEvent(kind, data, size, type, receiverOid);
}

VEVEventCB VEV_CALL VEVRegisterEventCB(VEVEventCB callback)
{
    setEventCallback(callback);
    // The host gets back the callback it has just passed, not the one that was registered before.
    return callback;
}

int32_t VEV_CALL VEVZelActivate(uint32_t on)
{
    return activateVoice(on);
}

int32_t VEV_CALL VEVZelDataSend(const ZelFrame* frame)
{
    // The frame is dereferenced here, so it must not be null.
    return sendVoiceFrame(*frame);
}

VEVZelCB VEV_CALL VEVZelRegisterCB(VEVZelCB callback)
{
    setVoiceCallback(callback);
    return callback;
}

uint32_t* VEV_CALL VEVZelStatus(uint32_t status[VEV_VOICE_STATUS_WORDS])
{
    getVoiceStatus(status);
    // Returns the caller's own array, so that the call can be used directly in an expression.
    return status;
}

int32_t VEV_CALL VEVNameNetObject(uint32_t /*oid*/, uint32_t /*name*/)
{
    // Accepted without effect: the arguments are ignored and the host is told of success.
    return VEV_OK;
}

int32_t VEV_CALL VEVUpdateEvent(uint32_t /*oid*/, uint32_t /*event*/)
{
    return VEV_OK;
}

int32_t VEV_CALL VEVEnumCreatedObjects(uint32_t /*callback*/)
{
    // The callback is not called, so to the host this looks like an enumeration that found
    // nothing.
    return VEV_OK;
}

int32_t VEV_CALL VEVEnumLocalObjects(uint32_t /*callback*/)
{
    return VEV_OK;
}
