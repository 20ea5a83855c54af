// Speech through the toolkit and the codec, as a host hears it.
#include "tests/support/speech/vocoder.h"
#include "tests/support/toolkit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace test {
namespace {

// GoogleTest builds the fixture anew for each test, so no two tests share a `System`.
struct Speech : testing::Test {
    System system{TEST_BIN_DIR};

    Bytes compressed(SampleView samples)
    {
        const auto* bytes = reinterpret_cast<const uint8_t*>(samples.data());
        return compress(system, vocoderClass, rawFileType, {bytes, bytes + samples.size_bytes()}, wavFileType | coded);
    }

    // Sends the file through the toolkit's own entry point, with the speaking rate and the output
    // rate set on the request. A failure is reported here, and the caller still gets whatever
    // samples came out.
    Samples decompressed(const Bytes& file, float lengthFactor = 1, uint32_t rate = speechRate)
    {
        Request request(system);
        request.setInput(wavFileType | coded, file);
        request.setOutput(rawFileType);
        request.fWarpedLengthFactor = lengthFactor;
        request.dwOutputSamplingRate = rate;
        EXPECT_EQ(dcmpQuistelDecompress(&request), 0);
        const Bytes bytes = request.output();
        Samples samples(bytes.size() / sizeof(int16_t));
        std::memcpy(samples.data(), bytes.data(), bytes.size());
        return samples;
    }
};

TEST_F(Speech, ComesBackIntelligibleWithItsPitchLevelAndLength)
{
    for (const char* name : speechNames) {
        SCOPED_TRACE(name);
        const Samples spoken = speech(name);
        const Bytes file = compressed(spoken);
        const Samples heard = decompressed(file);

        constexpr size_t headerRoom = 100;
        // 2400 bits a second are 300 bytes a second, so ten seconds of speech at 8000 samples a
        // second may take 3000 bytes and the room for headers. Multiplying first keeps the integer
        // division from losing the fraction.
        EXPECT_LT(file.size(), spoken.size() * 2400 / 8 / speechRate + headerRoom);
        // Output comes in whole frames, so the length is rounded up: 1000 samples need six frames
        // of 180 and come back as 1080.
        EXPECT_GE(heard.size(), spoken.size());
        EXPECT_LT(heard.size(), spoken.size() + vocoderFrame);
        EXPECT_NEAR(levelDb(heard), levelDb(spoken), 1.5);
        EXPECT_GT(intelligibility(spoken, heard), 0.88);

        const auto pitch = pitchTrack(spoken);
        // Pitch heard over pitch spoken, along the track. Bounding the 5% and 95% quantiles asks
        // the bulk of the ratios to be within 4% of 1, and forgives a few stray frames.
        const auto ratios = pitchRatios(pitchTrack(heard), pitch);
        EXPECT_GT(voicedShare(ratios), 0.9 * voicedShare(pitch));
        EXPECT_NEAR(pitchQuantile(ratios, 0.05), 1, 0.04);
        EXPECT_NEAR(pitchQuantile(ratios, 0.95), 1, 0.04);
    }
}

// Guards the threshold of the test above: a measure that rated everything highly would let a
// broken codec pass.
TEST_F(Speech, TheMeasureOfIntelligibilityCanFail)
{
    const Samples spoken = speech("reader");
    Samples noisy = whiteNoise(3000, spoken.size());
    EXPECT_NEAR(intelligibility(spoken, spoken), 1, 1e-6);
    EXPECT_LT(intelligibility(spoken, noisy), 0.5);
    // The same speech one frame early. The measure compares moment by moment, so a shift alone
    // must lower it.
    EXPECT_LT(intelligibility(spoken, SampleView(spoken).subspan(vocoderFrame)), 0.85);
    // From here on `noisy` is the speech with the noise added, and its score must lie between
    // those of pure noise and of clean speech.
    std::transform(noisy.begin(), noisy.end(), spoken.begin(), noisy.begin(), std::plus<int16_t>());
    EXPECT_NEAR(intelligibility(spoken, noisy), 0.7, 0.12);
}

TEST_F(Speech, TheSpeakingRateChangesTheLengthAndNothingElse)
{
    const Samples spoken = speech("high");
    const Bytes file = compressed(spoken);
    for (const float factor : {0.5F, 2.0F}) {
        SCOPED_TRACE(factor);
        const Samples heard = decompressed(file, factor);
        // Divided by the factor as well, so one bound of 1.5% serves for both half and double
        // length.
        EXPECT_NEAR(static_cast<double>(heard.size()) / static_cast<double>(spoken.size()) / factor, 1, 0.015);
        EXPECT_NEAR(medianPitch(heard) / medianPitch(spoken), 1, 0.03);
        EXPECT_NEAR(levelDb(heard), levelDb(spoken), 1.5);
    }
}

TEST_F(Speech, TheLastSoundOfAFileIsHeardAtEveryRate)
{
    // The last frames end at each of the four places in a byte, and the very last is whole or cut short.
    for (const size_t length : {20 * vocoderFrame, 21 * vocoderFrame - 30, 22 * vocoderFrame, 23 * vocoderFrame - 1}) {
        const Samples ending = vowel(200, 700, 6 * vocoderFrame);
        // Silence up to the last six frames, so a decoder that loses the end of the file loses the
        // sound that is measured.
        Samples spoken(length - ending.size());
        spoken.insert(spoken.end(), ending.begin(), ending.end());
        // A frame is 180 * 2400 / 8000 = 54 bits. Twenty frames end on a whole byte, and 21, 22
        // and 23 frames end 6, 4 and 2 bits into one.
        const Bytes file = compressed(spoken);
        const double frames = std::ceil(static_cast<double>(length) / vocoderFrame);

        for (const float factor : {0.2F, 0.7F, 1.0F, 1.3F, 5.0F}) {
            SCOPED_TRACE(testing::Message() << length << " samples at " << factor);
            const Samples heard = decompressed(file, factor);
            // The 0.01 makes up for rounding: 0.7F is slightly less than 0.7, so 20 frames would
            // give 13.9999998 and be cut to 13 instead of 14. It is an ASSERT because the next
            // check takes frames from the end.
            ASSERT_EQ(heard.size(), static_cast<size_t>(frames * factor + 0.01) * vocoderFrame);
            // The output frames that one coded frame may fill: five at a factor of 5, one at 0.7.
            // At 0.2 a single output frame stands for five coded ones, hence the wider tolerance.
            const auto lastFrames = static_cast<size_t>(std::ceil(factor));
            EXPECT_NEAR(levelDb(SampleView(heard).last(lastFrames * vocoderFrame)), levelDb(ending),
                        factor < 0.5 ? 9 : 3);
        }
    }
}

TEST_F(Speech, TheSpeakingRateWorksThroughTheRateConverter)
{
    const Bytes file = compressed(vowel(200, 700, 40 * vocoderFrame));
    for (const float factor : {0.4F, 2.5F}) {
        const Samples heard = decompressed(file, factor, 2 * speechRate);
        // Twice the rate gives twice the samples: at 0.4 this is 2 * 0.4 * 7200 = 5760, give or
        // take two frames.
        EXPECT_NEAR(static_cast<double>(heard.size()), 2 * factor * 40 * vocoderFrame, 2 * vocoderFrame);
        EXPECT_NEAR(medianPitch(heard), 100, 2); // measured as if at half the rate
    }
}

} // namespace
} // namespace test
