// Hooks, callbacks and variables, as a voice effect meets them.
#include "tests/support/speech/vocoder.h"

#include <gmock/gmock.h>

#include <array>
#include <cmath>

namespace test {
namespace {

using Lpc = std::array<float, 10>;
using Amplitudes = std::array<float, 6>;

// Built on the first call and then shared by the tests, which is why it is handed out as a const
// reference. At 8000 samples a second a pitch of 125 Hz is a period of 64 samples, the figure that
// the checks on pitch below start from.
const Samples& steadyVowel()
{
    static const Samples samples = vowel(125, 700, 24 * vocoderFrame);
    return samples;
}

// The vowel, without its edges, after a change to the encoder's variables in every frame.
Samples changedAt(const char* hook, const std::function<void(VocoderEncoder&)>& change)
{
    // A new encoder and decoder for each call, so no change carries over into the next
    // measurement. The hook's lambda holds references to the encoder and to `change`, and both
    // outlive the encoding.
    VocoderEncoder encoder;
    encoder.onHook(hook, [&] { change(encoder); });
    const Samples decoded = VocoderDecoder().decode(encoder.encodeAligned(steadyVowel()));
    // The first three frames and the last are dropped, so that level, pitch and spectrum are
    // measured on steady sound rather than on the onset and the end.
    return {decoded.begin() + 3 * vocoderFrame, decoded.end() - vocoderFrame};
}

TEST(Hooks, RunInOrderAndByPriority)
{
    // Every callback adds its letter to this one string, so the string records the order across
    // hooks and across both codecs. The callbacks are registered in a different order from the one
    // expected.
    std::string calls;
    VocoderEncoder encoder;
    VocoderDecoder decoder;
    encoder.onHook(
        ZPR_HOOK_POST_AMPLITUDES, [&] { calls += "e"; }, 0);
    // Registered before the other callbacks of this hook and still expected last: lower numbers
    // run first, and UINT32_MAX is the highest.
    encoder.onHook(
        ZPR_HOOK_POST_ENCODE, [&] { calls += "d"; }, UINT32_MAX);
    encoder.onHook(
        ZPR_HOOK_POST_ENCODE, [&] { calls += "b"; }, 200);
    // The same priority as the callback before it. Between equals the order of registration
    // decides, so "b" comes before "c".
    encoder.onHook(
        ZPR_HOOK_POST_ENCODE, [&] { calls += "c"; }, 200);
    encoder.onHook(
        ZPR_HOOK_POST_ENCODE, [&] { calls += "a"; }, 2);
    decoder.onHook(
        ZPR_HOOK_POST_DECODE, [&] { calls += "g"; }, 1);
    decoder.onHook(
        ZPR_HOOK_POST_UNQUANTISE, [&] { calls += "f"; }, 2);

    // The encoder finishes both frames before the decoder starts. Each encoded frame gives "abcd"
    // from the first hook and "e" from the second, and each decoded frame gives "fg", which makes
    // "abcde" twice and then "fg" twice.
    decoder.decode(encoder.encode(Samples(2 * vocoderFrame)));
    EXPECT_EQ(calls, "abcdeabcdefgfg");
}

// Removal while the hook's list is being run: the callback that is running takes out both itself
// and the one due next, and the walk must still arrive at the third.
TEST(Hooks, ACallbackMayRemoveItselfAndTheNext)
{
    std::string calls;
    VocoderEncoder encoder;
    std::vector<CodecCallback*> doomed;
    // The lambda refers to `doomed` itself, not to a copy. The list is still empty here, but holds
    // both callbacks by the time the first frame is encoded.
    doomed.push_back(encoder.onHook(ZPR_HOOK_POST_ENCODE, [&] {
        calls += "a";
        for (CodecCallback* callback : doomed)
            EXPECT_EQ(encoder.api().RemoveCallback(encoder.handle(), callback), ZPR_OK);
    }));
    doomed.push_back(encoder.onHook(ZPR_HOOK_POST_ENCODE, [&] { calls += "b"; }));
    encoder.onHook(ZPR_HOOK_POST_ENCODE, [&] { calls += "c"; });

    encoder.encode(Samples(2 * vocoderFrame));
    // Frame one runs "a", which removes itself and "b", and goes on to "c". Frame two has "c"
    // alone.
    EXPECT_EQ(calls, "acc");
}

TEST(Hooks, CallbacksAreFoundByNameAndDestroyedOnce)
{
    // Serves both as the callback and as the function that destroys its data, so a counter shows
    // runs and destructions together. Whatever is not attached must end at exactly 1.
    const HookFunction count = [](void* counter) -> uint16_t { return ++*static_cast<uint16_t*>(counter); };
    uint16_t removed = 0;
    uint16_t left = 0;
    {
        // The inner scope ends the decoder's life before the last two checks, which look at what
        // its destruction does to the callbacks.
        VocoderDecoder decoder;
        const VocoderDecoder other;
        const CodecApi& api = decoder.api();
        // The temporary string is gone when this statement ends, so finding the callback by its
        // name below relies on the codec keeping the characters itself.
        CodecCallback* first = api.CreateCallback(decoder.handle(), std::string("one").c_str(), count, count, &removed);
        CodecCallback* second = api.CreateCallback(decoder.handle(), "two", count, count, &left);
        EXPECT_EQ(api.FindCallback(decoder.handle(), "one"), first);
        EXPECT_EQ(api.GetCallbackData(second), &left);

        // Callbacks and hooks belong to one codec instance. Another decoder can neither find nor
        // remove this callback, nor have it attached to its own hook, and a hook of the encoder is
        // of no use on a decoder.
        EXPECT_EQ(api.FindCallback(other.handle(), "one"), nullptr);
        EXPECT_NE(api.RemoveCallback(other.handle(), first), ZPR_OK);
        EXPECT_NE(api.AttachCallback(api.FindHook(other.handle(), ZPR_HOOK_POST_DECODE), first, 1), ZPR_OK);
        EXPECT_NE(api.AttachCallback(api.FindHook(decoder.handle(), ZPR_HOOK_POST_ENCODE), first, 1), ZPR_OK);

        EXPECT_EQ(api.RemoveCallback(decoder.handle(), first), ZPR_OK);
        EXPECT_EQ(api.FindCallback(decoder.handle(), "one"), nullptr);
        decoder.decode(Bytes(7)); // runs nothing that is not attached
        // Removal has called the destroying function at once. The second callback has been neither
        // run nor destroyed, so its counter is still 0.
        EXPECT_EQ(removed, 1);
        EXPECT_EQ(left, 0);
    }
    // The decoder's end destroys the callback that was left, and does not destroy the removed one
    // a second time.
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(left, 1);
}

TEST(Variables, ConstantsHaveTheirWidthAndCannotBeWritten)
{
    VocoderEncoder encoder;
    VocoderDecoder decoder;
    // Encoder and decoder are held through their common base, so that one loop covers the
    // variables of both.
    const struct {
        VocoderContext& context;
        const char* name;
        int16_t value;
    } constants[] = {{encoder, ZPR_VAR_RATE, 8000},       {encoder, ZPR_VAR_LPC_ORDER, 10},
                     {encoder, ZPR_VAR_MAX_HARMONICS, 6}, {decoder, ZPR_VAR_RATE, 8000},
                     {decoder, ZPR_VAR_MIN_PITCH, 20},    {decoder, ZPR_VAR_MAX_PITCH, 160},
                     {decoder, ZPR_VAR_FRAME_LENGTH, 180}};
    for (const auto& constant : constants) {
        SCOPED_TRACE(constant.name);
        // The write comes before the read, so the read also proves that the refused write has left
        // the value alone.
        EXPECT_ANY_THROW(constant.context.write(constant.name, int16_t{1}));
        EXPECT_EQ(constant.context.read<int16_t>(constant.name), constant.value);
    }
    // Voicing can be read as a float from an encoder, as the next test does, but not from a
    // decoder.
    EXPECT_ANY_THROW(decoder.read<float>(ZPR_VAR_VOICING));
}

TEST(Variables, DescribeTheSpeech)
{
    VocoderEncoder encoder;
    encoder.encode(steadyVowel());
    // The pitch variable is a period in samples, not a frequency: 8000 / 125 = 64.
    EXPECT_NEAR(encoder.read<float>(ZPR_VAR_PITCH), 64, 0.5);
    EXPECT_GT(encoder.read<float>(ZPR_VAR_VOICING), 0.9);
    EXPECT_NEAR(std::sqrt(encoder.read<float>(ZPR_VAR_RESIDUAL_ENERGY)), 3000, 150);
    // For 700 Hz, w is 2 pi * 700 / 8000, about 0.55, and cos w about 0.85, so -1.62 goes with an
    // r of about 0.95.
    EXPECT_NEAR(encoder.read<Lpc>(ZPR_VAR_LPC)[0], -1.62, 0.3); // -2 r cos w of the vowel's resonance
    EXPECT_THAT(encoder.read<Amplitudes>(ZPR_VAR_AMPLITUDES), testing::Each(testing::FloatNear(1, 0.3F)));

    // The same encoder goes on from voiced speech to noise, so the voicing must fall to exactly 0
    // within these four frames.
    encoder.encode(whiteNoise(3000, 4 * vocoderFrame));
    EXPECT_EQ(encoder.read<float>(ZPR_VAR_VOICING), 0);
}

TEST(Variables, WhatEitherEncoderHookWritesIsHeard)
{
    const double level = levelDb(steadyVowel());
    for (const char* hook : {ZPR_HOOK_POST_ENCODE, ZPR_HOOK_POST_AMPLITUDES}) {
        SCOPED_TRACE(hook);
        // A period of 32 samples is 8000 / 32 = 250 Hz, twice the vowel's own pitch. The level
        // must not move with it.
        const Samples higher = changedAt(hook, [](auto& codec) { codec.write(ZPR_VAR_PITCH, 32.0F); });
        EXPECT_NEAR(medianPitch(higher), 250, 3);
        EXPECT_NEAR(levelDb(higher), level, 1.5);

        const Samples whisper = changedAt(hook, [](auto& codec) { codec.write(ZPR_VAR_VOICING, 0.0F); });
        EXPECT_LT(voicedShare(pitchTrack(whisper)), 0.1);
        EXPECT_NEAR(levelDb(whisper), level, 1.5);

        // The parameter's type is spelled out because the body calls `read<float>`. With `auto&`
        // that call would need the `template` keyword. A hundredth of the energy is 10 *
        // log10(100) = 20 dB less.
        const Samples softer = changedAt(hook, [](VocoderEncoder& codec) {
            codec.write(ZPR_VAR_RESIDUAL_ENERGY, codec.read<float>(ZPR_VAR_RESIDUAL_ENERGY) / 100);
        });
        EXPECT_NEAR(levelDb(softer), level - 20, 1.5);

        // A resonance at a quarter of the sample rate. Its gain is not the old envelope's, yet the level stays.
        const Samples moved = changedAt(hook, [](auto& codec) { codec.write(ZPR_VAR_LPC, Lpc{0, 0.9F}); });
        // The first two coefficients stand for -2 r cos w and r squared. With 0 and 0.9, w is a
        // quarter turn and r about 0.95, which is 2000 Hz at 8000 samples a second.
        EXPECT_NEAR(spectralPeak(moved, 150, 3500), 2000, 100);
        EXPECT_NEAR(levelDb(moved), level, 1.5);

        // The second amplitude belongs to the second harmonic, 2 * 125 = 250 Hz. The search for
        // the peak starts at 150 Hz and so leaves out the fundamental.
        const Samples hum = changedAt(hook, [](auto& codec) {
            codec.write(ZPR_VAR_AMPLITUDES, Amplitudes{1, 10, 1, 1, 1, 1});
        });
        EXPECT_NEAR(spectralPeak(hum, 150, 3500), 250, 100);
    }
}

TEST(Variables, NonsenseIsSurvived)
{
    // Not all of these are extreme: 3 is an ordinary number, but as a pitch it lies below the
    // minimum of 20 samples.
    for (const float nonsense : {NAN, INFINITY, -INFINITY, 0.0F, -1.0F, 3.0F, 1e30F}) {
        SCOPED_TRACE(nonsense);
        Lpc values;
        // The same ten floats go to all five names, although other tests read some of these
        // variables as a single float or as six.
        values.fill(nonsense);
        // Both hooks stay attached throughout and look at this flag, so the very codecs that were
        // spoilt can be watched recovering.
        bool spoiling = true;
        VocoderEncoder encoder;
        encoder.onHook(ZPR_HOOK_POST_AMPLITUDES, [&] {
            for (const char* name : {"pv", "resEnergy", "pitch", "lpc", "amplitudes"}) {
                if (spoiling)
                    encoder.write(name, values);
            }
        });
        VocoderDecoder decoder;
        decoder.onHook(ZPR_HOOK_POST_UNQUANTISE, [&] {
            if (spoiling)
                decoder.write(ZPR_VAR_PITCH, nonsense);
        });
        decoder.decode(encoder.encode(SampleView(steadyVowel()).first(4 * vocoderFrame)));

        spoiling = false;
        const Samples after = decoder.decode(encoder.encode(steadyVowel()));
        // The first two frames after the nonsense are left out of the level. The median of the
        // pitch needs no such cut, as a few odd frames hardly move it.
        EXPECT_NEAR(levelDb(SampleView(after).subspan(2 * vocoderFrame)), levelDb(steadyVowel()), 1.5);
        EXPECT_NEAR(medianPitch(after), 125, 2);
    }
}

TEST(Variables, TheDecodersPitchAndSamplesMayBeChanged)
{
    const Bytes coded = VocoderEncoder().encodeAligned(steadyVowel());
    VocoderDecoder decoder;
    // Doubling the period from 64 to 128 samples halves the pitch to 62.5 Hz, and stays below the
    // maximum of 160. This hook runs ahead of the synthesis, so the new period is the one heard.
    decoder.onHook(ZPR_HOOK_POST_UNQUANTISE, [&] { decoder.write(ZPR_VAR_PITCH, decoder.read<float>("pitch") * 2); });
    decoder.onHook(ZPR_HOOK_POST_DECODE, [&] {
        // `frame` points to a pointer to the samples. They are changed in place before `decode`
        // gathers them, and a tenth of the amplitude is 20 dB less.
        for (int16_t& sample : std::span(*decoder.context()->frame, vocoderFrame))
            sample /= 10;
    });
    const Samples decoded = decoder.decode(coded);
    EXPECT_NEAR(medianPitch(decoded), 62.5, 1);
    EXPECT_NEAR(levelDb(decoded), levelDb(steadyVowel()) - 20, 1.5);
}

TEST(Variables, TheWriteFlagMarksExactlyTheFramesThatAreOutput)
{
    const Bytes coded = VocoderEncoder().encodeAligned(steadyVowel());
    for (const float factor : {0.3F, 1.0F, 1.7F}) {
        VocoderDecoder decoder;
        // The factor decides how many frames come out for those that go in: fewer at 0.3, as many
        // at 1.0 and more at 1.7.
        vocoder().decoder.SetWarpedLengthFactor(decoder.context(), factor);
        Samples flagged;
        decoder.onHook(ZPR_HOOK_POST_DECODE, [&] {
            const int16_t* frame = *decoder.context()->frame;
            // The hook may also run for a frame that is not output, and the flag is then 0.
            // Collecting the flagged frames must give the decoder's output sample for sample.
            if (decoder.read<uint8_t>(ZPR_VAR_WRITE_FLAG) != 0)
                flagged.insert(flagged.end(), frame, frame + vocoderFrame);
        });
        const Samples decoded = decoder.decode(coded);
        EXPECT_EQ(flagged, decoded);

        // Added behind the collecting hook on the same decoder. Clearing the flag from a callback
        // holds the frame back, so nothing at all comes out.
        decoder.onHook(ZPR_HOOK_POST_DECODE, [&] { decoder.write(ZPR_VAR_WRITE_FLAG, uint8_t{0}); });
        EXPECT_THAT(decoder.decode(coded), testing::IsEmpty());
    }
}

} // namespace
} // namespace test
