// Replaces the platform's clocks with one that stands still until it is advanced or slept on. Link fake_clock.
#pragma once

#include <chrono>
#include <functional>

namespace test::clock {

void advance(std::chrono::microseconds time);

// How far the clock has moved since the process started. Reading it here wakes no Meanwhile.
std::chrono::microseconds elapsed();

// Makes this a machine without a performance counter. Call it before the first reading.
void removeCounter();

// What the rest of the world does while a call blocks. As long as this lives, its action runs before every reading of
// a clock and after every sleep, though never inside itself. A loop that waits for a peer or a deadline therefore gives
// the peer its turns, and the action decides how much time each turn takes. Only the innermost Meanwhile acts.
class Meanwhile {
public:
    explicit Meanwhile(std::function<void()> action);
    Meanwhile(const Meanwhile&) = delete;
    Meanwhile& operator=(const Meanwhile&) = delete;
    ~Meanwhile();

private:
    std::function<void()> outer_;
};

} // namespace test::clock
