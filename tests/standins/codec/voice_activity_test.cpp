// Voice state, gain control and the advice on the recording level.
#include "tests/support/speech/vocoder.h"

#include <gtest/gtest.h>

namespace test {
namespace {

// The members are initialised in the order they are declared, and `context` is taken from
// `encoder`, so it must stay below it.
struct VoiceActivity : testing::Test {
    const VadDescriptor& vad = vocoder().vad;
    VocoderEncoder encoder;
    CodecContext* context = encoder.context();

    // The setters need an attached context, as the last test shows by detaching it. An ASSERT here
    // keeps a test body from running without one.
    void SetUp() override { ASSERT_EQ(vad.AttachContext(context), ZPR_OK); }

    // The value's type is deduced from the getter, so one helper serves getters of different
    // types. It starts at zero, which is what a failed getter leaves to compare.
    template <typename Value>
    Value get(uint16_t (*getter)(CodecContext*, Value*))
    {
        Value value{};
        EXPECT_EQ(getter(context, &value), ZPR_OK);
        return value;
    }

    // The voice state after each of some frames of noise.
    std::string statesDuring(int peak, size_t frames)
    {
        std::string states;
        // Each state is a single digit, so the length of the string is also the number of frames
        // encoded.
        while (states.size() < frames) {
            encoder.encode(whiteNoise(peak, vocoderFrame));
            states += std::to_string(get(vad.GetVoiceState));
        }
        return states;
    }

    double decodedLevel(SampleView samples)
    {
        // The fixture's encoder keeps its gain from one call to the next, while the decoder is new
        // each time. Measuring the last eight frames gives the gain time to settle.
        const Samples decoded = VocoderDecoder().decode(encoder.encode(samples));
        return levelDb(SampleView(decoded).last(8 * vocoderFrame));
    }
};

TEST_F(VoiceActivity, AVoiceStartsAboveTheTriggerAndEndsAfterTheSilenceWindow)
{
    EXPECT_EQ(statesDuring(100, 4), "0000");
    EXPECT_EQ(statesDuring(3000, 3), "111");

    // The analysis still hears the voice in the frame after its end.
    ASSERT_EQ(vad.SetSilenceWindow(context, 4), ZPR_OK);
    // One frame in which the voice is still heard and three of the window's four, so the state has
    // not yet dropped.
    EXPECT_EQ(statesDuring(100, 4), "1111");
    EXPECT_EQ(statesDuring(3000, 2), "11");
    // The voice in between has started the window afresh: one frame still heard and four of
    // silence make five, and the state falls in the sixth.
    EXPECT_EQ(statesDuring(100, 8), "11111000");

    // The trigger works both ways: at 200 even the loud noise is no voice, and at 60 the faint
    // noise that counted as silence before is one.
    ASSERT_EQ(vad.SetVoiceTriggerLevel(context, 200), ZPR_OK);
    EXPECT_EQ(statesDuring(3000, 3), "000");
    ASSERT_EQ(vad.SetVoiceTriggerLevel(context, 60), ZPR_OK);
    EXPECT_EQ(statesDuring(100, 8), "11111111");
}

TEST_F(VoiceActivity, GainControlBringsSpeechToTheReferenceAndLeavesPausesAlone)
{
    const Samples faint = whiteNoise(800, 100 * vocoderFrame);
    const Samples loud = whiteNoise(20000, 40 * vocoderFrame);
    const Samples pause = whiteNoise(40, 40 * vocoderFrame);
    // No reference has been set yet, so the level must come through unchanged.
    EXPECT_NEAR(decodedLevel(faint), levelDb(faint), 1.5);

    constexpr double referenceDb = -23; // (190 / 255 - 1) * 90.3
    ASSERT_EQ(vad.SetAGCReferenceLevel(context, 190), ZPR_OK);
    // Two passes over the same pause must agree, so the gain is not creeping up during silence to
    // lift the noise.
    const double pauseLevel = decodedLevel(pause);
    EXPECT_NEAR(decodedLevel(pause), pauseLevel, 1);
    EXPECT_NEAR(decodedLevel(faint), referenceDb, 2);
    EXPECT_NEAR(decodedLevel(loud), referenceDb, 2);

    // A reference of 0 switches the gain control off again, even after it has been at work on this
    // encoder.
    ASSERT_EQ(vad.SetAGCReferenceLevel(context, 0), ZPR_OK);
    EXPECT_NEAR(decodedLevel(loud), levelDb(loud), 1.5);
}

TEST_F(VoiceActivity, AdvisesOnTheRecordingLevelOnlyWhileSomebodySpeaks)
{
    const struct {
        int peak, direction;
    } cases[] = {{50, 0}, {800, 1}, {6000, 0}, {32767, -1}, {0, 0}};
    for (const auto& row : cases) {
        // The first 25 frames let the encoder settle on the new level. The advice is then cleared,
        // so what is read comes from the last five.
        statesDuring(row.peak, 25);
        ASSERT_EQ(vad.SetRecordLevelChange(context, 0), ZPR_OK);
        statesDuring(row.peak, 5);
        const int change = get(vad.GetRecordLevelChange);
        // Reduces the advice to its sign, -1, 0 or 1, since its size is not being tested.
        EXPECT_EQ((change > 0) - (change < 0), row.direction) << row.peak;
    }

    // A host that never asks does not make the advice wrap around.
    vad.SetRecordLevelChange(context, INT16_MIN + 1);
    // The advice starts at -32767, one above the lowest value, and loud noise goes on pushing it
    // down. Wrapping would make it positive.
    statesDuring(32767, 20);
    EXPECT_LT(get(vad.GetRecordLevelChange), -32000);
}

TEST_F(VoiceActivity, RefusesValuesOutOfRangeAndContextsThatAreNotItsOwn)
{
    EXPECT_EQ(vad.SetVoiceTriggerLevel(context, 255), ZPR_OK);
    EXPECT_NE(vad.SetVoiceTriggerLevel(context, 256), ZPR_OK);
    // Reads back the last accepted value, so a refused one must not have been stored or clipped.
    EXPECT_EQ(get(vad.GetVoiceTriggerLevel), 255);
    EXPECT_EQ(vad.SetAGCReferenceLevel(context, 77), ZPR_OK);
    EXPECT_NE(vad.SetAGCReferenceLevel(context, 256), ZPR_OK);
    EXPECT_EQ(get(vad.GetAGCReferenceLevel), 77);
    EXPECT_EQ(vad.SetSilenceWindow(context, 65535), ZPR_OK);
    EXPECT_NE(vad.SetSilenceWindow(context, 65536), ZPR_OK);
    EXPECT_EQ(get(vad.GetSilenceWindow), 65535);

    // A decoder's context is refused. The temporary decoder lives until the end of this statement,
    // long enough for the call.
    EXPECT_NE(vad.AttachContext(VocoderDecoder().context()), ZPR_OK);
    EXPECT_EQ(vad.DetachContext(context), ZPR_OK);
    EXPECT_NE(vad.SetSilenceWindow(context, 1), ZPR_OK);
}

} // namespace
} // namespace test
