// The engine clock: 16 bits of milliseconds, which the server sets and a frame freezes.
#pragma once

#include <chrono>
#include <cstdint>

namespace kn {

// The time source. It always runs and nothing sets it, so it is the one to time a wait by.
std::chrono::microseconds kn_time_now();
uint32_t kn_time_now_ms();

// Finds the performance counter, without which the tick count serves. The first reading calls it.
void kn_time_init();

// Spins for more than that many milliseconds.
void kn_busy_wait_ms(uint32_t length);

// One way, in milliseconds.
void kn_set_latency(uint32_t length);
uint32_t kn_get_latency();

// From now the live clock reads on from `serverTime` plus the latency. The frame time follows at the next latch.
void kn_set_clock(uint16_t serverTime);

// Takes one of the server's measurements of how far this clock is ahead of its own, latency included. Five that agree
// on more than 10 ms correct the clock.
void kn_add_time_offset(int16_t offset);

uint16_t kn_live_time();
// The live clock as it stood, or will stand, at that reading of the time source.
uint16_t kn_live_time_at(std::chrono::microseconds sourceTime);

// The frame time: the live clock as it stood at the last latch, and 0 before the first.
uint16_t kn_get_time();
void kn_latch_frame_time();

// The end of a wait, on the time source.
class Deadline {
public:
    explicit Deadline(std::chrono::microseconds length) : end_(kn_time_now() + length) {}
    bool reached() const { return kn_time_now() >= end_; }

    // Rounded up, so that a sleep of this length reaches it.
    uint32_t millisecondsLeft() const;

private:
    std::chrono::microseconds end_;
};

} // namespace kn
