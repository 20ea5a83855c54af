// The clock that tests move by hand.
#include "tests/support/fake_clock.h"

#include "platform/clock.h"

#include <utility>

using namespace std::chrono;

namespace test::clock {
namespace {

// Not a round number, so that no test passes only because a clock starts at 0.
constexpr microseconds uptimeAtStart = 3h + 25min + 7s + 123ms;

// Keeps a single time that moves only through advance() and sleepMs(), and derives the counter,
// the tick count and the time of day from it, so that they agree. A reading first lets the current
// action run, and that action may advance the clock.
microseconds passed{};
bool hasCounter = true;
std::function<void()> worldAction;
bool worldIsActing = false;

void letTheWorldAct()
{
    if (!worldAction || worldIsActing)
        return;
    // An action that reads the clock or sleeps comes back to this function, and the flag ends the
    // recursion there.
    worldIsActing = true;
    worldAction();
    worldIsActing = false;
}

microseconds read()
{
    letTheWorldAct();
    return uptimeAtStart + passed;
}

} // namespace

void advance(microseconds time)
{
    passed += time;
}

microseconds elapsed()
{
    return passed;
}

void removeCounter()
{
    hasCounter = false;
}

// The displaced action waits in outer_ until the destructor restores it, so nested Meanwhiles must
// end in reverse order.
Meanwhile::Meanwhile(std::function<void()> action) : outer_(std::exchange(worldAction, std::move(action))) {}

Meanwhile::~Meanwhile()
{
    worldAction = std::move(outer_);
}

} // namespace test::clock

namespace platform {

int64_t counterFrequency()
{
    return test::clock::hasCounter ? std::micro::den : 0;
}

int64_t counterTicks()
{
    return test::clock::hasCounter ? test::clock::read().count() : 0;
}

uint32_t tickCount()
{
    return static_cast<uint32_t>(duration_cast<milliseconds>(test::clock::read()).count());
}

void sleepMs(uint32_t length)
{
    test::clock::advance(milliseconds(length));
    test::clock::letTheWorldAct();
}

TimeOfDay localTime()
{
    // The remainder drops whole days. Before any advance the result is 03:25:07.123.
    const hh_mm_ss time(duration_cast<milliseconds>(test::clock::read()) % days(1));
    return {.hour = static_cast<uint16_t>(time.hours().count()),
            .minute = static_cast<uint16_t>(time.minutes().count()),
            .second = static_cast<uint16_t>(time.seconds().count()),
            .millisecond = static_cast<uint16_t>(time.subseconds().count())};
}

} // namespace platform
