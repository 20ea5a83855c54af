// The routines that work on decoded samples, against values worked out by hand.
#include "effectplugin/sample_effects.h"
#include "tests/effectplugin/fake_codec.h"

#include <cmath>
#include <map>
#include <numbers>

#include <gmock/gmock.h>

namespace test {
namespace {

using Samples = std::vector<int16_t>;

constexpr size_t frameLength = 180;

double sine(double hertz, size_t sample)
{
    return std::sin(2 * std::numbers::pi * hertz * static_cast<double>(sample) / 8000);
}

Samples impulse(size_t frames)
{
    Samples samples(frames * frameLength);
    samples[0] = 10000;
    return samples;
}

struct Decoder : FakeCodec {
    explicit Decoder(int16_t id) : FakeCodec(ZPR_CONTEXT_DECODER)
    {
        EXPECT_EQ(attach(), 0);
        if (id != 0) {
            EXPECT_EQ(apply(id), 0);
        }
    }

    Samples play(Samples samples, uint16_t result = 0)
    {
        for (size_t at = 0; at < samples.size(); at += frameLength) {
            frame = &samples[at];
            EXPECT_EQ(run("post decode"), result);
        }
        return samples;
    }
};

TEST(DecoderEffects, RingModulationMultipliesByASineFromItsSecondSample)
{
    const struct {
        int16_t id;
        double hertz;
        Samples first;
    } cases[] = {{107, 450, {6494, 8724, 9876}}, {108, 200, {3090, 4539, 5877}}, {109, 79, {1237, 1850, 2456}},
                 {406, 50, {784, 1175, 1564}},   {704, 120, {1873, 2789, 3681}}, {705, 500, {7071, 9238, 10000}}};
    for (const auto& c : cases) {
        Decoder decoder(c.id);
        const Samples input(4 * frameLength, 10000);
        const Samples output = decoder.play(input);
        EXPECT_EQ(Samples(output.begin(), output.begin() + 3), c.first) << c.id;
        for (size_t i = 0; i < output.size(); ++i)
            ASSERT_NEAR(output[i], 10000 * sine(c.hertz, i + 2), 1.001) << c.id << " at " << i;

        ASSERT_EQ(decoder.apply(c.id), 0);
        EXPECT_EQ(decoder.play(input), output) << "a selection starts the sine again";
    }
}

// The gains are single precision, so 10000 x 0.9 truncates to 8999.
TEST(DecoderEffects, AnImpulseComesBackAfterEachDelay)
{
    const struct {
        int16_t id;
        std::map<size_t, int> heard; // and silence between them
    } cases[] = {
        {301, {{0, 4372}, {450, 4372}, {900, 1747}}},
        {302, {{0, 10000}, {1900, 10000}, {3800, 5000}}},
        {303, {{0, 6748}, {7, 6748}, {14, 4521}}},
        {304, {{0, 5398}, {1400, 8098}, {2800, 1618}}},
        {305, {{0, 5598}, {1000, 8398}, {2000, 5038}}},
        // The flangers' delays have swept a little by then, and share the impulse between two samples.
        {201, {{0, 2400}, {80, 5562}, {81, 36}, {160, -4940}}},
        {204, {{0, 2400}, {80, 5562}, {81, 36}, {160, -4940}}},
        {203, {{0, 1500}, {80, 3476}, {81, 22}, {160, 3086}}},
        {202, {{0, 4}, {130, 3756}, {131, 286}, {260, 22}, {261, 3434}}},
    };
    for (const auto& c : cases) {
        const Samples output = Decoder(c.id).play(impulse(22));
        std::map<size_t, int> heard;
        for (size_t i = 0; i <= c.heard.rbegin()->first; ++i) {
            if (output[i] != 0)
                heard[i] = output[i];
        }
        EXPECT_EQ(heard, c.heard) << c.id;
    }
}

// On a ramp, the output tells how far back the delayed half was read.
TEST(DecoderEffects, AChorusSweepsItsDelayFromEndToEnd)
{
    const struct {
        int16_t id;
        double hertz, delay, depth;
    } cases[] = {
        {601, 1.6, 300, 150}, {602, 1.6, 300, 150}, {604, 1.6, 300, 150}, {603, 0.6, 250, 125}, {605, 0.6, 250, 125}};
    constexpr int slope = 2;
    Samples ramp(75 * frameLength);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<int16_t>(slope * i);

    for (const auto& c : cases) {
        const Samples output = Decoder(c.id).play(ramp);
        for (size_t i = 0; i < ramp.size(); ++i) {
            const double delayed = std::max(ramp[i] - slope * (c.delay + c.depth * sine(c.hertz, i + 2)), 0.0);
            ASSERT_NEAR(output[i], (ramp[i] + delayed) / 2 - 0.5, 0.501) << c.id << " at " << i;
        }
    }
}

TEST(DecoderEffects, ResultsBeyond16BitsWrap)
{
    const Samples output = Decoder(302).play(Samples(11 * frameLength, 32767));
    EXPECT_EQ(output[1899], 32765);
    EXPECT_EQ(output[1900], 65532 - 65536);
}

TEST(DecoderEffects, LeaveFramesAloneWithoutARoutine)
{
    const Samples input(frameLength, 1234);
    EXPECT_EQ(Decoder(0).play(input), input);
    for (const int16_t id : Samples{0, 101, 106, 401, 405, 501, 504, 701, 703}) {
        Decoder decoder(303);
        ASSERT_EQ(decoder.apply(id), 0);
        EXPECT_EQ(decoder.play(input), input) << id;
    }
}

TEST(DecoderEffects, StandStillForFramesThatAreNotOutput)
{
    const Samples input(frameLength, 1234);
    Decoder decoder(202);
    decoder.writeFlag = 0;
    EXPECT_EQ(decoder.play(input), input);
    decoder.writeFlag = 1;
    decoder.missing = "write flag";
    EXPECT_EQ(decoder.play(input, 1), input);
    decoder.missing = {};
    EXPECT_EQ(decoder.play(impulse(2)), Decoder(202).play(impulse(2)));
}

TEST(DecoderEffects, KeepTheDelayLineFromOneEffectToTheNext)
{
    Decoder decoder(302);
    decoder.play(impulse(1));
    ASSERT_EQ(decoder.apply(107), 0);
    decoder.play(impulse(1));
    ASSERT_EQ(decoder.apply(302), 0);
    EXPECT_EQ(decoder.play(Samples(10 * frameLength))[1900 - frameLength], 10000);

    // The position, near 1820, drops by nine a sample into the ring of eight, and the short echo then works.
    ASSERT_EQ(decoder.apply(303), 0);
    decoder.play(Samples(3 * frameLength));
    EXPECT_EQ(decoder.play(impulse(1)), Decoder(303).play(impulse(1)));
}

TEST(Oscillator, IsStillASineAfterFiveMinutes)
{
    for (const double hertz : {0.01, 1.6}) {
        mimons::Oscillator oscillator;
        oscillator.start(static_cast<float>(hertz));
        double peak = 0;
        for (size_t i = 2; i < 5 * 60 * 8000; ++i) {
            const double value = oscillator.next();
            if (value > peak || -value > peak)
                peak = std::abs(value);
            if (i % 9973 == 0) {
                ASSERT_NEAR(value, sine(hertz, i), 1e-7) << hertz << " Hz at " << i;
            }
        }
        EXPECT_EQ(peak, 1) << hertz;
    }
}

} // namespace
} // namespace test
