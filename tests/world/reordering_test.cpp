// A host on UDP whose datagrams, both ways, are held back by up to 0.4 s or up to 1 s, so that they overtake each other
// by that much. Nothing is lost, so whatever is asked for again was only late. At 1 s a unit may come more than 64
// numbers after those sent behind it, where its number alone looks like a jump far ahead; once the hosts stop moving,
// their updates and every copy asked for carry the same stamp.
#include "tests/world/bad_line.h"
#include "tests/world/world.h"

#include <iostream>
#include <numeric>

namespace test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t moverNumber = 1;
constexpr auto framePeriod = 20ms;
constexpr int framesPerEvent = 5; // ten events a second
constexpr int eventCount = 14;    // the budget of 15 events alive at once, less the session's own
constexpr int framesAfterTheEvents = 50;

// A gap is waited for 0.2 s, so the longer the line holds units back, the more of them are asked for, once, and so are
// some of the copies sent for them: the datagrams stay within this many times those of a clean line.
struct Line {
    std::chrono::milliseconds jitter;
    int datagramFactor;
};

class Reordering : public World, public testing::WithParamInterface<Line> {
protected:
    Reordering()
    {
        mover.must("connect", line.port(), 1, 0);
        mover.connected = true;
        UNTIL(line.carriesUdp()); // before another host can take the port
        mover.must("make", moverNumber, nearType, 0, 0);
        watchers = {&enter(start(Host::Native), 2), &enter(start(Host::Native), 3)};
        UNTIL(mover.controls(moverNumber) && mover.seen.size() == 3 && watchers[0]->seen.size() == 3 &&
              watchers[1]->seen.size() == 3);
    }

    // Everybody moves and runs a frame; the mover sends its events in the first of them.
    void round(int frame)
    {
        const auto next = Clock::now() + framePeriod;
        const bool withEvent = frame % framesPerEvent == 0 && frame / framesPerEvent < eventCount;
        if (withEvent) {
            sent.push_back({3, frame / framesPerEvent});
            mover.start("event", 3, sent.back().first, farType, 0);
        }
        uint32_t number = 0;
        for (Puppet& puppet : puppets) {
            puppet.start("move", ++number, static_cast<uint32_t>(frame % 100), 0, 0);
            puppet.start("frame");
        }
        if (withEvent) {
            ASSERT_EQ(mover.finish(), VEV_OK);
        }
        for (Puppet& puppet : puppets) {
            ASSERT_EQ(puppet.finish(), VEV_OK);
            ASSERT_EQ(puppet.finish(), VEV_OK);
        }
        std::this_thread::sleep_until(next);
    }

    static int total(const std::array<std::atomic<int>, UINT8_MAX + 1>& counts)
    {
        return std::accumulate(counts.begin(), counts.end(), 0);
    }

    static std::string numbersAskedTooOften(const BadLine::Direction& direction)
    {
        std::string numbers;
        for (size_t sequence = 0; sequence < direction.units.size(); ++sequence) {
            if (direction.asked[sequence] > direction.units[sequence])
                numbers += ' ' + std::to_string(sequence);
        }
        return numbers;
    }

    BadLine line{port, {.lostPercent = 0, .doubledPercent = 0, .delayedPercent = 0, .jitter = GetParam().jitter}};
    Puppet& mover = start(Host::Guest);
    std::array<Puppet*, 2> watchers{};
    std::vector<ByteRun> sent;
};

TEST_P(Reordering, AsksForEachNumberOnceAndBringsEveryEventOnce)
{
    const int upBefore = line.up.sent;
    const int framesWithEvents = eventCount * framesPerEvent;
    for (int frame = 0; frame < framesWithEvents + framesAfterTheEvents && !HasFailure(); ++frame)
        round(frame);
    // The mover's frames on a clean line: an update each, and an event in some.
    const int cleanDatagrams = framesWithEvents + framesAfterTheEvents + eventCount;
    UNTIL(watchers[0]->events.size() >= sent.size() && watchers[1]->events.size() >= sent.size());
    const auto deadline = Clock::now() + GetParam().jitter + 600ms; // the longest hold, and a request
    until([&] { return Clock::now() > deadline; }, "late copies");
    const int upDuring = line.up.sent - upBefore;
    for (const Puppet* watcher : watchers)
        EXPECT_THAT(watcher->events, testing::UnorderedElementsAreArray(sent)); // a copy sent again comes later
    EXPECT_EQ(numbersAskedTooOften(line.up), "");
    EXPECT_EQ(numbersAskedTooOften(line.down), "");
    EXPECT_LE(upDuring, GetParam().datagramFactor * cleanDatagrams);
    std::cout << "the mover sent " << upDuring << " datagrams where a clean line takes " << cleanDatagrams
              << ", and was asked for " << total(line.up.asked) << " units and " << line.up.askedUnused
              << " it had not used; the server sent " << line.down.sent << " datagrams and was asked for "
              << total(line.down.asked) << "; the watchers got " << watchers[0]->events.size() << " and "
              << watchers[1]->events.size() << " of " << sent.size() << " events\n";
}

INSTANTIATE_TEST_SUITE_P(Jitter, Reordering, testing::Values(Line{400ms, 2}, Line{1000ms, 4}),
                         [](const testing::TestParamInfo<Line>& line) {
                             return "UpTo" + std::to_string(line.param.jitter.count()) + "ms";
                         });

} // namespace
} // namespace test
