// What the effects do to an encoder's voicing, pitch, envelope and residual.
#include "tests/effectplugin/fake_codec.h"

#include <cmath>
#include <complex>
#include <numbers>

#include <gmock/gmock.h>

namespace test {
namespace {

using testing::Each;
using testing::ElementsAre;
using testing::FloatNear;
using testing::Pointwise;
using Lpc = std::vector<float>;

constexpr double turn = 2 * std::numbers::pi;

// Five resonances, like a vowel's.
Lpc vowelLpc()
{
    // Multiplies in one factor 1 - 2r cos(w)z^-1 + r²z^-2 per resonance, so five of them give the
    // ten coefficients of a tenth-order predictor. The first pass, 500 Hz, makes {1, -1.7184,
    // 0.8649}.
    std::vector<double> a{1};
    for (const double hertz : {500, 1400, 2300, 3000, 3600}) {
        constexpr double radius = 0.93;
        a.resize(a.size() + 2);
        // Runs downwards because a[i] needs a[i - 1] and a[i - 2] as they were before this factor.
        for (size_t i = a.size() - 1; i > 0; --i)
            a[i] += -2 * radius * std::cos(turn * hertz / 8000) * a[i - 1] + (i > 1 ? radius * radius * a[i - 2] : 0);
    }
    return {a.begin() + 1, a.end()};
}

// The warp the long way round: whole transforms, and the normal equations by elimination.
Lpc slowWarp(const Lpc& lpc, double factor)
{
    // Bins 0 to 128 are filled. Entry 129 stays zero and is there because a position of 128 also
    // reads power[129], with weight 0.
    double power[130] = {};
    for (int bin = 0; bin <= 128; ++bin) {
        std::complex<double> sum = 1;
        for (int i = 1; i <= 10; ++i)
            sum += double{lpc[i - 1]} * std::polar(1.0, -turn * bin * i / 256);
        power[bin] = std::norm(sum);
    }
    double lags[11] = {};
    for (int point = 0; point < 256; ++point) {
        // Reading at point * factor moves a feature to 1 / factor of its frequency: at 1.45, a
        // peak at 1450 Hz comes out at 1000 Hz. Positions beyond the last bin repeat it: point 100
        // gives 145, cut to 128.
        const double position = std::min((point <= 128 ? point : 257 - point) * factor, 128.0);
        const int below = static_cast<int>(position);
        for (int lag = 0; lag <= 10; ++lag)
            lags[lag] +=
                std::cos(turn * point * lag / 256) / std::lerp(power[below], power[below + 1], position - below);
    }
    double rows[10][11];
    // Row i states that the sum of lags[|i - j|] * a[j] is -lags[i + 1]. The lags are unscaled,
    // since a common factor cancels out.
    for (int i = 0; i < 10; ++i) {
        for (int j = 0; j <= 10; ++j)
            rows[i][j] = j < 10 ? lags[std::abs(i - j)] : -lags[i + 1];
    }
    // Clears the pivot's column above and below the diagonal, so no back substitution follows.
    // Rows need no exchange: autocorrelations of a positive spectrum keep the pivots above zero.
    for (int pivot = 0; pivot < 10; ++pivot) {
        for (int i = 0; i < 10; ++i) {
            const double share = i == pivot ? 0 : rows[i][pivot] / rows[pivot][pivot];
            for (int j = 0; j <= 10; ++j)
                rows[i][j] -= share * rows[pivot][j];
        }
    }
    Lpc warped;
    for (int i = 0; i < 10; ++i)
        warped.push_back(static_cast<float>(rows[i][10] / rows[i][i]));
    return warped;
}

struct EncoderEffects : testing::Test {
    FakeCodec codec{ZPR_CONTEXT_ENCODER};

    void SetUp() override { ASSERT_EQ(codec.attach(), 0); }

    // The pitch that a frame of this pitch leaves with.
    float pitchOf(float hertz, float voicing = 1, const Lpc& lpc = vowelLpc())
    {
        // The codec holds a period in samples, so 100 Hz goes in as 80. A pitch of 0 becomes an
        // infinite period, and INFINITY becomes 0.
        codec.period = 8000 / hertz;
        codec.voicing = voicing;
        std::ranges::copy(lpc, codec.lpc.begin());
        EXPECT_EQ(codec.run("post encode"), 0);
        return 8000 / codec.period;
    }
};

TEST_F(EncoderEffects, EachEffectHasItsPitchVoicingAndEnvelope)
{
    // At 109 Hz, a quarter of the spoken range of 436 Hz, a mapped pitch is its offset and a quarter of its band.
    const struct {
        // Ids in one row must give the same result. The two rows of 101 fit a band of 30 Hz above
        // 165.88 Hz: 165.88 + 30 * 109 / 436 = 173.38, and 165.88 + 30 * 500 / 436 = 200.28.
        std::vector<int16_t> ids;
        float hertz, expected;
        double warp = 0;
        float voicing = 1;
    } cases[] = {
        {{101}, 109, 173.38f},
        {{102}, 109, 111.91f},
        {{103}, 109, 234.85f},
        {{104}, 109, 88.75f, 1.45},
        {{105}, 109, 150.22f, 0.8794},
        {{106, 601}, 109, 141.03f},
        {{107, 108, 109}, 109, 196.03f},
        {{204}, 109, 118.38f},
        {{504}, 109, 104.93f, 0.67},
        {{602, 603}, 109, 104.93f, 0.6735},
        {{101}, 500, 200.28f},
        {{401}, 200, 84.88f, 1.3},
        {{402}, 200, 129.9f, 1.19},
        {{403}, 100, 104.97f, 1.06},
        {{404}, 100, 171.21f, 0.94},
        {{405}, 100, 419.89f, 0.7},
        {{501}, 200, 96.32f, 0.64},
        {{502}, 100, 295, 1.23},
        {{503}, 100, 257.42f, 0.82},
        {{701}, 100, 100, 0.6, 0},
        {{702}, 100, 100, 0, 0},
        {{703}, 100, 130.27f},
        {{201, 202, 203, 301, 302, 303, 304, 305, 406, 604, 605, 704, 705}, 100, 100},
        {{301}, 600, 500},
        {{301}, 40, 65},
    };
    // One codec serves all rows, so a setting left over from the effect before would show. One
    // frame runs per id, hence only the first note of 703.
    for (const auto& c : cases) {
        for (const int16_t id : c.ids) {
            SCOPED_TRACE(id);
            ASSERT_EQ(codec.apply(id), 0);
            EXPECT_NEAR(pitchOf(c.hertz), c.expected, 0.005);
            EXPECT_EQ(codec.voicing, c.voicing);
            EXPECT_THAT(codec.lpc,
                        Pointwise(FloatNear(1e-4f), c.warp == 0 ? vowelLpc() : slowWarp(vowelLpc(), c.warp)));
        }
    }
}

TEST_F(EncoderEffects, FlattenTheResidualAndRestoreItsEnergy)
{
    ASSERT_EQ(codec.apply(301), 0);
    codec.energy = 123;
    EXPECT_EQ(codec.run("post encode"), 0);
    // The 7 must give way to the 123 that the first hook saw, so the value is carried from one
    // hook to the other.
    codec.energy = 7;
    EXPECT_EQ(codec.run("post calc res amps rt"), 0);
    EXPECT_EQ(codec.energy, 123);
    EXPECT_THAT(codec.amplitudes, Each(1));
}

TEST_F(EncoderEffects, ChangeNothingWithoutAnEffect)
{
    codec.period = 200;
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(codec.run("post encode"), 1);
        EXPECT_EQ(codec.run("post calc res amps rt"), 1);
        EXPECT_EQ(codec.period, 200);
        EXPECT_EQ(codec.energy, 100);
        EXPECT_THAT(codec.amplitudes, ElementsAre(0.5f, 2, 3));
        // Makes the second round check that id 0 clears a selected effect as if there had been
        // none.
        ASSERT_EQ(codec.apply(701), 0);
        ASSERT_EQ(codec.apply(0), 0);
    }
}

TEST_F(EncoderEffects, AlternateBetweenTwoNotesAcrossSelections)
{
    ASSERT_EQ(codec.apply(703), 0);
    for (const float expected : {130.27f, 65.0f, 130.27f})
        EXPECT_NEAR(pitchOf(200), expected, 0.005);
    // Selecting the effect again does not restart the sequence; a fresh start would give 130.27
    // here.
    ASSERT_EQ(codec.apply(703), 0);
    EXPECT_NEAR(pitchOf(200), 65, 0.005);
}

TEST_F(EncoderEffects, AdaptThePitchScaleToTheSpeaker)
{
    // The frames build on one another, so their order matters. The scale can grow by 0.05 a frame
    // while the speaker's mean would land below 65 Hz: with a mean of 120, 120 * 0.5244 = 62.9 is
    // too low, and 0.5744 follows.
    const struct {
        int16_t select;
        float hertz, voicing, expected;
    } frames[] = {
        {401, 160, 0.2f, 67.904f}, // x 0.4244
        {0, 100, 0.25f, 65},       // too faint to adapt to
        {0, 150, 0.3f, 71.16f},    // no mean yet, and 150 x 0.4244 is below 65: x 0.4744
        {0, 100, 1, 65},           // mean 100: x 0.5244
        {0, 160, 0.7f, 91.904f},   // mean 120, with the first frame counted twice: x 0.5744
        {0, 60, 0.65f, 65},        // not counted, and 120 x 0.5744 is enough
        {0, 200, 0, 114.88f},
        {405, 120, 1, 497.868f}, // a new mean of 120, and 120 x 4.1989 is above 500: x 4.1489
        {0, 100, 0.5f, 414.89f},
    };
    for (const auto& frame : frames) {
        // A 0 keeps the selected effect and its mean. It is not passed on, since id 0 would switch
        // the effect off.
        if (frame.select != 0) {
            ASSERT_EQ(codec.apply(frame.select), 0);
        }
        EXPECT_NEAR(pitchOf(frame.hertz, frame.voicing), frame.expected, 0.005) << "frame " << &frame - frames;
    }
}

TEST_F(EncoderEffects, WriteOnlyFiniteValuesAndRecoverFromAnUnusablePitch)
{
    const auto isFinite = testing::Truly([](float value) { return std::isfinite(value); });
    // 1 - z^-1 is zero at 0 Hz, where the envelope, its reciprocal, has no finite value.
    const Lpc zeroAtNoHertz{-1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // This is (1 - z^-2)^5, with a fivefold zero at both 0 and 4000 Hz.
    const Lpc manyZeros{0, -5, 0, 10, 0, -10, 0, 5, 0, -1};
    for (const int16_t id : std::initializer_list<int16_t>{104, 701, 301, 404}) {
        ASSERT_EQ(codec.apply(id), 0);
        for (const float hertz : {INFINITY, 0.0f, NAN, -100.0f}) {
            for (const Lpc& lpc : {zeroAtNoHertz, manyZeros, Lpc(10), Lpc(10, 1e30f)}) {
                // 65 Hz is a period of 123.08 samples, which a float rounds, hence the slack; 500
                // Hz is exactly 16 samples. NaN fails both comparisons.
                EXPECT_THAT(pitchOf(hertz, 1, lpc), testing::AllOf(testing::Ge(64.99f), testing::Le(500))) << id;
                EXPECT_THAT(codec.lpc, Each(isFinite)) << id;
            }
        }
    }
    // 404 came last and is still selected. Its usual result for a first frame shows that the
    // unusable pitches left its scale alone.
    EXPECT_NEAR(pitchOf(100), 171.21, 0.005);
}

TEST_F(EncoderEffects, SkipTheWarpForAnotherOrderOfPredictor)
{
    for (const int16_t order : std::initializer_list<int16_t>{8, 12}) {
        FakeCodec other(ZPR_CONTEXT_ENCODER, order);
        // A flat envelope would pass through a warp unchanged, so one coefficient is set. The
        // voicing of 0 below shows that the effect did run.
        other.lpc[0] = -0.9f;
        const Lpc before = other.lpc;
        ASSERT_EQ(other.attach(), 0);
        ASSERT_EQ(other.apply(701), 0);
        EXPECT_EQ(other.run("post encode"), 0);
        EXPECT_EQ(other.lpc, before);
        EXPECT_EQ(other.voicing, 0);
    }
}

TEST_F(EncoderEffects, ReportAVariableThatTheyCannotReach)
{
    ASSERT_EQ(codec.apply(702), 0);
    for (const char* name : {"pv", "resEnergy", "pitch", "lpc", "amplitudes"}) {
        codec.missing = name;
        EXPECT_EQ(codec.run(codec.missing == "amplitudes" ? "post calc res amps rt" : "post encode"), 1) << name;
        // Effect 702 would make the voicing 0. It is still 1, so the hook reads its variables
        // before it writes this one.
        EXPECT_EQ(codec.voicing, 1) << name;
    }
    codec.missing = {};
    for (const char* name : {"pv", "pitch", "lpc", "resEnergy", "amplitudes"}) {
        codec.readOnly = name;
        EXPECT_EQ(codec.run("post encode") + codec.run("post calc res amps rt"), 1) << name;
    }
}

} // namespace
} // namespace test
