// Relative and absolute pitch, on a decoder whose periods run from 20 to 160 samples at 8000 Hz.
#include "tests/effectplugin/fake_codec.h"

#include <cmath>
#include <utility>

#include <gmock/gmock.h>

namespace test {
namespace {

struct PitchShift : testing::Test {
    FakeCodec codec{ZPR_CONTEXT_DECODER};
    CodecContext* decoder = codec.context();

    void SetUp() override { ASSERT_EQ(codec.attach(), 0); }

    // Sends one frame's period through the hook and returns what the plug-in wrote back.
    float shifted(float period)
    {
        codec.period = period;
        EXPECT_EQ(codec.run("post unquan"), 0);
        return codec.period;
    }
};

TEST_F(PitchShift, MovesThePeriodBySemitonesWithinTheCodecsRange)
{
    EXPECT_EQ(shifted(77.5f), 77.5f);
    // The period is multiplied by 2^(-semitones / 12): 7 semitones turn 90 into 90 * 0.6674 =
    // 60.068. The result is then limited, so 24 semitones on 70 give 17.5, raised to 20. A shift
    // of 0 is limited too, and NaN becomes the shortest period.
    const struct {
        float semitones, period, expected;
    } cases[] = {{12, 80, 40}, {-12, 50, 100}, {7, 90, 60.068f}, {0.5f, 100, 97.153f}, {24, 100, 25},
                 {24, 70, 20}, {-24, 50, 160}, {0, 10, 20},      {0, 200, 160},        {0, NAN, 20}};
    for (const auto& c : cases) {
        ASSERT_EQ(service.SetRelativePitch(decoder, c.semitones), 0);
        EXPECT_NEAR(shifted(c.period), c.expected, 0.001) << "case " << &c - cases;
    }
}

TEST_F(PitchShift, HoldsAnAbsolutePitchUntilARelativeOneIsSet)
{
    // The -1 shows that a refused query leaves its output alone. Before anything is set, the
    // absolute pitch is the one refused.
    float value = -1;
    EXPECT_EQ(service.GetAbsolutePitch(decoder, &value), 6180);
    EXPECT_EQ(value, -1);

    ASSERT_EQ(service.SetAbsolutePitch(decoder, 250), 0);
    // 8000 / 250 = 32, whatever period came in.
    EXPECT_EQ(shifted(100), 32);
    EXPECT_EQ(service.GetAbsolutePitch(decoder, &value), 0);
    EXPECT_EQ(service.GetRelativePitch(decoder, &value), 6180);
    // Checked after the refused relative query, which must not have overwritten the 250.
    EXPECT_EQ(value, 250);

    ASSERT_EQ(service.SetRelativePitch(decoder, -3.5f), 0);
    EXPECT_GT(shifted(100), 100);
    EXPECT_EQ(service.GetRelativePitch(decoder, &value), 0);
    EXPECT_EQ(service.GetAbsolutePitch(decoder, &value), 6180);
    EXPECT_EQ(value, -3.5f);
}

TEST_F(PitchShift, AcceptsItsLimitsAndNothingBeyond)
{
    float lowest = 0;
    float highest = 0;
    // The limits follow from the codec's periods: 8000 / 160 = 50 Hz and 8000 / 20 = 400 Hz.
    EXPECT_EQ(service.GetMinAbsolutePitch(decoder, &lowest), 0);
    EXPECT_EQ(service.GetMaxAbsolutePitch(decoder, &highest), 0);
    EXPECT_EQ(lowest, 50);
    EXPECT_EQ(highest, 400);
    EXPECT_EQ(service.SetAbsolutePitch(decoder, lowest), 0);
    EXPECT_EQ(service.SetAbsolutePitch(decoder, highest), 0);

    for (const float hertz : {49.999f, 400.001f, NAN})
        EXPECT_EQ(service.SetAbsolutePitch(decoder, hertz), 6165) << hertz;
    for (const float semitones : {24.0001f, -24.0001f, NAN})
        EXPECT_EQ(service.SetRelativePitch(decoder, semitones), 6165) << semitones;
    // The period of 20 belongs to 400 Hz, the last value accepted, so the refused ones changed
    // nothing.
    EXPECT_EQ(shifted(100), 20);
}

TEST_F(PitchShift, ReportsAPitchThatItCannotReach)
{
    ASSERT_EQ(service.SetRelativePitch(decoder, 12), 0);
    codec.missing = "pitch";
    EXPECT_EQ(codec.run("post unquan"), 1);
    // Moves the name from missing to readOnly, so the read now succeeds and the write fails. An
    // octave up would have made the period 40.
    codec.readOnly = std::exchange(codec.missing, "");
    EXPECT_EQ(codec.run("post unquan"), 1);
    EXPECT_EQ(codec.period, 80);
}

TEST_F(PitchShift, NeedsAnAttachedDecoder)
{
    // 99 semitones and 1 Hz are out of range and would give 6165 on a good decoder. Getting the
    // context's error instead shows that the context is checked first.
    const auto results = [](CodecContext* context) {
        float value = 0;
        return std::vector{service.SetRelativePitch(context, 99),        service.GetRelativePitch(context, &value),
                           service.SetAbsolutePitch(context, 1),         service.GetAbsolutePitch(context, &value),
                           service.GetMinAbsolutePitch(context, &value), service.GetMaxAbsolutePitch(context, &value)};
    };
    FakeCodec encoder(ZPR_CONTEXT_ENCODER);
    ASSERT_EQ(encoder.attach(), 0);
    FakeCodec unattached(ZPR_CONTEXT_DECODER);
    // Spoils the fixture's own context, which SetUp had attached. Its state is still released,
    // since the fake's destructor goes by its callbacks and not by the context.
    decoder->magic = 0;

    EXPECT_THAT(results(encoder.context()), testing::Each(6115));
    for (CodecContext* context : {unattached.context(), decoder, static_cast<CodecContext*>(nullptr)})
        EXPECT_THAT(results(context), testing::Each(6100));
}

} // namespace
} // namespace test
