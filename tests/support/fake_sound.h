// Stands in for platform/sound.h and platform/message_window.h: a device that does nothing until the test steps it.
// Link fake_sound, and keep one FakeSound alive for as long as the code under test may use the device.
#pragma once

#include "platform/sound.h"
#include "tests/support/files.h"

#include <deque>
#include <map>
#include <set>

namespace test {

struct FakeSound {
    static constexpr platform::SoundResult injectedResult = 77;

    FakeSound();
    ~FakeSound();
    FakeSound(const FakeSound&) = delete;
    FakeSound& operator=(const FakeSound&) = delete;

    // Makes a call fail once, after that many successes: "window", "open", "prepare", "unprepare", "queue", "start",
    // "pause", "reset" or "close".
    void fail(const std::string& call, int successes = 0) { failures[call] = successes; }

    // Delivers the waiting messages and those that follow from them, even to a window that has been destroyed.
    void deliver();

    // Plays the oldest buffer, or fills it from `source`, and delivers. False if the device has nothing to do.
    bool step();

    // Steps until the device has nothing to do, or a generous number of times.
    void run();

    // No window, no open device and no prepared header.
    bool isReleased() const { return windows.empty() && !open && prepared.empty(); }

    Bytes source; // then silence
    Bytes played;
    platform::SoundFormat format{};
    std::vector<uint32_t> queuedLengths;
    int closes = 0; // successful ones

    // The device's own state.
    struct Message {
        uint32_t id;
        platform::WaveHeader* header;
    };
    std::map<std::string, int> failures;
    std::map<platform::Window, void*> windows;
    platform::WindowProcedure procedure = nullptr;
    platform::Window window = nullptr;
    platform::SoundDirection direction{};
    bool open = false;
    bool running = false;
    size_t recorded = 0;
    std::set<platform::WaveHeader*> prepared;
    std::deque<platform::WaveHeader*> queue;
    std::deque<Message> messages;
};

} // namespace test
