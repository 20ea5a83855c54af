// The sample-rate converter: what it does to tones, how exact its sums are, and how it hands out blocks.
#include "Source/SHARED/resampler.h"
#include "Source/SHARED/resampler_filters.h"
#include "tests/support/fake_memory.h"

#include <cmath>
#include <complex>
#include <numbers>
#include <random>

#include <gtest/gtest.h>

namespace zpk {
namespace {

using Samples = std::vector<int16_t>;

// Runs the resampler over a table of rate pairs and judges it in three ways: by the power of pure
// tones, against a slow reference built from the same filters, and by the blocks it hands out.
// Most tests go through settingsFor and resample, which create a resampler, feed it input in
// pieces and join the finished blocks. Whatever is still queued when the input ends is not
// collected, so outputs can be shorter than the exact result. The last tests cover block
// arithmetic, refused settings and failing allocations.
struct Rates {
    uint32_t in;
    uint32_t out;
};

std::ostream& operator<<(std::ostream& stream, const Rates& rates)
{
    return stream << rates.in << " to " << rates.out << " Hz";
}

// 11200 to 8000 stands here without its reverse, which RefusesWhatItCannotDo expects to be turned
// down.
constexpr Rates everyRatio[] = {
    {16000, 8000}, {8000, 16000},  {12000, 8000},  {8000, 12000},  {22050, 8000},  {8000, 22050},
    {11025, 8000}, {8000, 11025},  {11200, 8000},  {32000, 8000},  {8000, 32000},  {44100, 8000},
    {8000, 44100}, {11025, 16000}, {16000, 11025}, {11025, 32000}, {32000, 11025},
};

constexpr uint32_t frame = 180;

// The output block has to suit the rates and the input block, so it is computed here; a block of
// 399 for 200 samples at double rate is refused, for instance.
ResamplerSettings settingsFor(Rates rates, uint32_t inputBlock = frame)
{
    return {rates.in, rates.out, inputBlock, resamplerOutputBlock(rates.in, rates.out, inputBlock)};
}

// Feeds pieces of the given lengths in turn, and joins the blocks that come out.
Samples resample(const ResamplerSettings& settings, const Samples& input, const std::vector<uint32_t>& pieces = {frame})
{
    OwnedResampler resampler;
    // ASSERT macros need a void function, so a failed creation is recorded here and the loop's
    // null check keeps it from being dereferenced.
    EXPECT_EQ(resamplerCreate(resampler, settings), RESAMPLER_OK);
    Samples output;
    Samples block(settings.outputBlock * settings.channels);
    for (size_t at = 0, turn = 0; resampler && at < input.size(); ++turn) {
        const auto left = static_cast<uint32_t>((input.size() - at) / settings.channels);
        // The piece lengths repeat in a cycle and the last one is cut to what is left. A length of
        // 0 makes an empty call without moving on, so the list needs at least one non-zero entry
        // or the loop would not end.
        const uint32_t frames = std::min(pieces[turn % pieces.size()], left);
        // A call yields one block or nothing usable. The result and outputBlock count frames, not
        // samples, so the comparison holds for stereo too, while the buffer holds outputBlock
        // times channels samples.
        if (resamplerProcess(*resampler, &input[at], block.data(), frames) == settings.outputBlock)
            output.insert(output.end(), block.begin(), block.end());
        at += frames * settings.channels;
    }
    return output;
}

// About three quarters of the samples are at one of the two extremes, which drives filter sums
// past 16 bits and makes saturation matter. The seed fixes the sequence, so two calls with the
// same arguments give equal noise.
Samples fullScaleNoise(size_t count, unsigned seed = 1)
{
    std::minstd_rand random(seed);
    Samples samples(count);
    for (int16_t& sample : samples)
        sample = random() % 4 == 0 ? static_cast<int16_t>(random()) : random() % 2 == 0 ? INT16_MAX : INT16_MIN;
    return samples;
}

// Tones are whole multiples of 25 Hz, like every rate, so 40 ms hold whole cycles of a tone and of all its aliases.
constexpr uint32_t toneStep = 25;
// Leaves headroom below 32767: a gain of 0.1 dB, the most the best quality may add, reaches about
// 32370 and does not clip.
constexpr double toneAmplitude = 32000;

struct ToneResult {
    double gainDb;  // at the tone's own frequency, where the output has it
    double strayDb; // all else together
};

ToneResult passTone(Rates rates, uint32_t quality, uint32_t hertz)
{
    // Three spans of 40 ms plus two frames. Only the last 40 ms of output are measured, so the
    // filter's start-up and the samples held back in the queue stay out of the result.
    Samples input(rates.in * 3 / toneStep + 2 * frame);
    for (size_t i = 0; i < input.size(); ++i) {
        // Reducing the phase in integers first keeps it exact however far into the signal the
        // sample lies.
        const double turns = static_cast<double>(i * hertz % rates.in) / rates.in;
        input[i] = static_cast<int16_t>(std::lround(toneAmplitude * std::sin(2 * std::numbers::pi * turns)));
    }
    ResamplerSettings settings = settingsFor(rates);
    settings.quality = quality;
    const Samples output = resample(settings, input);
    const std::span<const int16_t> settled = std::span(output).last(rates.out / toneStep);

    const auto count = static_cast<double>(settled.size());
    std::complex<double> sum;
    double power = 0;
    for (size_t i = 0; i < settled.size(); ++i) {
        // Correlates the output with the tone's frequency. The span holds whole cycles, so other
        // multiples of 25 Hz cancel out and do not leak into the sum.
        sum += std::polar(1.0, 2 * std::numbers::pi * static_cast<double>(i * hertz % rates.out) / rates.out) *
               static_cast<double>(settled[i]);
        power += settled[i] * settled[i] / count;
    }
    // A sine of amplitude A gives |sum / count| = A/2, and twice its square is A²/2, the power of
    // that sine, which reads as 0 dB. From half the output rate upwards the tone cannot exist in
    // the output, so all power counts as stray.
    const double tonePower = 2 * hertz < rates.out ? 2 * std::norm(sum / count) : 0;
    // Rounding can leave power - tonePower slightly below zero, and the logarithm of that would be
    // NaN; hence the absolute value.
    const auto decibels = [](double p) { return 10 * std::log10(std::abs(p) / (toneAmplitude * toneAmplitude / 2)); };
    return {decibels(tonePower), decibels(power - tonePower)};
}

uint32_t toneNear(double hertz)
{
    return static_cast<uint32_t>(hertz / toneStep) * toneStep;
}

TEST(Resampler, KeepsTheLevelOfAToneAndAddsNoImages)
{
    for (const Rates rates : everyRatio) {
        for (const double fraction : {0.02, 0.11, 0.19, 0.26, 0.3}) {
            // The fractions are of the lower rate and stay below its half. Going from 8000 to
            // 16000 Hz, fraction 0.11 gives 875 Hz, whose image at 7125 Hz would show up as stray
            // power.
            const uint32_t hertz = toneNear(fraction * std::min(rates.in, rates.out));
            const ToneResult result = passTone(rates, resamplerBestQuality, hertz);
            EXPECT_NEAR(result.gainDb, 0, 0.1) << rates << ", tone " << hertz;
            EXPECT_LT(result.strayDb, -80) << rates << ", tone " << hertz;
        }
    }
}

TEST(Resampler, RemovesWhatTheLowerRateCannotHold)
{
    constexpr int tones = 12;
    for (const Rates rates : everyRatio) {
        for (int i = 0; i < tones && rates.out < rates.in; ++i) {
            // Spreads twelve tones between half the output rate and half the input rate. The added
            // step lifts the first above the limit after rounding down: 16000 to 8000 Hz starts at
            // 4025 Hz and ends at 7675 Hz.
            const uint32_t hertz = toneNear(rates.out / 2.0 + (rates.in - rates.out) / 2.0 * i / tones) + toneStep;
            EXPECT_LT(passTone(rates, resamplerBestQuality, hertz).strayDb, -80) << rates << ", tone " << hertz;
        }
    }
}

TEST(Resampler, LowerQualitiesStillPassSpeech)
{
    for (const Rates rates : everyRatio) {
        for (const uint32_t quality : {0, 1}) {
            const ToneResult result = passTone(rates, quality, 1000);
            EXPECT_NEAR(result.gainDb, 0, 0.3) << rates << ", quality " << quality;
            EXPECT_LT(result.strayDb, quality == 0 ? -40 : -60) << rates << ", quality " << quality;
        }
    }
}

// The textbook form in extended precision: put zeros between the samples, filter, and keep every so many.
Samples slowResample(Rates rates, const Samples& input)
{
    std::vector<long double> signal(input.begin(), input.end());
    for (const StageShape& stage : findStages(rates.in, rates.out)) {
        std::vector<float> filter(filterTaps(stage.filter, resamplerBestQuality));
        designFilter(stage.filter, resamplerBestQuality, filter);
        std::vector<long double> next(signal.size() / stage.down * stage.up);
        for (size_t i = 0; i < next.size(); ++i) {
            const size_t raised = i * stage.down;
            // Starting at raised % up and stepping by up visits just the taps that meet a real
            // sample, not an inserted zero. With up 3, down 2 and i = 4, raised is 8 and taps 2, 5
            // and 8 meet samples 2, 1 and 0. Samples before the start count as silence, and the
            // factor up restores the level the zeros take away.
            for (size_t tap = raised % stage.up; tap < filter.size() && tap <= raised; tap += stage.up)
                next[i] += signal[(raised - tap) / stage.up] * filter[tap] * stage.up;
        }
        signal = next;
    }
    Samples output;
    // Rounding and clamping happen once, after the last stage. Clamping must precede the cast,
    // which is undefined for values outside the range and otherwise truncates toward zero.
    for (const long double value : signal)
        output.push_back(static_cast<int16_t>(std::clamp<long double>(value, INT16_MIN, INT16_MAX)));
    return output;
}

TEST(Resampler, StaysWithinOneStepOfExtendedPrecisionAndSaturates)
{
    const Samples input = fullScaleNoise(6 * frame);
    for (const Rates rates : everyRatio) {
        const Samples output = resample(settingsFor(rates), input);
        const Samples exact = slowResample(rates, input);
        // The resampler may hold back its unfinished last block, but no more than a quarter of the
        // output.
        ASSERT_GE(output.size(), exact.size() * 3 / 4) << rates;
        ASSERT_LE(output.size(), exact.size()) << rates;

        size_t different = 0;
        for (size_t i = 0; i < output.size(); ++i) {
            ASSERT_NEAR(output[i], exact[i], 1) << rates << ", sample " << i;
            different += output[i] != exact[i];
        }
        EXPECT_LT(different, output.size() / 20) << rates; // rounding in place of truncation would move half of them
    }
}

TEST(Resampler, GivesTheSameSamplesHoweverTheInputIsCut)
{
    const Samples input = fullScaleNoise(10 * frame);
    for (const Rates rates : everyRatio) {
        const Samples whole = resample(settingsFor(rates), input);
        // Includes an empty piece and one longer than the 180-sample block. The smaller pieces
        // make more calls, and each call can release a block, so this run may drain more of the
        // queue; the common prefix is what has to match.
        Samples cut = resample(settingsFor(rates), input, {1, 0, 179, 7, 3, 200, 64});
        ASSERT_GE(cut.size(), whole.size()) << rates;
        cut.resize(whole.size());
        EXPECT_EQ(cut, whole) << rates;
    }
}

TEST(Resampler, KeepsInterleavedChannelsApart)
{
    const Samples channels[] = {fullScaleNoise(5 * frame, 1), fullScaleNoise(5 * frame, 2)};
    const auto interleave = [](const Samples& left, const Samples& right) {
        Samples both;
        for (size_t i = 0; i < left.size(); ++i)
            both.insert(both.end(), {left[i], right[i]});
        return both;
    };
    const ResamplerSettings mono = settingsFor({8000, 11025});
    ResamplerSettings stereo = mono;
    // The output block stays as it was for mono, since blocks are counted per channel.
    stereo.channels = 2;

    EXPECT_EQ(resample(stereo, interleave(channels[0], channels[1])),
              interleave(resample(mono, channels[0]), resample(mono, channels[1])));
}

TEST(Resampler, LosesNothingWhenTheRatesAreOnlyNearARatio)
{
    const Samples input = fullScaleNoise(1000);
    const ResamplerSettings near = settingsFor({8000, 22000});
    // 22000 Hz is handled as 22050: 180 * 22050 / 8000 = 496.125, rounded up to 497. Taken
    // literally, 22000 would give 495.
    EXPECT_EQ(near.outputBlock, 497u);
    EXPECT_EQ(resample(near, input), resample(settingsFor({8000, 22050}), input));
}

TEST(Resampler, DropsWhatItsQueueCannotHold)
{
    const Samples input = fullScaleNoise(20 * frame);
    const ResamplerSettings settings = settingsFor({8000, 16000});
    Samples first = resample(settings, input);
    // One call hands out one block however much it is given, so the oversized call must still
    // return the same first 360 samples as normal feeding.
    first.resize(settings.outputBlock);
    EXPECT_EQ(resample(settings, input, {20 * frame}), first);
}

TEST(Resampler, SaysHowMuchInputYieldsSoManyBlocks)
{
    // From 44100 Hz, 180 samples need 540, 756 and then 48 groups of 21.
    const struct {
        uint32_t rate;
        uint16_t blocks;
        uint32_t frames;
    } cases[] = {{16000, 0, 0},    {16000, 3, 1080}, {44100, 1, 1008},
                 {44100, 2, 2000}, {11025, 1, 252},  {16000, 200, 72000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        const ResamplerSettings settings{c.rate, 8000, rateScaleFloor(c.rate, 8000, frame), frame};
        OwnedResampler resampler;
        ASSERT_EQ(resamplerCreate(resampler, settings), RESAMPLER_OK);
        EXPECT_EQ(resamplerMaxOutput(*resampler, c.blocks), c.frames);
        if (c.blocks > 0 && c.blocks < 10) {
            // What exceeds whole blocks goes in first.
            std::vector<uint32_t> pieces(1 + c.blocks, settings.inputBlock);
            // At 11025 Hz one block needs 252 samples but the input block is 248, so 4 go in
            // first; at 16000 Hz the surplus is 0 and the first call is empty.
            pieces[0] = c.frames - c.blocks * settings.inputBlock;
            EXPECT_EQ(resample(settings, Samples(c.frames), pieces).size(), c.blocks * frame);
        }
    }
}

// 180 * 11025 / 8000 = 248.06 shows both roundings, and 160 * 44100 / 8000 = 882 has nothing to
// round. A result too large for 32 bits saturates, and a zero divisor gives 0.
TEST(Resampler, ScalesBlocksExactly)
{
    EXPECT_EQ(rateScaleFloor(11025, 8000, 180), 248u);
    EXPECT_EQ(rateScaleCeil(8000, 11025, 180), 249u);
    EXPECT_EQ(rateScaleFloor(44100, 8000, 160), 882u);
    EXPECT_EQ(rateScaleCeil(8000, 44100, 160), 882u);
    EXPECT_EQ(rateScaleCeil(1, UINT32_MAX, 180), UINT32_MAX);
    EXPECT_EQ(rateScaleFloor(8000, 0, 180), 0u);
    EXPECT_EQ(rateScaleCeil(0, 8000, 180), 0u);
}

TEST(Resampler, RefusesWhatItCannotDo)
{
    const ResamplerSettings cases[] = {
        {8000, 8000, 180, 180},        {48000, 8000, 1080, 180},      {8000, 11200, 180, 252},
        {16009, 8000, 360, 180},       {0, 8000, 180, 180},           {8000, 0, 180, 180},
        {8000, 16000, 200, 399},       {8000, 22000, 180, 495},       {16000, 8000, 0, 180},
        {16000, 8000, 360, 180, 3, 1}, {16000, 8000, 360, 180, 2, 0}, {16000, 8000, 360, 0x80000000},
    };
    for (const ResamplerSettings& settings : cases) {
        OwnedResampler resampler;
        EXPECT_EQ(resamplerCreate(resampler, settings), RESAMPLER_BAD_ARGUMENT) << "case " << &settings - cases;
        EXPECT_EQ(resampler, nullptr);
    }
}

TEST(Resampler, SurvivesEachAllocationFailingAndAllocatesNothingLater)
{
    const ResamplerSettings settings = settingsFor({11025, 8000});
    const size_t before = test::memory::liveBlocks();
    std::vector<int32_t> results;
    OwnedResampler resampler;
    while (!resampler) {
        ASSERT_EQ(test::memory::liveBlocks(), before);
        // Round n lets n allocations succeed and fails the next, so the rounds walk through
        // creation one allocation at a time until none is left to fail.
        test::memory::failAfter(results.size());
        results.push_back(resamplerCreate(resampler, settings));
        ASSERT_EQ(test::memory::stopFailing(), !resampler);
    }
    // The queue is the last allocation and has its own error code. With three allocations the
    // results would be two RESAMPLER_NO_MEMORY, one RESAMPLER_NO_QUEUE_MEMORY and then
    // RESAMPLER_OK.
    std::vector<int32_t> expected(results.size() - 2, RESAMPLER_NO_MEMORY);
    expected.insert(expected.end(), {RESAMPLER_NO_QUEUE_MEMORY, RESAMPLER_OK});
    EXPECT_EQ(results, expected);

    const size_t allocations = test::memory::allocations();
    // Input and output share this buffer, which is large enough because going from 11025 to 8000
    // Hz yields fewer samples than it takes.
    Samples samples(frame);
    for (int i = 0; i < 3; ++i)
        resamplerProcess(*resampler, samples.data(), samples.data(), frame);
    EXPECT_EQ(test::memory::allocations(), allocations);
    resampler.reset();
    EXPECT_EQ(test::memory::liveBlocks(), before);
}

} // namespace
} // namespace zpk
