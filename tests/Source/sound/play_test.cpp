// Playback, on a device that the test steps.
#include "tests/Source/sound/fixture.h"

namespace test {
namespace {

// Plays compressed noise through the toolkit on a fake device and checks what the device received,
// which statuses the host heard and what was released. A test builds a Player, starts it and then
// moves the device on by hand, one buffer at a time with step or to the end with run. The start
// call fills up to three buffers before it returns, and later ones are filled as the device gives
// buffers back, so failures and stops are tried on both sides of that point. The rig's destructor
// then checks that the instance, the device and the memory are gone.
constexpr size_t bufferFrames = 23; // of the lossless codec: the first count of 22 ms frames above 500 ms

struct Player : SoundRig {
    Samples source;

    // The default is 122 frames of 180 samples: five full buffers and a last one of 7 frames. That
    // is more than the three buffers filled at the start, so refills and a short final buffer both
    // occur.
    explicit Player(size_t samples = 180 * (5 * bufferFrames + 7), uint32_t classId = losslessClass)
        : source(noise(samples))
    {
        request.setInput(wavFileType | coded,
                         compress(system, classId, rawFileType, bytesOf(source), wavFileType | coded));
        request.dwOutputType = ZELTYPE_LOCATION_SOUND;
    }

    void play() { EXPECT_EQ(dcmpQuistelPlay(&request), 0); }

    // A request that went through dcmpZelInit outlives its playback. The test must call
    // dcmpZelFree itself, or the rig's destructor finds the instance still set.
    void initAndPlay()
    {
        EXPECT_EQ(dcmpZelInit(&request), 0);
        play();
    }
};

TEST(Play, PlaysEverySampleAndFreesItself)
{
    Player player;
    for (const auto call : {dcmpQuistelPlay, dcmpPlayZelFile, dcmpPlayZelBuffer}) {
        player.device.played.clear();
        // The rig's destructor expects a single close, so the count starts again for each playback
        // on this device.
        player.device.closes = 0;
        player.heard.clear();
        player.request.dwInputRemaining = 0;
        EXPECT_EQ(call(&player.request), 0);
        // The first call has only started the playback, so a second one on the same request is
        // refused until the device has run.
        EXPECT_EQ(call(&player.request), 162);
        player.device.run();
        EXPECT_EQ(samplesOf(player.device.played), player.source);
        EXPECT_EQ(player.heard, (Statuses{15, 23, 16}));
    }
    EXPECT_EQ(player.device.queuedLengths.front(), bufferFrames * 360);
    EXPECT_EQ(player.device.format.rate, 8000U);
    EXPECT_EQ(player.device.format.frameBytes(), 2);
}

TEST(Play, SizesItsBuffersForFramesShorterThanAMillisecondAndPadsEmptyOnes)
{
    Player player(3 * 504 + 30, oddBitsClass);
    player.play();
    player.device.run();
    // 504 frames of 3 samples make 1512 samples, or 3024 bytes, for the first buffer. The other 30
    // samples give 60 bytes.
    EXPECT_EQ(player.device.queuedLengths, (std::vector<uint32_t>{4 * (500 / 4 + 1) * 6, 60, 2, 0}));
    // The 2 bytes queued after the sound are one silent sample, so the device plays one sample
    // more than the source has.
    player.source.push_back(0);
    EXPECT_EQ(samplesOf(player.device.played), player.source);
}

TEST(Play, RefusesWhatTheDeviceCannotTakeAsItIs)
{
    const std::pair<void (*)(Player&), int> cases[] = {
        {[](Player& p) { p.request.setInput(wavFileType, wavFile(bytesOf(p.source))); }, 103},
        {[](Player& p) { p.request.dwOutputSamplingRate = 16000; }, 557},
        {[](Player& p) { p.request.wOutputBytesPerSample = 16; }, 558},
        {[](Player& p) { p.request.wOutputChannels = 2; }, 554},
        {[](Player& p) { p.device.fail("window"); }, 503},
    };
    for (const auto& [change, code] : cases) {
        Player player;
        change(player);
        EXPECT_EQ(dcmpQuistelPlay(&player.request), code);
        // A refusal must not leave the request in a state where a second attempt gets through.
        EXPECT_NE(dcmpQuistelPlay(&player.request), 0);
        EXPECT_EQ(dcmpZelFree(&player.request), 0);
    }

    Player player;
    EXPECT_EQ(dcmpQuistelPlay(nullptr), 105);
    // The request still names the sound device as its output, which plain decompression refuses.
    // The next check is the reverse: playback refuses a file, and must do so before creating it.
    EXPECT_EQ(dcmpQuistelDecompress(&player.request), 164);
    player.request.setOutput(wavFileType);
    EXPECT_EQ(dcmpQuistelPlay(&player.request), 163);
    EXPECT_FALSE(fileExists(player.request.outputPath()));
    EXPECT_EQ(dcmpZelInit(&player.request), 0);
    // An instance that exists but isn't playing gets a different code from a null one.
    for (const auto call : {zpkSoundStop, zpkSoundPause, zpkSoundResume}) {
        EXPECT_EQ(call(player.request.hZelInstance), 815);
        EXPECT_EQ(call(nullptr), 195);
    }
    dcmpZelFree(&player.request);
}

TEST(Play, PausesAndResumes)
{
    Player player;
    player.play();
    player.device.step();
    EXPECT_EQ(zpkSoundPause(player.request.hZelInstance), 0);
    // A paused device has nothing to play, so the step reports false and the sound must go on
    // later without a gap.
    EXPECT_FALSE(player.device.step());
    EXPECT_EQ(zpkSoundResume(player.request.hZelInstance), 0);
    player.device.run();
    EXPECT_EQ(samplesOf(player.device.played), player.source);
    EXPECT_EQ(player.heard, (Statuses{15, 23, 16}));
}

TEST(Play, EndsOnAStopWithoutPlayingOn)
{
    for (const size_t steps : {0U, 2U}) { // 0: before the device's first message
        Player player;
        player.play();
        for (size_t i = 0; i < steps; ++i)
            player.device.step();
        EXPECT_EQ(zpkSoundStop(player.request.hZelInstance), 0);
        EXPECT_EQ(+player.request.dwSecondaryReturnCode, 93U);
        player.device.run();
        EXPECT_EQ(player.device.played.size(), steps * bufferFrames * 360);
        EXPECT_EQ(player.heard, (Statuses{15, 23, 16}));
    }

    // A request from dcmpZelInit hears of each buffer that the device gives back, and of the end if none was queued.
    for (const auto& [steps, heard] : {std::pair{0U, Statuses{15, 23, 16}}, {1U, Statuses{15, 23, 23, 23, 16}}}) {
        // After one step the first buffer has been played and refilled, so three are queued when
        // the stop comes, and each gives a 23. A request without dcmpZelInit hears just one 23,
        // however many were queued.
        Player kept;
        kept.initAndPlay();
        for (size_t i = 0; i < steps; ++i)
            kept.device.step();
        zpkSoundStop(kept.request.hZelInstance);
        kept.device.run();
        EXPECT_EQ(dcmpZelFree(&kept.request), 0);
        EXPECT_EQ(kept.heard, heard) << steps;
    }
}

TEST(Play, EndsOnceOnAStopFromTheStatusCallback)
{
    for (const size_t stopAt : {bufferFrames + 2, 3 * bufferFrames + 2}) { // in the pre-fill, and in a refill
        for (const bool bySoundStop : {false, true}) {
            for (const bool kept : {false, true}) {
                Player player;
                // The callback ends playback either by returning nonzero or by calling
                // zpkSoundStop from inside the callback, whose own result is then returned.
                player.onFrame = [&](size_t frames) -> uint16_t {
                    return frames != stopAt ? 0 : bySoundStop ? zpkSoundStop(player.request.hZelInstance) : 7;
                };
                if (kept)
                    dcmpZelInit(&player.request);
                // Frame 25 falls in the second buffer, while the start call is still filling, so
                // that call returns 1. Frame 71 falls in the fourth, after the call has returned
                // 0.
                EXPECT_EQ(dcmpQuistelPlay(&player.request), stopAt < 3 * bufferFrames ? 1 : 0);
                player.device.run();
                // The fourth buffer is filled once the first has been played, so at most that one,
                // 8280 bytes, was heard.
                EXPECT_LE(player.device.played.size(), bufferFrames * 360);
                EXPECT_EQ(dcmpZelFree(&player.request), kept ? 0 : 195);
                EXPECT_EQ(player.heard, (Statuses{15, 23, 16}));
            }
        }
    }
}

// With callbackDispatches set, each status runs the device from inside the callback, so messages
// can arrive while a buffer is still being filled. Order, statuses and samples must come out as if
// they had not.
TEST(Play, IsNotDisturbedByACallbackThatDispatchesMessages)
{
    const struct {
        void (*beforeTheStart)(Player&);
        bool stop;
        Statuses heard;
        size_t framesPlayed;
    } cases[] = {
        {[](Player&) {}, false, {15, 23, 16}, 5 * bufferFrames + 7},
        {[](Player&) {}, true, {15, 23, 16}, 0},
        {[](Player& p) { p.plugin.fail("Decode", 4321, 80); }, false, {15, 10, 23, 16}, 80},
        {[](Player& p) { p.device.fail("queue", 3); }, false, {15, 507, 23, 16}, 3 * bufferFrames},
    };
    for (const auto& c : cases) {
        Player player;
        player.callbackDispatches = true;
        c.beforeTheStart(player);
        player.play();
        player.device.deliver();
        if (c.stop)
            zpkSoundStop(player.request.hZelInstance);
        player.device.run();
        EXPECT_EQ(player.heard, c.heard);
        // Keeps just the part expected to be heard. With the decoder failing after 80 frames, that
        // is 14400 samples.
        player.source.resize(180 * c.framesPlayed);
        EXPECT_EQ(samplesOf(player.device.played), player.source);
    }
}

TEST(Play, CanBeFreedAtAnyPoint)
{
    // -2 frees after dcmpZelInit alone, -1 before the device's messages are delivered, and 0 after
    // them but before any buffer is played. The source fills six buffers, so from 6 steps on the
    // playback has already ended by itself and 23 is heard too.
    for (int steps = -2; steps <= 7; ++steps) {
        Player player;
        EXPECT_EQ(dcmpZelInit(&player.request), 0);
        if (steps >= -1)
            player.play();
        if (steps >= 0)
            player.device.deliver();
        for (int i = 0; i < steps; ++i)
            player.device.step();
        EXPECT_EQ(dcmpZelFree(&player.request), 0);
        player.device.run();
        EXPECT_EQ(player.heard, (steps < 6 ? Statuses{15, 16} : Statuses{15, 23, 16})) << steps;
    }
}

TEST(Play, ReportsADecoderFailureAndPlaysWhatCameBeforeIt)
{
    // 80 frames are three full buffers of 23 and 11 frames of the fourth.
    for (const int goodFrames : {5, 80}) { // in the pre-fill, and in a refill
        Player player;
        player.plugin.fail("Decode", 4321, goodFrames);
        player.play();
        player.device.run();
        EXPECT_EQ(player.heard, (Statuses{15, 10, 23, 16}));
        EXPECT_EQ(player.errors, (Errors{{10, 504}}));
        EXPECT_NEAR(static_cast<double>(player.device.played.size()), goodFrames * 360, 4);
    }
}

TEST(Play, EndsCleanlyWhicheverDeviceCallFails)
{
    // Each call fails after the given number of successes. The third queue call still belongs to
    // the first fill and is reported as status 10, while the fourth is a refill and is reported as
    // 507. Failures of unprepare and close are not reported, since the sound has been played by
    // then.
    const struct {
        const char* call;
        int successes;
        Statuses heard;
        Errors errors;
    } cases[] = {
        {"prepare", 1, {15, 10, 23, 16}, {{10, 506}}},
        {"queue", 2, {15, 10, 23, 16}, {{10, 507}}},
        {"queue", 3, {15, 507, 23, 16}, {{10, 507}}},
        {"queue", 5, {15, 507, 23, 16}, {{10, 507}}},
        {"pause", 0, {15, 507, 23, 16}, {{10, 507}}},
        {"start", 0, {15, 507, 23, 16}, {{10, 507}}},
        {"unprepare", 0, {15, 23, 16}, {}},
        {"close", 0, {15, 23, 16}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        Player player;
        player.device.fail(c.call, c.successes);
        player.play();
        // These reach the device's pause and start calls. They return 0 even where the device
        // fails, and the failure arrives as a status instead.
        EXPECT_EQ(zpkSoundPause(player.request.hZelInstance), 0);
        EXPECT_EQ(zpkSoundResume(player.request.hZelInstance), 0);
        EXPECT_EQ(zpkSoundResume(player.request.hZelInstance), 0);
        player.device.run();
        EXPECT_EQ(player.heard, c.heard);
        EXPECT_EQ(player.errors, c.errors);
    }

    Player player;
    player.device.fail("open");
    EXPECT_EQ(dcmpQuistelPlay(&player.request), 505);
    EXPECT_EQ(+player.request.dwSecondaryReturnCode, deviceResult);
    player.heard.clear();
    // The same request must be playable after a failed open, with no call to free it in between.
    player.play();
    player.device.step();
    player.device.fail("reset");
    EXPECT_EQ(zpkSoundStop(player.request.hZelInstance), 0);
    player.device.run();
    EXPECT_EQ(player.heard, (Statuses{15, 507, 23, 16}));
}

TEST(Play, SurvivesEachAllocationFailingInTurn)
{
    // Ten frames fit in one buffer, which keeps each pass short.
    Player player(1800);
    std::set<int> codes;
    // Each pass lets one more allocation succeed than the last, and the loop ends with the first
    // pass in which none failed. Blocks are counted after every pass, so a leak is pinned to the
    // allocation that caused it.
    for (size_t successes = 0;; ++successes) {
        player.device.closes = 0;
        memory::failAfter(successes);
        codes.insert(dcmpQuistelPlay(&player.request));
        const bool failed = memory::stopFailing();
        player.device.run();
        dcmpZelFree(&player.request);
        ASSERT_EQ(memory::liveBlocks(), player.blocksBefore) << successes;
        if (!failed)
            break;
    }
    EXPECT_THAT(codes, testing::IsSupersetOf({401, 405, 409}));
}

} // namespace
} // namespace test
