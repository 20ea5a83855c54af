// The steps from one state of the session to the next.
#include "netlib/session/lifecycle.h"

#include "netlib/session/areas.h"
#include "netlib/session/budgets.h"
#include "netlib/session/deletion.h"
#include "netlib/session/events.h"
#include "netlib/session/locks.h"
#include "netlib/session/manager_data.h"
#include "netlib/session/voice.h"

#include <cstdlib>

namespace vev {
namespace {

// The limit itself is still borne: a drop reported 5000 ms after the last good frame is passed
// over, one reported after 5001 ms ends the connection.
constexpr uint16_t patienceMs = 5000; // with frames that find the server silent
// Compared for equality, so the interval is reported at the twentieth good update of a connection
// and not at every twentieth.
constexpr uint32_t reportingUpdate = 20;

struct {
    uint32_t count; // of this connection's good updates
    uint16_t lastGoodFrame;
} updates;

bool setTcpBufferSize(uint32_t kilobytes)
{
    constexpr uint32_t kilobyte = 1024;
    // The default leaves the engine's own size alone. Otherwise 4194303 is the largest size
    // accepted, since 4194304 * 1024 would wrap to 0 in 32 bits.
    return kilobytes == VEV_DEFAULT_TCP_BUFFER_KB ||
           (kilobytes <= UINT32_MAX / kilobyte && kn_set_tcp_buffer_size(kilobytes * kilobyte) == KN_OK);
}

int32_t startEngine(const VEVInitData& init)
{
    constexpr const char* notStarted = "kn_init failed.\nSection VEVCreate.";
    const auto budgets = budgetsFor(init);
    if (!budgets)
        return fail(VEVERR_CREATE, notStarted);
    if (!VEVEventBufCreate(budgets->eventCapacity))
        return fail(VEVERR_CREATE, "Unable to allocate event recycle buffer.\nSection VEVCreate.");
    if (kn_init(budgets->maxLocal, budgets->maxRemote, 0) != KN_OK) {
        // The event buffer was made before the engine, so it has to go again when the engine does
        // not start.
        VEVEventBufFree();
        return fail(VEVERR_CREATE, notStarted);
    }
    return VEV_OK;
}

// Each number is written as in C, and gives its low 8 bits. What follows the fourth is not looked at.
bool parseServerAddress(const char* text, std::array<uint8_t, 4>& address)
{
    if (text == nullptr)
        return false;
    for (uint8_t& part : address) {
        char* end = nullptr;
        // Base 0 takes decimal, octal and hexadecimal: "010" gives 8, "0x10" gives 16, and "300"
        // is cut to 44.
        part = static_cast<uint8_t>(std::strtoll(text, &end, 0));
        if (end == text || (&part != &address.back() && *end != '.'))
            return false;
        text = end + 1;
    }
    return true;
}

// Ends all that belongs to a connection, whether or not the engine still has it.
void forgetConnection()
{
    forgetLogin();
    forgetVoice();
    forgetEvents();
    forgetSessionData();
    freeRemoteRecords();
    // With this cleared, the first object created on the next connection becomes the main one and
    // learns a new world id.
    session.main = {};
    // releaseSession and openConnection also come here without a connection, and then the state
    // must stay as it is.
    if (session.connected())
        session.status.state = VEV_STATE_CREATED;
}

void closeConnection()
{
    // This must come first: the requests need the open connection, the connected state and this
    // client's world id, all of which are gone after the two calls below.
    if (level.disconnectUnlocks)
        unlockAll();
    kn_close_connection();
    forgetConnection();
}

int32_t openConnection(const char* serverAddress, uint32_t port, uint16_t gameId)
{
    ServerAddress server{.port = port};
    // Checked before anything is forgotten, so a bad address leaves the session as it was.
    if (!parseServerAddress(serverAddress, server.address))
        return fail(VEVERR_BAD_ADDRESS, "Bad or missing server IP-string.\nUnable to connect.");
    forgetConnection();
    if (kn_open_connection(server, gameId) != KN_OK)
        return fail(level.noServerCode, "Unable to connect to Lumivale server!");
    return VEV_OK;
}

void chooseArea(uint32_t area)
{
    session.area = area;
    // The status block takes the low 16 bits, so area 70000 reads there as 4464. At level 10 it
    // takes nothing.
    setArea(session.status, area);
}

void becomeConnected()
{
    if (session.created()) // a callback may have released it during the waits
        session.status.state = VEV_STATE_CONNECTED;
    // This sets session.now, from which the next line takes its starting point. In the other order
    // the first interval would reach back to before this connection.
    startSessionTime();
    updates = {.lastGoodFrame = session.now};
}

// The host moves its objects itself.
void VEVNoDeadReckoning(kn_object* /*object*/, uint16_t /*frameTime*/, float /*dt*/, uintptr_t /*user*/) {}

int32_t joinWorld(uint32_t area, uint32_t maxArea)
{
    if (!VEVRequestSMData())
        return VEVERR_CONNECT;
    // Without a login the area stays the one that connectSession has chosen. With one, the area
    // that logIn gives back replaces it.
    if (maxArea != 0) {
        uint32_t chosen = 0;
        if (const int32_t result = logIn(area, maxArea, chosen); result != VEV_OK) {
            // The engine's connection is open by now, even if the state does not say so yet, so a
            // failed login has to close it.
            closeConnection();
            return result;
        }
        chooseArea(chosen);
    }
    becomeConnected();
    if (!sendAreaFilter())
        return fail(VEVERR_FAILED, "Set FilterRange returned an error!\nSection VEVCreateNetObject.");
    // The result is not looked at: an error in this first frame does not make connecting fail.
    runFrame();
    return VEV_OK;
}

void reportUpdateInterval(uint16_t interval)
{
    const OrientationBlock payload = blockOf({session.main.worldId, interval});
    sendSystemEvent(VEV_EVENT_UPDATE_INTERVAL, payload.data(), sizeof session.main.worldId + sizeof interval,
                    VEV_TYPE_SYSTEM, noOid);
}

uint32_t finishGoodFrame()
{
    // This moves session.now, so it must come before the interval is taken, which runs from the
    // last good frame to this one.
    const uint32_t time = advanceSessionTime(kn_get_time());
    const uint16_t interval = VEVTimeDiff16(std::exchange(updates.lastGoodFrame, session.now), session.now);
    recycleOldEvents();
    runVoiceTimers();
    // The interval sent is the one just before this frame, not an average over the twenty.
    if (++updates.count == reportingUpdate && level.reportsUpdateInterval)
        reportUpdateInterval(interval);
    return time;
}

// Why the frame's errors end the connection, or null if they do not.
const char* reasonToDisconnect()
{
    // The first error that counts decides the text. A drop within the patience does not end the
    // search, so a later entry can still end the connection.
    for (const kn_error_entry& error : kn_get_error_list()) {
        // The engine clock is read afresh because session.now moves with good frames and would
        // stand still while the server is silent.
        if (error.code == KN_CONNECTION_DROPPED && VEVTimeDiff16(updates.lastGoodFrame, kn_get_time()) > patienceMs)
            return level.lostText;
        if (error.code == KN_CLIENT_CLOSE)
            return level.closedText;
        if (error.code == KN_NET_ERROR) // the connection can send no more
            return level.lostText;
    }
    return nullptr;
}

} // namespace

int32_t createSession(const VEVInitData* init)
{
    // A second call succeeds without looking at init, so new settings need a releaseSession first.
    if (session.created())
        return VEV_OK;
    if (init == nullptr)
        return fail(VEVERR_CREATE, "No Init Data.\nSection VEVCreate.");
    if (init->scale == 0)
        return fail(VEVERR_CREATE, "The scale must not be 0.\nSection VEVCreate.");
    if (!setTcpBufferSize(init->tcpBufferKB))
        return fail(VEVERR_CREATE, "Unable to set TCP Buffer Size.");
    if (const int32_t result = startEngine(*init); result != VEV_OK)
        return result;

    // The settings are taken over after the engine has started, so that a failed start leaves them
    // untouched.
    session.maxUsers = init->maxUsers;
    setWorldMeasures(*init);
    configureVoice(*init);
    keepFilterRanges(rangesOf(*init));
    session.status.state = VEV_STATE_CREATED;
    if (level.hasLogin && !allocateAreaTable())
        return fail(VEVERR_CREATE, "SAI List allocation failed.\nSection VEVCreate.");
    return VEV_OK;
}

void releaseSession()
{
    // Release may be called in any state, but the engine runs from creation on, and must be ended
    // just then.
    if (session.created())
        kn_exit();
    forgetConnection();
    freeOwnRecords();
    VEVEventBufFree();
    freeAreaTable();
    setEventCallback(nullptr);
    session.status.state = VEV_STATE_NONE;
}

int32_t connectSession(const char* serverAddress, uint32_t port, uint16_t gameId, uint32_t area, uint32_t maxArea)
{
    if (!session.created())
        return fail(VEVERR_CONNECT, "Can't connect to server without being initialized.\nSection VEVConnect.");
    // Where the connection is kept, a second connect ignores the address, port and game id, and
    // goes on to choose the area and join again.
    if (!session.connected() || !level.connectKeepsConnection) {
        if (const int32_t result = openConnection(serverAddress, port, gameId); result != VEV_OK)
            return result;
    }
    chooseArea(area);
    kn_register_event_callback(VEVEngineEventCB, 0);
    // announceHead gives its objects the custom method at the same levels, and this empty function
    // is what then runs for them.
    if (!level.engineMovesObjects)
        kn_set_custom_dr_function(VEVNoDeadReckoning, 0);
    if (level.connectEntersArea)
        return joinWorld(area, maxArea);

    becomeConnected();
    return VEVRequestSMData() ? VEV_OK : VEVERR_CONNECT;
}

void disconnectSession()
{
    if (session.connected())
        closeConnection();
}

int32_t updateSession(uint32_t* time)
{
    if (!session.connected())
        return VEVERR_NOT_CONNECTED;
    *time = 0;
    // The host's callbacks run in here and may disconnect or release the session, so the state is
    // asked again before anything else is touched.
    const int32_t frame = runFrame();
    if (!session.connected()) // a callback has seen to that
        return VEV_OK;

    // A failed frame that gives no reason to disconnect still returns VEV_OK, with a time of 0 and
    // without the timers and recycling of a good one.
    if (frame == KN_OK) {
        *time = finishGoodFrame();
    } else if (const char* reason = reasonToDisconnect()) {
        // Either way the state falls back to created, so the loss is reported once and the next
        // update gives VEVERR_NOT_CONNECTED.
        if (level.closesLostConnection)
            closeConnection();
        else
            forgetConnection();
        return fail(VEVERR_CONNECTION_LOST, reason);
    }
    session.status.latency = kn_get_latency();
    return VEV_OK;
}

} // namespace vev
