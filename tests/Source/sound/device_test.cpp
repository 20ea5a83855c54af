// Playback and recording by the built library on the real sound services, with ALSA's file PCM for a sound card.
// On Windows the sound passes through Wine's mixer, so only the tone is sure to survive there.
#include "tests/Source/sound/message_loop.h"
#include "tests/support/toolkit.h"

#include <cmath>
#include <complex>
#include <numbers>

#include <gtest/gtest.h>

namespace test {
namespace {

// ALSA reads this file when a device is first opened. CTest names it in ALSA_CONFIG_PATH.
void configureCard(const std::string& text)
{
    writeFile(TEST_ALSA_CONFIG, Bytes(text.begin(), text.end()));
}

// A card that only takes 16-bit mono at 8000 Hz, so that its files have that format whoever mixes.
void useFiles(const std::string& played, const std::string& recorded)
{
    configureCard("pcm.default { type plug slave { format S16_LE channels 1 rate 8000 pcm { type file slave.pcm { type "
                  "null } format raw file \"" +
                  played + "\" infile \"" + recorded + "\" } } }");
}

struct Device : testing::Test {
    ScratchFolder folder;
    System system;
    Request request{system};
    Samples source = exactSound ? noise(180 * 150) : tone(500, 8000, 180 * 60);

    std::vector<uint32_t> runToTheEnd()
    {
        for (int turns = 0; turns < 1000 && request.hZelInstance != nullptr; ++turns)
            turnMessageLoop(100);
        std::erase(request.statuses, ZELSTATUS_FRAME_DONE);
        return request.statuses;
    }

    void preparePlayback()
    {
        request.setInput(wavFileType | coded,
                         compress(system, losslessClass, rawFileType, bytesOf(source), wavFileType | coded));
        request.dwOutputType = ZELTYPE_LOCATION_SOUND;
    }

    void prepareRecording(size_t frames)
    {
        request.dwInputType = ZELTYPE_LOCATION_SOUND;
        request.dwCodecClassID = losslessClass;
        request.fWarpedLengthFactor = 0;
        request.setOutput(wavFileType | coded);
        request.onStatus = [frames](uint32_t status) mutable -> uint16_t {
            return status == ZELSTATUS_FRAME_DONE && frames-- == 0;
        };
    }
};

// How many samples lie in stretches of 20 ms that are the source's tone, at about its level.
size_t samplesOfTone(const Samples& samples)
{
    constexpr size_t stretch = 160;
    size_t count = 0;
    for (size_t start = 0; start + stretch <= samples.size(); start += stretch) {
        std::complex<double> sum;
        for (size_t i = 0; i < stretch; ++i)
            sum += std::polar(1.0, 2 * std::numbers::pi * 500 / 8000 * static_cast<double>(i)) *
                   static_cast<double>(samples[start + i]);
        count += std::abs(2 * std::abs(sum) / stretch - 10000) < 2000 ? stretch : 0;
    }
    return count;
}

TEST_F(Device, PlaysTheSource)
{
    writeFile(folder / "nothing", {});
    useFiles(folder / "played", folder / "nothing");
    preparePlayback();
    ASSERT_EQ(dcmpQuistelPlay(&request), 0);
    EXPECT_EQ(runToTheEnd(), (std::vector<uint32_t>{15, 23, 16}));

    const Samples played = samplesOf(readFile(folder / "played"));
    if (exactSound)
        EXPECT_EQ(played, source);
    else
        EXPECT_GT(samplesOfTone(played), source.size() / 2);
}

TEST_F(Device, RecordsTheSource)
{
    writeFile(folder / "microphone", bytesOf(source));
    useFiles("/dev/null", folder / "microphone");
    prepareRecording(source.size() / 180);
    ASSERT_EQ(cmpQuistelRecord(&request), 0);
    EXPECT_EQ(runToTheEnd(), (std::vector<uint32_t>{20, 21}));

    const Samples recorded = samplesOf(decompress(system, losslessClass, wavFileType | coded, request.output()));
    EXPECT_EQ(recorded.size(), source.size());
    if (exactSound) {
        EXPECT_EQ(recorded, source);
    }
}

TEST_F(Device, SaysAtOnceThatThereIsNone)
{
    configureCard("");
    preparePlayback();
    EXPECT_EQ(dcmpQuistelPlay(&request), 505);
    prepareRecording(1);
    EXPECT_EQ(cmpQuistelRecord(&request), 509);
    EXPECT_TRUE(request.hZelInstance == nullptr);
}

} // namespace
} // namespace test
