// The time source, the clock that is set against it, and the filter for the server's corrections.
#include "netlib/engine/base/clock.h"

#include "platform/clock.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

using namespace std::chrono;

namespace kn {
namespace {

struct {
    bool initialised;
    int64_t ticksPerSecond; // 0 without a performance counter
} source;

struct {
    microseconds base; // when the clock read 0, on the time source
    uint32_t latency;
    uint16_t frameTime;
} engineClock;

constexpr size_t offsetSamples = 5;
constexpr double toleratedOffset = 10.0; // milliseconds
constexpr double toleratedScatter = 0.5; // of the average

// The latest samples, of which the missing ones count as 0. They outlive a connection.
struct {
    std::array<int16_t, offsetSamples> samples;
    size_t next;
} offsets;

} // namespace

void kn_time_init()
{
    source = {.initialised = true, .ticksPerSecond = platform::counterFrequency()};
}

microseconds kn_time_now()
{
    if (!source.initialised)
        kn_time_init();
    const int64_t rate = source.ticksPerSecond;
    if (rate == 0)
        return milliseconds(platform::tickCount());
    // Whole seconds apart, as the product of all the ticks and a million can overflow.
    const int64_t ticks = platform::counterTicks();
    return seconds(ticks / rate) + microseconds(ticks % rate * std::micro::den / rate);
}

uint32_t kn_time_now_ms()
{
    return static_cast<uint32_t>(floor<milliseconds>(kn_time_now()).count());
}

void kn_busy_wait_ms(uint32_t length)
{
    const uint32_t start = kn_time_now_ms();
    while (kn_time_now_ms() - start <= length) {
    }
}

void kn_set_latency(uint32_t length)
{
    engineClock.latency = length;
}

uint32_t kn_get_latency()
{
    return engineClock.latency;
}

void kn_set_clock(uint16_t serverTime)
{
    engineClock.base = kn_time_now() - milliseconds(static_cast<uint16_t>(serverTime + engineClock.latency));
}

void kn_add_time_offset(int16_t offset)
{
    auto& samples = offsets.samples;
    samples[offsets.next] = static_cast<int16_t>(offset - engineClock.latency);
    offsets.next = (offsets.next + 1) % offsetSamples;

    const double average = std::accumulate(samples.begin(), samples.end(), 0.0) / offsetSamples;
    const auto agrees = [average](int16_t sample) {
        return std::abs(sample - average) <= std::abs(average * toleratedScatter);
    };
    if (std::abs(average) <= toleratedOffset || !std::all_of(samples.begin(), samples.end(), agrees))
        return;
    // Setting the clock adds the latency again.
    kn_set_clock(static_cast<uint16_t>(kn_live_time() - static_cast<int32_t>(average) - engineClock.latency));
    samples = {};
}

uint16_t kn_live_time()
{
    return kn_live_time_at(kn_time_now());
}

uint16_t kn_live_time_at(microseconds sourceTime)
{
    constexpr microseconds toNearest = 500us;
    return static_cast<uint16_t>(floor<milliseconds>(sourceTime + toNearest - engineClock.base).count());
}

uint16_t kn_get_time()
{
    return engineClock.frameTime;
}

void kn_latch_frame_time()
{
    engineClock.frameTime = kn_live_time();
}

uint32_t Deadline::millisecondsLeft() const
{
    return static_cast<uint32_t>(std::max(ceil<milliseconds>(end_ - kn_time_now()), 0ms).count());
}

} // namespace kn
