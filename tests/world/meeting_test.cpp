// Hosts in separate processes meet through the server. The guest is on UDP, the others on TCP.
#include "tests/world/world.h"

namespace test {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

// Drives two hosts, and in some tests one or two more, by text commands and compares what they
// come to see and hear of each other. The fixture brings guest and peer in and waits until they
// see one another, so a test starts from a settled meeting. A change reaches another host only
// after some frames, hence the UNTIL between a command and the check of its effect. showOff and
// speak are the probes that tests repeat to show that a pair still works after something has
// changed.
constexpr uint32_t guestNumber = 1;
constexpr uint32_t peerNumber = 2;

class Meeting : public World {
protected:
    Meeting() { UNTIL(guest.seen.contains(peerNumber) && peer.seen.contains(guestNumber)); }

    // The first host moves, chats and shares, and the second sees it.
    void showOff(Puppet& actor, uint32_t number, const Puppet& watcher)
    {
        Looks looks{};
        for (uint32_t round = 1; round <= 5; ++round) { // more than the change counters can count
            // Shared values pile up, because the old ones are copied before one more is set: after
            // round 3 the watcher must hold 0xF0000001 to 0xF0000003 at indexes 1 to 3. Round 5
            // gives a child look of 255, a run whose second byte wraps to 0.
            looks = {100 * round, static_cast<int>(round), static_cast<int>(250 + round), looks.shared,
                     "line " + std::to_string(round)};
            looks.shared[round] = 0xF0000000 + round;
            actor.must("chat", number, ":" + looks.chat);
            actor.must("share", number, round, looks.shared[round]);
            actor.must("move", number, looks.x, looks.mainLook, looks.childLook);
            UNTIL(watcher.sees(number, looks));
        }
    }

    void speak(Puppet& speaker, uint32_t number, Puppet& listener)
    {
        std::vector<ByteRun>& heard = listener.voices[speaker.seen.at(number).worldId];
        heard.clear();
        speaker.must("voice", 1);
        UNTIL(listener.call("streams") == 1);
        // Until a frame gets through, the server may not have had the listener's subscription.
        UNTIL(speaker.must("speak", 1, 0), !heard.empty());

        std::vector<ByteRun> spoken;
        // Sizes start at 2 so that no frame can be taken for the probe {1, 0}. Size 37 starts with
        // 37 * 7 % 256 = 3, so a frame cut short or swapped with its neighbour shows.
        for (uint32_t size = 2; size <= VEV_MAX_FRAME_SIZE; ++size) {
            spoken.push_back({size, static_cast<int>(size * 7 % 256)});
            speaker.must("speak", size, spoken.back().first);
            if (size % 8 == 0)
                look();
        }
        speaker.must("voice", 0);
        UNTIL(listener.call("streams") == 0);

        // The end of the voice is heard as an empty frame, perhaps more than once. The loop strips
        // these from the back and stops at the probe at the latest; an empty frame in the middle
        // stays and fails the comparison.
        ASSERT_EQ(heard.back(), (ByteRun{0, 0}));
        while (heard.back().size == 0)
            heard.pop_back();
        // The probe was repeated until one was heard, so several copies may have arrived.
        std::erase(heard, ByteRun{1, 0});
        EXPECT_THAT(heard, ElementsAreArray(spoken));
    }

    // Members are initialised in the order they are declared, so both hosts have entered before
    // the constructor's body waits for them.
    Puppet& guest = enter(start(Host::Guest), guestNumber);
    Puppet& peer = enter(start(Host::Native), peerNumber);
};

TEST_F(Meeting, HostsSeeEachOtherMoveChatAndShare)
{
    showOff(guest, guestNumber, peer);
    showOff(peer, peerNumber, guest);
    EXPECT_GT(guest.udpUnits, 0U);
    EXPECT_EQ(peer.udpUnits, 0U);

    Puppet& latecomer = enter(start(Host::Native), 3);
    UNTIL(latecomer.sees(guestNumber, guest.seen.at(guestNumber).looks));
    // The signed difference also holds when the clock wraps: 5 and 0xFFFFFFFB are 10 apart.
    UNTIL(std::abs(static_cast<int32_t>(guest.time - latecomer.time)) < 1000);

    // The guest stands at 500 and hosts ask for a range of 10000, so 20000 is out of sight both
    // ways.
    peer.must("move", peerNumber, 20000, 0, 0);
    UNTIL(!guest.seen.contains(peerNumber) && !peer.seen.contains(guestNumber));
    EXPECT_THAT(guest.gone, ElementsAre(peerNumber));
}

TEST_F(Meeting, ANameBelongsToTheFirstWhoAsks)
{
    constexpr uint32_t door = 10;
    guest.must("make", door, farType, VEV_FLAG_NAMED, 50000);
    EXPECT_EQ(peer.call("make", door, farType, VEV_FLAG_NAMED, 8), VEVERR_OBJECT_CREATE);
    // The door is seen from far beyond the range of 10000, which farType allows and nearType does
    // not.
    UNTIL(peer.sees(door, {.x = 50000}));

    guest.must("delete", door);
    UNTIL(!peer.seen.contains(door));
    peer.must("make", door, farType, VEV_FLAG_NAMED, 8);
    UNTIL(guest.sees(door, {.x = 8}));
    // Having been first once gives no lasting claim: after the delete, the guest is refused in its
    // turn.
    EXPECT_EQ(guest.call("make", door, farType, VEV_FLAG_NAMED, 8), VEVERR_OBJECT_CREATE);
}

TEST_F(Meeting, ALockPassesControlFromHostToHost)
{
    constexpr uint32_t crate = 10;
    peer.must("make", crate, nearType, 0, 40);
    UNTIL(guest.sees(crate, {.x = 40}));

    guest.must("lock", crate);
    UNTIL(guest.controls(crate) && peer.seen.at(crate).controller == guest.seen.at(guestNumber).worldId);
    // The request is accepted but brings no control while the guest holds the lock. The move to 44
    // must leave no trace, or the looks of the first round would not match.
    peer.must("lock", crate);
    peer.must("move", crate, 44, 9, 9);
    showOff(guest, crate, peer);
    EXPECT_FALSE(peer.controls(crate));

    guest.must("unlock", crate);
    UNTIL(peer.seen.at(crate).controller == 0 && !guest.controls(crate));
    UNTIL(peer.must("lock", crate), peer.controls(crate)); // its first request may still be pending
    Looks looks = peer.seen.at(crate).looks;
    looks.x = 48;
    peer.must("move", crate, looks.x, looks.mainLook, looks.childLook);
    UNTIL(guest.sees(crate, looks));
}

TEST_F(Meeting, EventsReachThoseInRangeOnceEachAlsoWhenRecycled)
{
    Puppet& distant = enter(start(Host::Native), 3, 50000);
    guest.must("event", VEV_MAX_EVENT_SIZE, 200, nearType, peerNumber);
    // An empty event is heard as {0, 0}. It reaches the distant host too, while its sender's list
    // must hold only the event addressed to it.
    peer.must("event", 0, 0, VEV_TYPE_GLOBAL, 0);
    UNTIL(!peer.events.empty() && !guest.events.empty() && !distant.events.empty());
    EXPECT_THAT(peer.events, ElementsAre(ByteRun{VEV_MAX_EVENT_SIZE, 200}));
    EXPECT_THAT(guest.events, ElementsAre(ByteRun{0, 0}));
    EXPECT_THAT(distant.events, ElementsAre(ByteRun{0, 0}));

    // More than the budget holds at once, for longer than the server keeps one.
    std::vector<ByteRun> sent = peer.events;
    // 28 events at 250 ms take 7 s, against the 8 that a host creates room for, so places must be
    // freed and used again.
    for (int first = 0; first < 28; ++first) {
        sent.push_back({3, first});
        guest.must("event", 3, first, farType, 0);
        const auto next = std::chrono::steady_clock::now() + 250ms;
        UNTIL(std::chrono::steady_clock::now() > next);
    }
    // Waits with >= so that a duplicate ends up in the comparison below instead of in a timeout.
    UNTIL(peer.events.size() >= sent.size());
    EXPECT_THAT(peer.events, ElementsAreArray(sent));
}

TEST_F(Meeting, VoiceArrivesByteForByteAndThenEnds)
{
    speak(guest, guestNumber, peer);
    speak(peer, peerNumber, guest);
    showOff(guest, guestNumber, peer); // the chat line has its channel back
}

TEST_F(Meeting, AHostThatChangesAreaChangesCompany)
{
    guest.must("area", 5);
    UNTIL(!guest.seen.contains(peerNumber) && !peer.seen.contains(guestNumber) && guest.area == 5);
    EXPECT_THAT(guest.gone, ElementsAre(peerNumber));
    EXPECT_THAT(peer.gone, ElementsAre(guestNumber));

    peer.must("area", 5);
    // Nothing is made anew in area 5: the old numbers still work, so the objects came along with
    // their hosts.
    showOff(guest, guestNumber, peer);
    showOff(peer, peerNumber, guest);
}

// A host sees from the object that stands for its user, also when that is no longer its oldest, and when the host has
// marked an older one as a main object itself.
TEST_F(Meeting, AHostSeesFromItsNewMainObject)
{
    constexpr uint32_t crate = 10;
    constexpr uint32_t markedCrate = 11;
    constexpr uint32_t newGuestNumber = 3;
    constexpr uint32_t far = 50000; // the crates stay out of range of the peer there
    guest.must("make", crate, nearType, 0, 0);
    guest.must("make", markedCrate, nearType, VEV_FLAG_MAIN, 0);
    peer.must("move", peerNumber, far, 0, 0);
    UNTIL(!guest.seen.contains(peerNumber) && !peer.seen.contains(guestNumber));

    guest.must("delete", guestNumber);
    // The new object stands at 49990, 10 from the peer, while both older crates are at 0. Seen
    // from either crate, the peer would stay out of range and the wait would not end.
    guest.must("make", newGuestNumber, nearType, 0, far - 10);
    UNTIL(peer.sees(newGuestNumber, {.x = far - 10}) && guest.seen.contains(peerNumber));
    EXPECT_FALSE(peer.seen.contains(crate));
    EXPECT_FALSE(peer.seen.contains(markedCrate));
}

TEST_F(Meeting, EarlierLevelsJoinIn)
{
    Puppet& level112 = enter(start(Host::Level112), 3);
    Puppet& level10 = enter(start(Host::Level10), 4);
    // The three calls form a ring, so each of these levels acts once and watches once.
    showOff(level10, 4, guest);
    showOff(level112, 3, level10);
    showOff(guest, guestNumber, level112);
    speak(level112, 3, level10);
}

TEST_F(Meeting, AHostLeavesAndComesBack)
{
    constexpr uint32_t crate = 10;
    peer.must("make", crate, nearType, 0, 40);
    UNTIL(guest.seen.contains(crate));
    guest.must("lock", crate);
    UNTIL(peer.seen.at(crate).controller != 0);

    guest.must("disconnect");
    guest.connected = false;
    UNTIL(!peer.seen.contains(guestNumber) && peer.seen.at(crate).controller == 0);
    EXPECT_THAT(peer.gone, ElementsAre(guestNumber));

    // The object outlives the connection inside the host, so it is deleted before the host enters
    // again under number 3.
    guest.must("delete", guestNumber);
    enter(guest, 3);
    // Cleared so that the check below counts only units of the second connection.
    guest.udpUnits = 0;
    showOff(guest, 3, peer);
    showOff(peer, peerNumber, guest);
    EXPECT_GT(guest.udpUnits, 0U);

    peer.process.kill();
    peer.connected = false;
    UNTIL(guest.seen.size() == 1);
    // The crate goes with the peer that made it, even though the peer was killed and could not say
    // goodbye.
    EXPECT_THAT(guest.gone, testing::UnorderedElementsAre(peerNumber, crate));
}

} // namespace
} // namespace test
