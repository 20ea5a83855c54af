// The Linux sound device and message loop, on a card that moves in real time.
#include "platform/sound.h"
#include "tests/platform/paced_pcm.h"

#include <array>
#include <chrono>
#include <numeric>
#include <thread>

#include <gmock/gmock.h>

namespace platform {
namespace {

using namespace std::chrono_literals;

// Queues three buffers on a sound device bound to a window and dispatches messages until the
// window procedure has collected the headers that come back. What passed through the paced card is
// compared with one running count, so a lost, repeated or misplaced sample shows. The card is
// shared by the whole process, so the fixture resets it before it opens a device.
constexpr size_t bufferSamples = 2400; // 0.3 s

// Three buffers that together hold the count 0, 1, 2...
struct Alsa : testing::Test {
    // Assigning resets the shared card and yields that same object, so the reference sees what the
    // plug-in does later.
    test::PacedCard& card = test::pacedCard() = {};
    std::vector<int16_t> count = std::vector<int16_t>(3 * bufferSamples);
    std::vector<int16_t> samples;
    std::array<WaveHeader, 3> headers{};
    std::vector<WaveHeader*> returned;
    Window window = nullptr;
    SoundDevice device{};

    static intptr_t procedure(Window window, uint32_t /*message*/, uintptr_t /*wParam*/, intptr_t lParam)
    {
        if (lParam != 0)
            static_cast<Alsa*>(windowData(window))->returned.push_back(reinterpret_cast<WaveHeader*>(lParam));
        return 0;
    }

    void start(SoundDirection direction)
    {
        std::iota(count.begin(), count.end(), int16_t{0});
        samples = direction == SoundDirection::Play ? count : std::vector<int16_t>(count.size());
        ASSERT_TRUE(registerWindowClass("test", procedure));
        window = createWindow("test", this);
        device.direction = direction;
        ASSERT_EQ(soundOpen(device, {.rate = 8000, .channels = 1, .bitsPerSample = 16}, window), soundOk);
        for (size_t i = 0; i < headers.size(); ++i) {
            // The length is in bytes: 2400 samples make 4800 bytes, and header 1 starts at sample
            // 2400.
            headers[i] = {.data = reinterpret_cast<uint8_t*>(&samples[i * bufferSamples]), .length = 2 * bufferSamples};
            EXPECT_EQ(soundQueue(device, headers[i]), soundOk);
        }
        EXPECT_EQ(soundStart(device), soundOk);
    }

    // The number is a total since the start, so asking for 1 and later for 3 waits for two more.
    // Ten turns are the limit, so a buffer that never returns fails the test and does not hang it.
    void dispatchUntilReturned(size_t buffers)
    {
        for (int turns = 0; turns < 10 && returned.size() < buffers; ++turns)
            dispatchMessages(5000);
        ASSERT_GE(returned.size(), buffers);
    }

    void TearDown() override
    {
        // The device refuses to close while buffers are queued, so each test must have all three
        // back by now.
        EXPECT_EQ(soundClose(device), soundOk);
        destroyWindow(window);
        unregisterWindowClass("test");
    }
};

TEST_F(Alsa, GivesABufferBackOnlyWhenItHasBeenPlayedAndSleepsMeanwhile)
{
    start(SoundDirection::Play);
    EXPECT_EQ(soundClose(device), soundStillQueued);
    dispatchUntilReturned(1);
    EXPECT_GE(card.played.size(), bufferSamples);
    dispatchUntilReturned(3);
    EXPECT_EQ(card.played, count);
    EXPECT_THAT(returned, testing::ElementsAre(&headers[0], &headers[1], &headers[2]));
    // Three buffers last 0.9 s; a loop that looked every millisecond would look about 900 times.
    EXPECT_LT(card.looks, 200);

    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(dispatchMessages(50), 0U);
    EXPECT_GE(std::chrono::steady_clock::now() - before, 50ms);
}

TEST_F(Alsa, LosesAndRepeatsNothingAcrossAPauseAndAnUnderrun)
{
    start(SoundDirection::Play);
    dispatchMessages(0);
    dispatchMessages(50);
    EXPECT_EQ(soundPause(device), soundOk);
    const size_t playedAtPause = card.played.size();
    dispatchMessages(100);
    EXPECT_EQ(card.played.size(), playedAtPause);

    EXPECT_EQ(soundStart(device), soundOk);
    dispatchMessages(0);
    // Nothing is dispatched for 0.6 s, so the card gets no new samples and runs dry.
    std::this_thread::sleep_for(600ms);
    dispatchMessages(0);
    EXPECT_GE(card.xruns, 1);
    dispatchUntilReturned(3);
    EXPECT_EQ(card.played, count);
}

TEST_F(Alsa, GoesOnRecordingAfterAnOverrun)
{
    start(SoundDirection::Record);
    dispatchUntilReturned(1);
    std::this_thread::sleep_for(600ms);
    dispatchUntilReturned(3);
    EXPECT_GE(card.xruns, 1);
    EXPECT_EQ(samples, count);
    EXPECT_EQ(headers[2].recorded, 2 * bufferSamples);
    EXPECT_LT(card.looks, 200);
}

TEST_F(Alsa, AnUnpluggedCardGivesItsBuffersBackAndTakesNoMore)
{
    start(SoundDirection::Play);
    dispatchMessages(0);
    card.unplugged = true;
    dispatchUntilReturned(3);
    EXPECT_NE(soundQueue(device, headers[0]), soundOk);
}

} // namespace
} // namespace platform
