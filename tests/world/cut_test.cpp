// The engine itself, in this process, through the server and a line that cuts UDP off: what each end's window does
// when the other's numbers have gone on meanwhile.
#include "netlib/engine/engine.h"
#include "netlib/engine/interest.h"
#include "netlib/engine/transport/channels.h"
#include "netlib/engine/transport/recovery.h"
#include "standins/server/framing.h"
#include "tests/standins/server/loopback.h"
#include "tests/world/bad_line.h"
#include "tests/world/world.h"

#include <cfloat>
#include <thread>

namespace test {
namespace {

using namespace kn;
using Clock = std::chrono::steady_clock;

constexpr uint32_t localOids = 10;
constexpr uint32_t remoteOids = 20;
constexpr uint32_t observersOid = 1;

// A client of the bare protocol, over TCP only. It moves an object of its own when told, and keeps the place of each
// that the server shows it.
class Observer {
public:
    explicit Observer(uint16_t port) : client_(port, localOids, remoteOids, nearType)
    {
        client_.send(net_construct_ocm(
            0, {.id = observersOid, .type = farType, .status = IN_USE | ACTIVE, .content = RealState{}}));
    }

    // The update carries the time of the place, by a clock that follows the server's as a client's does: the host's.
    void moveTo(float x)
    {
        client_.send(net_construct_oum(kn_live_time(), observersOid, locField, {.loc = {x, 0, 0}}).value());
    }

    void receive()
    {
        client_.receive([this](const kn_netmsg& message) { apply(message); });
    }

    std::map<uint32_t, RealState> places; // by oid

private:
    void apply(const kn_netmsg& message)
    {
        const platform::ByteReader body = server::bodyOf(message);
        if (message.type() == MessageType::Ocm) {
            const ObjectCreate created = net_process_ocm_buf(body).value();
            if (created.type == nearType)
                places[created.id] = std::get<RealState>(created.content);
        } else if (message.type() == MessageType::Oum) {
            const auto place = places.find(net_process_oum_id_buf(body).value_or(noOid));
            if (place == places.end())
                return;
            const ObjectUpdate update = net_process_oum_buf(body, place->second.orient_type).value();
            copyRealFields(place->second, update.state, update.ival_names);
        }
    }

    BareObserver client_;
};

// The host moves an object of its own every frame, and sees the observer's.
class Cut : public World {
protected:
    void SetUp() override
    {
        // Where a suite runs in one process, as under the win32 preset, the engine may have started there before.
        const int32_t started = kn_init(localOids, remoteOids, 0);
        if (started == KN_RERUN)
            GTEST_SKIP() << "the engine has run in this process before";
        ASSERT_EQ(started, KN_OK);
        line.mend();
        ASSERT_EQ(kn_open_connection({{127, 0, 0, 1}, line.port()}, 0), KN_OK);
        const FilterTemplate observers{realClass, farType, FLT_MAX};
        ASSERT_EQ(kn_real_object_filtering_template(std::span(&observers, 1)), KN_OK);
        ASSERT_EQ(kn_new_object(realClass, nearType, oid), KN_OK);
        ASSERT_EQ(kn_activate(oid), KN_OK);
        for (int frame = 0; frame < 100 && !(udpSocket() != noSocketId && line.carriesUdp()); ++frame)
            ASSERT_NO_FATAL_FAILURE(run(1, 10ms));
        ASSERT_TRUE(line.carriesUdp());
        ASSERT_NO_FATAL_FAILURE(run(50, 10ms));
    }

    void TearDown() override { kn_exit(); }

    // Frames of the host, one after each pause, while the observer moves every so many frames and listens.
    void run(int frames, std::chrono::milliseconds pause, int moves = 1)
    {
        for (int frame = 0; frame < frames; ++frame) {
            ++x;
            ASSERT_EQ(kn_update_real_object_fields(oid, {.loc = {x, 0, 0}}, locField), KN_OK);
            ASSERT_EQ(kn_update_frame(), KN_OK);
            if (frame % moves == 0)
                observer.moveTo(x);
            observer.receive();
            std::this_thread::sleep_for(pause);
        }
    }

    // Where the observer sees the host's object.
    float seenX() const { return observer.places.empty() ? -1 : observer.places.begin()->second.loc[0]; }

    BadLine line{port};
    Observer observer{port};
    uint32_t oid = noOid;
    float x = 0;
};

TEST_F(Cut, TheServerHearsAHostAgainWithinFramesOfACutThatLostUpTo255OfItsUnits)
{
    for (const int lost : {150, 230}) {
        line.up.unitsCut = 0;
        line.up.cut = line.down.cut = true;
        const float lastBefore = x;
        while (line.up.unitsCut < lost)
            ASSERT_NO_FATAL_FAILURE(run(1, 10ms));
        line.up.cut = line.down.cut = false;
        EXPECT_EQ(line.up.unitsCut, lost);
        EXPECT_LE(seenX(), lastBefore);

        // At 30 frames a second.
        const float firstAfter = x + 1;
        int frames = 0;
        const auto start = Clock::now();
        while (seenX() < firstAfter && frames < 300) {
            ASSERT_NO_FATAL_FAILURE(run(1, 33ms));
            ++frames;
        }
        const auto time = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        std::cout << lost << " units lost: heard again after " << frames << " frames, " << time.count() << " ms\n";
        EXPECT_LE(frames, 4) << lost << " units lost";
    }
}

// A silence of 2 s toward the host, after which the last datagram that it had before comes again, first.
TEST_F(Cut, AHostAsksForNoMoreThanWasLostWhenACopyComesFirstAfterASilence)
{
    for (const int moves : {4, 1}) {
        ASSERT_GT(line.down.passed, 0);
        line.down.unitsCut = 0;
        const uint32_t requestsBefore = udp_dropped_packets();
        line.down.cut = true;
        ASSERT_NO_FATAL_FAILURE(run(200, 10ms, moves));
        line.down.repeatLast = true;
        while (line.down.repeatLast)
            std::this_thread::sleep_for(1ms);
        line.down.cut = false;
        ASSERT_NO_FATAL_FAILURE(run(50, 10ms, moves));

        const int requests = static_cast<int>(udp_dropped_packets() - requestsBefore);
        std::cout << line.down.unitsCut << " units lost, " << requests << " asked for\n";
        EXPECT_GT(line.down.unitsCut, 0);
        EXPECT_LE(requests, line.down.unitsCut);
    }
}

constexpr uint32_t guestNumber = 1;
constexpr uint32_t peerNumber = 2;

// The same with the delivered library: the guest, the Windows one under the win32 preset, on the line that is cut, and
// a peer over TCP, each moving its main object.
class GuestCut : public World {
protected:
    GuestCut()
    {
        line.mend();
        guest.must("connect", line.port(), 1, 0);
        guest.connected = true;
        UNTIL(line.carriesUdp());
        guest.must("make", guestNumber, nearType, 0, 0);
        UNTIL(guest.controls(guestNumber));
        peer = &enter(start(Host::Native), peerNumber);
        UNTIL(peer->seen.contains(guestNumber) && guest.seen.contains(peerNumber));
    }

    // Both move on, and every host runs a frame.
    void step(std::chrono::milliseconds pause)
    {
        ++x;
        guest.must("move", guestNumber, x, 0, 0);
        peer->must("move", peerNumber, x, 0, 0);
        look();
        std::this_thread::sleep_for(pause);
    }

    uint32_t seenX() const { return peer->seen.contains(guestNumber) ? peer->seen.at(guestNumber).looks.x : 0; }

    BadLine line{port};
    Puppet& guest = start(Host::Guest);
    Puppet* peer = nullptr;
    uint32_t x = 0;
};

TEST_F(GuestCut, TheServerHearsTheGuestAgainWithinFramesOfACutThatLost150OfItsUnits)
{
    constexpr int lost = 150;
    line.up.cut = line.down.cut = true;
    const uint32_t lastBefore = x;
    for (int steps = 0; line.up.unitsCut < lost && steps < 3000; ++steps)
        step(10ms);
    line.up.cut = line.down.cut = false;
    ASSERT_GE(line.up.unitsCut, lost);
    EXPECT_LE(line.up.unitsCut, 255);
    EXPECT_LE(seenX(), lastBefore);

    const uint32_t firstAfter = x + 1;
    int frames = 0;
    for (; seenX() < firstAfter && frames < 300; ++frames)
        step(33ms);
    std::cout << line.up.unitsCut << " units lost: heard again after " << frames << " frames\n";
    EXPECT_LE(frames, 4);
}

TEST_F(GuestCut, TheGuestAsksForNoMoreThanWasLostWhenACopyComesFirstAfterASilence)
{
    for (int steps = 0; line.down.passed == 0 && steps < 100; ++steps)
        step(10ms);
    ASSERT_GT(line.down.passed, 0);
    const int requestsBefore = line.up.resendRequests;
    line.down.cut = true;
    for (const auto start = Clock::now(); Clock::now() - start < 2s;)
        step(10ms);
    line.down.repeatLast = true;
    while (line.down.repeatLast)
        std::this_thread::sleep_for(1ms);
    line.down.cut = false;
    for (int steps = 0; steps < 50; ++steps)
        step(10ms);

    const int requests = line.up.resendRequests - requestsBefore;
    std::cout << line.down.unitsCut << " units lost, " << requests << " asked for\n";
    EXPECT_GT(line.down.unitsCut, 0);
    EXPECT_LE(requests, line.down.unitsCut);
}

} // namespace
} // namespace test
