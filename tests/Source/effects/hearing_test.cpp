// Pitch shifts and voice effects, measured in what comes out of the toolkit with the delivered plug-ins.
#include "tests/support/speech/vocoder.h"
#include "tests/support/toolkit.h"

#include <gmock/gmock.h>

#include <cmath>
#include <numbers>
#include <set>

namespace test {
namespace {

// Sends synthetic voices, vowels and noise through real compression and decompression and measures
// pitch, voicing, level, resonance and echo in the result. The Hearing fixture holds one system
// with the delivered plug-ins; encode stores an effect along with the speech, decode plays the
// file back, and heard chains the two. Comparisons are mostly against the same input passed
// through the codec without an effect, so that the codec's own changes cancel out. Lengths are in
// samples, with speechRate of them to a second.
constexpr size_t second = speechRate;

struct Hearing : testing::Test {
    const System system{TEST_BIN_DIR};

    Bytes encode(const Samples& samples, int16_t effect, uint32_t container = wavFileType) const
    {
        Request request(system);
        request.setInput(wavFileType, wavFile(bytesOf(samples)));
        request.setOutput(container | coded);
        request.dwCodecClassID = vocoderClass;
        // Id 0 stands for no effect and leaves the request's effect fields alone. Otherwise the
        // request points at this parameter, which lives until the compression below has returned.
        if (effect != 0) {
            request.lpMimeon = &effect;
            request.dwMimeonSize = sizeof effect;
        }
        EXPECT_EQ(cmpQuistelCompress(&request), ZPK_OK);
        return request.output();
    }

    Samples decode(
        const Bytes& file, const std::function<void(Request&)>& adjust = [](Request&) {}) const
    {
        Request request(system);
        request.setInput(wavFileType | coded, file);
        request.setOutput(rawFileType);
        // Runs after the defaults are set and before decompression starts, so a caller can
        // override any field or install a status callback.
        adjust(request);
        EXPECT_EQ(dcmpQuistelDecompress(&request), ZPK_OK);
        return samplesOf(request.output());
    }

    // The decompression is a plain one, so whatever the decoder does it has from the file.
    Samples heard(const Samples& samples, int16_t effect) const { return decode(encode(samples, effect)); }
};

double medianPitchRatio(const Samples& changed, const Samples& plain)
{
    return pitchQuantile(pitchRatios(pitchTrack(changed), pitchTrack(plain)), 0.5);
}

// How far the pitch moves about, as the ratio of its upper fifth to its lower.
double pitchSpread(const Samples& samples)
{
    // Comparing quantiles instead of extremes keeps a few mistracked frames from deciding the
    // result. A perfectly steady pitch gives 1.
    const std::vector<double> track = pitchTrack(samples);
    return pitchQuantile(track, 0.8) / pitchQuantile(track, 0.2);
}

TEST_F(Hearing, ARelativePitchMovesThePitchByItsRatio)
{
    // An octave down stays within the codec's range for the high voices only.
    const struct {
        const char* voice;
        float semitones;
    } cases[] = {{"reader", 7}, {"caller", 7}, {"low", 7}, {"raised", 7}, {"raised", -12}, {"high", -12}};
    for (const auto& c : cases) {
        const Bytes file = encode(speech(c.voice), 0);
        const Samples shifted = decode(file, [&](Request& request) { request.fRelativePitch = c.semitones; });
        // Twelve semitones double the frequency, so 7 should give a ratio of about 1.498 and -12 a
        // ratio of 0.5. Dividing by that makes 1 the target in each case; the 3% allowed is about
        // half a semitone.
        const double error = medianPitchRatio(shifted, decode(file)) / std::exp2(c.semitones / 12);
        EXPECT_NEAR(error, 1, 0.03) << c.voice << ", " << c.semitones;
    }
}

TEST_F(Hearing, AnAbsolutePitchHoldsThePitch)
{
    for (const char* voice : {"reader", "high"}) {
        const Bytes file = encode(speech(voice), 0);
        for (const float hertz : {80.0f, 220.0f}) {
            const std::vector<double> track = pitchTrack(decode(file, [&](Request& request) {
                request.wPitchMode = ZPK_PITCH_ABSOLUTE;
                request.fAbsolutePitch = hertz;
            }));
            // Both tails of the pitch track must lie near the target, which a merely correct
            // average would not guarantee. For 80 Hz they have to fall between 77.6 and 82.4 Hz.
            for (const double share : {0.1, 0.9}) {
                EXPECT_NEAR(pitchQuantile(track, share) / hertz, 1, 0.03) << voice << ", " << hertz;
            }
        }
    }
}

TEST_F(Hearing, RobotsFlattenThePitch)
{
    const struct {
        int16_t id;
        double offset, band;
    } robots[] = {{101, 165.88, 30}, {102, 104.41, 30}, {103, 227.35, 30},
                  {104, 85, 15},     {105, 146.47, 15}, {106, 133.53, 30}};
    for (const char* voice : {"reader", "raised"}) {
        const Samples input = speech(voice);
        const double plainSpread = pitchSpread(heard(input, 0));
        // The input must have some melody of its own, or the comparison below would prove nothing.
        ASSERT_GT(plainSpread, 1.1) << voice;
        for (const auto& robot : robots) {
            const Samples output = heard(input, robot.id);
            // Compares the excess over 1, the value for a flat pitch: if the plain spread is 1.4,
            // the robot's must stay under 1.1.
            EXPECT_LT(pitchSpread(output) - 1, (plainSpread - 1) / 4) << voice << ", " << robot.id;
            // A robot keeps a small share of the speaker's pitch on top of its fixed offset. For
            // robot 104 and a voice at 109 Hz that makes 85 + 15 * 109 / 436 = 88.75 Hz.
            const double expected = robot.offset + robot.band * medianPitch(input) / 436;
            EXPECT_NEAR(medianPitch(output) / expected, 1, 0.03) << voice << ", " << robot.id;
        }
    }
}

TEST_F(Hearing, WhispersLoseTheVoicingAndKeepTheLevel)
{
    for (const char* voice : {"reader", "high"}) {
        const Samples input = speech(voice);
        const Samples plain = heard(input, 0);
        // Without enough voicing in the plain version, a low share in the whisper would mean
        // nothing.
        ASSERT_GT(voicedShare(pitchTrack(plain)), 0.3) << voice;
        for (const int16_t id : Samples{701, 702}) {
            const Samples whisper = heard(input, id);
            EXPECT_LT(voicedShare(pitchTrack(whisper)), voicedShare(pitchTrack(plain)) / 5) << voice << ", " << id;
            EXPECT_NEAR(levelDb(whisper), levelDb(plain), 3) << voice << ", " << id;
        }
    }
}

TEST_F(Hearing, TheFormantWarpMovesAResonanceByItsFactor)
{
    // Those whose pitch stays low, so that the harmonics lie close enough to show where the peak is.
    const struct {
        int16_t id;
        double factor;
    } cases[] = {{104, 1.45}, {401, 1.3}, {402, 1.19}, {403, 1.06}, {105, 0.8794}, {504, 0.67}, {701, 0.6}};
    constexpr double resonance = 1500;
    const Samples input = vowel(100, resonance, second);
    for (const auto& c : cases) {
        // The peak moves to the resonance divided by the factor: 1.45 brings 1500 Hz down to about
        // 1034 Hz, and 0.6 raises it to 2500 Hz. Both lie inside the searched range.
        EXPECT_NEAR(spectralPeak(heard(input, c.id), 500, 3500) * c.factor / resonance, 1, 0.04) << c.id;
    }
}

// The lag at which one signal is most like the other.
size_t strongestLag(const Samples& late, const Samples& early, size_t least, size_t most)
{
    // Entries below the least lag stay zero and still take part in the search for the maximum, so
    // a result below least means that no lag in the range had a positive sum.
    std::vector<int64_t> sums(most);
    for (size_t lag = least; lag < most; ++lag) {
        for (size_t i = lag; i < late.size(); ++i)
            sums[lag] += late[i] * early[i - lag];
    }
    return std::ranges::max_element(sums) - sums.begin();
}

TEST_F(Hearing, EchoesReturnAfterTheirDelay)
{
    const Samples input = whiteNoise(4000, second / 2);
    for (const auto& [id, delay] : std::initializer_list<std::pair<int16_t, size_t>>{
             {301, 450}, {302, 1900}, {303, 7}, {304, 1400}, {305, 1000}}) {
        // White noise hardly resembles itself at another lag, so the echo's delay stands out.
        // Starting at 4 leaves out lag 0, where a signal always matches itself, and its nearest
        // neighbours; 2000 lies above the longest delay listed.
        const Samples output = heard(input, id);
        EXPECT_EQ(strongestLag(output, output, 4, 2000), delay) << id;
    }
}

TEST_F(Hearing, TheFileCarriesTheEffectAndAHostCanChangeItOnTheWay)
{
    const Samples input = vowel(120, 700, second);
    const int16_t ringModulation = 705;
    const int16_t none = 0;
    const Bytes file = encode(input, ringModulation);
    const Samples stored = decode(file);

    // Bare frames have no room for the effect, so they lose its decoder side.
    const Samples bare =
        samplesOf(decompress(system, vocoderClass, rawFileType | coded, encode(input, ringModulation, rawFileType)));
    ASSERT_GE(bare.size(), input.size());
    ASSERT_GE(stored.size(), input.size());
    // The modulation is a sine with a period of 16 samples, applied by the decoder: sample 2
    // passes at full level and sample 6 is silenced. The tolerance allows for one step of
    // rounding.
    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_NEAR(stored[i], bare[i] * std::sin(std::numbers::pi / 8 * static_cast<double>(i + 2)), 1.01) << i;

    constexpr size_t framesWithEffect = 20;
    size_t frames = 0;
    Samples changed = decode(file, [&](Request& request) {
        request.onStatus = [&](uint32_t status) -> uint16_t {
            // The && keeps the counter to finished frames, so other statuses do not advance it.
            // The match comes once, at the 21st such status, and the result of switching the
            // effect off becomes the callback's answer.
            const bool isTime = status == ZELSTATUS_FRAME_DONE && frames++ == framesWithEffect;
            return isTime ? zpkMimeonApplyMimeon(request.hZelInstance, &none) : 0;
        };
    });
    Samples expected(bare.begin(), bare.begin() + second);
    // Expects the stored, modulated sound for the first 20 frames and the bare sound from there
    // on, with no gap or transition between them.
    std::copy_n(stored.begin(), framesWithEffect * vocoderFrame, expected.begin());
    changed.resize(second);
    EXPECT_EQ(changed, expected);
}

TEST_F(Hearing, EveryEffectChangesSpeechAndCopesWithSilenceAndFullScaleNoise)
{
    Samples words = speech("reader");
    words.resize(2 * second);
    const Samples plain = heard(words, 0);
    // Starts with the plain version, so an effect that changes nothing is caught in the same way
    // as two effects that sound alike.
    std::set<Samples> voices{plain};
    // Indices run from 1; the exports test has 38 as a valid index and 39 as refused.
    for (uint16_t index = 1; index <= 38; ++index) {
        int16_t id = 0;
        ASSERT_EQ(zpkMimeonGetMimeonData(system.handle(), index, vocoderClass, sizeof id, &id), ZPK_OK);
        SCOPED_TRACE(id);

        const Samples output = heard(words, id);
        EXPECT_EQ(output.size(), plain.size());
        EXPECT_NEAR(levelDb(output), levelDb(plain), 10);
        EXPECT_TRUE(voices.insert(output).second) << "sounds like another";
        // Half a second of silence must stay practically silent, so an effect may not bring in a
        // sound of its own. Full-scale noise must in turn stay loud and not collapse.
        EXPECT_LT(levelDb(heard(Samples(second / 2), id)), -70);
        EXPECT_GT(levelDb(heard(whiteNoise(INT16_MAX, second / 2), id)), -20);
    }
}

} // namespace
} // namespace test
