// The receive window over the 256 sequence numbers.
#include "netlib/engine/transport/recovery.h"

#include "netlib/engine/base/clock.h"
#include "netlib/engine/transport/senders.h"
#include "netlib/engine/wire/message.h"

#include <array>
#include <chrono>
#include <optional>
#include <utility>

namespace kn {
namespace {

constexpr double patience = 0.2; // seconds

// Numbers wrap, so one outside the window is either a repeat or a jump ahead after a burst of loss. The latest 64 are
// taken for repeats, and the window is kept narrow enough to leave the next 64 for new ones. Between those the number
// cannot tell a jump ahead from a unit held up on the way for longer than 64 others take, or a copy of one from before
// a jump; the stamp tells.
constexpr uint8_t repeatHorizon = 64;
constexpr uint8_t nearAhead = 64;
constexpr uint8_t widestWindow = 192;

// A repeat follows its original closely. After a silence this long the server's numbers may have gone on for laps, and
// a number tells no longer whether a unit is new. Its stamp still does, as the server's clock is this one's: a unit
// stamped in the latter half of the silence, or after it, is new whichever number it seems to repeat, and one stamped
// before is a copy from before the silence.
constexpr std::chrono::seconds longSilence{1};

struct Slot {
    bool got;      // it has come, or has been asked for
    uint16_t time; // when it came, if a number before it was missing then
};

struct Window {
    uint8_t low = UINT8_MAX;               // nothing is missing up to here
    uint8_t high = 0;                      // one past the newest number seen
    uint8_t history = 0;                   // how many numbers before `high` there have been, up to the horizon
    std::chrono::microseconds lastHeard{}; // on the time source, which cannot wrap in a silence
    // The middle of the last long silence, until a unit stamped since then has come.
    std::optional<std::chrono::microseconds> silenceMiddle;
    NewestStamp newest;
    std::array<Slot, sequenceNumbers> slots{};
};

Window window;
uint32_t requestsMade;

uint8_t after(uint8_t sequence)
{
    return static_cast<uint8_t>(sequence + 1);
}

uint8_t distance(uint8_t from, uint8_t to)
{
    return static_cast<uint8_t>(to - from);
}

// How many numbers lie between the two marks.
uint8_t width()
{
    return distance(after(window.low), window.high);
}

bool udp_seq_in_window(uint8_t sequence)
{
    return distance(after(window.low), sequence) < width();
}

bool isRecentlyPassed(uint8_t sequence)
{
    return distance(after(sequence), window.high) < window.history;
}

bool isFarAhead(uint8_t sequence)
{
    return distance(window.high, sequence) >= nearAhead;
}

// While the window is more than 128 wide, as after a far jump, the 64 numbers before it are among the 64 after `high`
// as well, and a copy of one of the last units before the jump cannot be told by its number from a unit just after the
// newest. The stamp tells, as it does far ahead. `high` itself is among them only while the window is as wide as it
// goes, and is the next number.
bool isJustBeforeWindow(uint8_t sequence)
{
    return sequence != window.high && distance(after(sequence), after(window.low)) < repeatHorizon;
}

void requestIfMissing(uint8_t sequence)
{
    if (window.slots[sequence].got)
        return;
    net_send_resend_request(sequence);
    window.slots[sequence].got = true;
    ++requestsMade;
}

// Takes in the numbers up to this one, as missing.
void widenTo(uint8_t sequence)
{
    for (int count = distance(window.high, sequence); count >= 0; --count) {
        // The oldest number cannot wait any longer: the next lap is about to use it.
        if (width() == widestWindow)
            requestIfMissing(++window.low);
        window.slots[window.high++].got = false;
        if (window.history < repeatHorizon)
            ++window.history;
    }
}

// After a long silence every number before `high` has been waited for long enough, and what is still missing is asked
// for now.
void settleAfterSilence(std::chrono::microseconds now)
{
    const auto silence = now - std::exchange(window.lastHeard, now);
    if (silence <= longSilence)
        return;
    while (width() > 0)
        requestIfMissing(++window.low);
    window.silenceMiddle = now - silence / 2;
}

// Whether the unit is the first since the middle of the last long silence, by its stamp. The middle leaves room both
// for a clock a little off the server's and for a unit held up on the way. A stamp tells up to 64 s back, so after a
// silence of more than twice that any unit counts.
bool isFirstSinceSilence(uint16_t stamp, std::chrono::microseconds now, uint16_t present)
{
    if (!window.silenceMiddle)
        return false;
    const std::chrono::duration<double> sinceMiddle = now - *window.silenceMiddle;
    if (kn_timestamp_delta(stamp, present) >= sinceMiddle.count())
        return false;
    window.silenceMiddle.reset();
    return true;
}

// The number after the newest, with none missing and no long silence before it: what a link that loses nothing brings,
// unit after unit. It is new, and it moves both marks on by one.
bool isNextInLine(uint8_t sequence, std::chrono::microseconds now)
{
    return sequence == window.high && width() == 0 && !window.silenceMiddle && now - window.lastHeard <= longSilence;
}

void takeNextInLine(uint8_t sequence, uint16_t stamp, std::chrono::microseconds now, uint16_t present)
{
    window.lastHeard = now;
    window.newest.take(stamp, present);
    window.slots[sequence].got = true;
    window.low = sequence;
    window.high = after(sequence);
    if (window.history < repeatHorizon)
        ++window.history;
}

// The steps for every unit, which come to what takeNextInLine() does for one next in line. Kept apart, so that the
// common case stays as cheap as it can be.
[[gnu::noinline]] bool markAnyUnit(uint8_t sequence, uint16_t stamp, std::chrono::microseconds now, uint16_t present)
{
    settleAfterSilence(now);
    const bool late = udp_seq_in_window(sequence);
    if (isFirstSinceSilence(stamp, now, present)) {
        window.newest.restart(stamp, present);
    } else {
        if (late ? window.slots[sequence].got
                 : isRecentlyPassed(sequence) ||
                       ((isFarAhead(sequence) || isJustBeforeWindow(sequence)) && window.newest.isLate(stamp, present)))
            return false;
        window.newest.take(stamp, present);
    }

    if (!late)
        widenTo(sequence);
    window.slots[sequence].got = true;
    while (!late && width() > 0 && window.slots[after(window.low)].got)
        ++window.low;
    if (width() > 0) {
        window.slots[sequence].time = present;
        udp_request_missing();
    }
    return true;
}

} // namespace

void resetReceiveWindow()
{
    window = {};
}

bool udp_mark_received(uint8_t sequence, uint16_t stamp, std::chrono::microseconds now)
{
    const uint16_t present = kn_live_time_at(now);
    if (!isNextInLine(sequence, now))
        return markAnyUnit(sequence, stamp, now, present);
    takeNextInLine(sequence, stamp, now, present);
    return true;
}

void udp_request_missing()
{
    uint8_t firstMissing = after(window.low);
    for (uint8_t successor = firstMissing; successor != window.high; ++successor) {
        const Slot& slot = window.slots[successor];
        if (!slot.got)
            continue;
        if (firstMissing != successor && kn_timestamp_delta(slot.time, kn_get_time()) > patience) {
            for (; firstMissing != successor; ++firstMissing)
                requestIfMissing(firstMissing);
        }
        firstMissing = after(successor);
    }
}

uint32_t udp_dropped_packets()
{
    return requestsMade;
}

} // namespace kn
