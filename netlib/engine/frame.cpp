// The steps of a frame, and the watch that it keeps on the server.
#include "netlib/engine/frame.h"

#include "netlib/engine/base/clock.h"
#include "netlib/engine/dispatcher.h"
#include "netlib/engine/objects/dead_reckoning.h"
#include "netlib/engine/objects/deletion.h"
#include "netlib/engine/objects/frame_lists.h"
#include "netlib/engine/transport/channels.h"
#include "netlib/engine/transport/receive.h"
#include "netlib/engine/transport/recovery.h"
#include "netlib/engine/transport/senders.h"
#include "platform/thread.h"

#include <utility>

namespace kn {
namespace {

// Seconds.
constexpr double keepaliveInterval = 30.0;
constexpr double silenceBeforeProbe = 5.0;
constexpr double silenceBeforeAlarm = 9.0;
constexpr double probeInterval = 5.0;

// So that a frame ends even if the server sends faster than the client reads. The rest waits for the next one.
constexpr int maxMessagesPerChannel = 50'000;

enum class Silence { Unwatched, Short, Probed, Alarming };

struct {
    Silence silence = Silence::Unwatched;
    uint16_t lastReceived = 0;
    uint16_t lastTimeSent = 0;
} watchdog;

struct {
    platform::CriticalSection* section;
    int holders;  // more than one if a callback runs a frame
    bool retired; // to be deleted as soon as nobody holds it: a callback may shut the engine down
} frameLock;

void deleteLockIfRetired()
{
    if (frameLock.retired && frameLock.holders == 0)
        platform::deleteCriticalSection(std::exchange(frameLock.section, nullptr));
}

// The raised priority and the lock.
class FrameScope {
public:
    FrameScope()
    {
        raised_ = platform::setThreadPriority(platform::highestThreadPriority(callersPriority_));
        platform::enterCriticalSection(*frameLock.section);
        ++frameLock.holders;
    }

    FrameScope(const FrameScope&) = delete;
    FrameScope& operator=(const FrameScope&) = delete;

    ~FrameScope()
    {
        if (raised_)
            platform::setThreadPriority(callersPriority_);
        --frameLock.holders;
        platform::leaveCriticalSection(*frameLock.section);
        deleteLockIfRetired();
    }

private:
    int callersPriority_ = platform::threadPriority();
    bool raised_ = false;
};

void noteLifeSign(uint16_t now)
{
    watchdog.lastReceived = now;
    watchdog.silence = Silence::Short;
}

void sendTime(uint16_t now)
{
    net_send_time();
    watchdog.lastTimeSent = now;
}

void sendTimeEvery(double interval, uint16_t now)
{
    if (kn_timestamp_delta(watchdog.lastTimeSent, now) > interval)
        sendTime(now);
}

template <typename Receive>
void drain(Receive receive, uint16_t now)
{
    for (int count = 0; count < maxMessagesPerChannel; ++count) {
        const Received message = receive();
        if (!message)
            return;
        noteLifeSign(now);
        if (kn_parse_message(*message) == KN_CLIENT_CLOSE)
            kn_add_error(KN_CLIENT_CLOSE);
    }
}

// A Time message gives a silent server something to answer.
void watchServer(uint16_t now)
{
    const double silence = kn_timestamp_delta(watchdog.lastReceived, now);
    if (watchdog.silence == Silence::Short && silence > silenceBeforeProbe) {
        sendTime(now);
        watchdog.silence = Silence::Probed;
    } else if (watchdog.silence == Silence::Probed && silence > silenceBeforeAlarm) {
        sendTime(now);
        watchdog.silence = Silence::Alarming;
    } else if (watchdog.silence == Silence::Alarming && silence < silenceBeforeAlarm) {
        watchdog.silence = Silence::Short;
    } else if (watchdog.silence == Silence::Alarming) {
        sendTimeEvery(probeInterval, now);
        kn_add_error(KN_CONNECTION_DROPPED);
    }
}

void listAndMoveObjects()
{
    const uint16_t frameTime = kn_get_time();
    for (kn_object* object = newestObject(); object != nullptr; object = olderObject(*object)) {
        listObject(*object);
        deadReckon(*object, frameTime);
    }
    completeAllList();
}

} // namespace

int32_t kn_update_frame()
{
    const uint16_t now = kn_live_time();
    if (!isConnected())
        return KN_OK;
    const FrameScope scope;
    if (watchdog.silence == Silence::Unwatched)
        noteLifeSign(now);

    releaseReportedDeletions();
    sendTimeEvery(keepaliveInterval, now);
    clearFrameLists();

    drain(kn_recv_tcp_msg, now);
    if (udpSocket() != noSocketId) {
        // One reading of the time source serves the whole pass.
        drain([passStart = kn_time_now()] { return kn_recv_udp_msg(passStart); }, now);
        udp_request_missing();
    }
    reportDeletions();
    watchServer(now);
    // For the caller to act on, as on a Close: the connection can send nothing more.
    if (tcpStreamBroken())
        kn_add_error(KN_NET_ERROR);

    kn_latch_frame_time();
    listAndMoveObjects();
    return kn_get_error_list().empty() ? KN_OK : KN_ERROR;
}

void resetWatchdog()
{
    watchdog.silence = Silence::Unwatched;
}

bool createFrameLock()
{
    if (frameLock.section == nullptr)
        frameLock = {.section = platform::createCriticalSection()};
    return frameLock.section != nullptr;
}

void deleteFrameLock()
{
    frameLock.retired = true;
    deleteLockIfRetired();
}

} // namespace kn
