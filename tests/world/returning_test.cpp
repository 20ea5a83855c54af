// A host that leaves and comes back, time after time, with and without UDP.
#include "tests/world/world.h"

namespace test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t travellerNumber = 1;
constexpr uint32_t stayerNumber = 2;
constexpr uint32_t returns = 4;

class Returning : public World, public testing::WithParamInterface<World::Udp> {
protected:
    Returning() : World(GetParam()) {}

    // The traveller keeps its object where it is, the stayer shifts on the spot, so that there is traffic both ways,
    // and everybody looks.
    void stay(uint32_t x)
    {
        traveller.must("move", travellerNumber, x, 0, 0);
        stayer.must("move", stayerNumber, shift ^= 1, 0, 0);
        look();
    }

    uint32_t shift = 0;

    Puppet& traveller = enter(start(Host::Guest), travellerNumber, 1000);
    Puppet& stayer = enter(start(Host::Native), stayerNumber);
};

// Each time, the object of the last visit is gone from the server: a host that joins meanwhile sees only the new one.
TEST_P(Returning, AHostThatComesBackIsSeenAtItsNewPlaceEveryTime)
{
    constexpr uint32_t latecomerNumber = 3;
    UNTIL(stayer.sees(travellerNumber, {.x = 1000}));
    Puppet* latecomer = nullptr;
    for (uint32_t n = 0; n < returns; ++n) {
        traveller.must("delete", travellerNumber);
        for (int frame = 0; frame < 3; ++frame)
            traveller.must("frame");
        traveller.must("disconnect");
        traveller.connected = false;

        const uint32_t x = 5000 + n;
        traveller.udpUnits = 0;
        traveller.must("connect", port, 1, 0);
        traveller.connected = true;
        traveller.must("make", travellerNumber, nearType, 0, x);
        const auto made = Clock::now();
        std::optional<Clock::duration> seenAfter;
        for (stay(x); Clock::now() < made + 2s; stay(x)) {
            if (!seenAfter && stayer.sees(travellerNumber, {.x = x}))
                seenAfter = Clock::now() - made;
        }
        EXPECT_TRUE(seenAfter && *seenAfter < 1s) << "return " << n + 1;
        EXPECT_EQ(traveller.udpUnits > 0, GetParam() == Udp::Offered) << "return " << n + 1;
        if (n == 1) {
            latecomer = &enter(start(Host::Native), latecomerNumber);
            UNTIL(latecomer->sees(travellerNumber, {.x = x}));
        }
        for (const Puppet* watcher : {&stayer, latecomer}) {
            if (watcher == nullptr)
                continue;
            EXPECT_TRUE(watcher->sees(travellerNumber, {.x = x})) << "return " << n + 1;
            EXPECT_FALSE(watcher->seenTwice) << "return " << n + 1;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Both, Returning, testing::Values(World::Udp::Offered, World::Udp::Withheld),
                         [](const auto& test) { return test.param == World::Udp::Offered ? "Udp" : "TcpOnly"; });

} // namespace
} // namespace test
