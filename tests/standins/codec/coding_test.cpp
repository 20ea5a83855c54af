// The codec on its own: frames in the bit stream, hostile input, the range of voices, speaking rate and comfort noise.
#include "tests/support/speech/vocoder.h"

#include <gmock/gmock.h>

#include <cmath>
#include <random>

namespace test {
namespace {

using testing::Each;

// Encodes made-up vowels, noise and speech, decodes them and judges the result by level, pitch,
// spectral peak and voicing, since coding loses detail. Exact equality is asked only of silence
// and where two runs must agree. Tests that care about positions, sizes or status codes fill a
// request and call the service from vocoder() directly; the others let the encoder and decoder
// helpers carry whole signals. What the codec remembers between frames lives in a context, so a
// new helper starts afresh and a kept one shows what carries over.
Samples roundTrip(SampleView samples)
{
    return VocoderDecoder().decode(VocoderEncoder().encodeAligned(samples));
}

// Counts in whole frames and returns a view, so the samples must outlive the result.
SampleView framesOf(const Samples& samples, size_t first, size_t count = 1)
{
    return SampleView(samples).subspan(first * vocoderFrame, count * vocoderFrame);
}

TEST(Coding, TellsOtherServicesWhatItIs)
{
    for (const CodecDescriptor* service : {&vocoder().encoder, &vocoder().decoder}) {
        CodecIdentifyFunction identify = nullptr;
        ASSERT_EQ(service->common.GetIdentifyFunction(&identify), ZPR_OK);
        uint32_t classId = 0;
        EXPECT_EQ(identify(ZPR_IDENTIFY_CLASS, &classId), 20);
        EXPECT_EQ(classId, vocoderClass);
        EXPECT_EQ(vocoder().vad.common.CheckCompatibility(identify), ZPR_OK);
    }
    // This function returns the same 20 but writes no class, so the return value alone must not
    // satisfy the check.
    EXPECT_NE(vocoder().vad.common.CheckCompatibility([](uint32_t, void*) -> uint16_t { return 20; }), ZPR_OK);

    CodecContext* context = nullptr;
    EXPECT_EQ(vocoder().encoder.CreateDecoder(0, &context), ZPRERR_NOT_SUPPORTED);
    EXPECT_EQ(vocoder().decoder.CreateEncoder(1, &context), ZPRERR_NOT_SUPPORTED);
    // A context made by the encoder must be turned away by the decoder's functions.
    EXPECT_NE(vocoder().decoder.SetWarpedLengthFactor(VocoderEncoder().context(), 1), ZPR_OK);
}

TEST(Coding, WritesAFrameAtAnyBitAndTouchesNothingElse)
{
    const Samples sound = vowel(130, 700, vocoderFrame);
    // Bits count from the top of each byte: bit 11 is in byte 1, shifted down by 4.
    const auto bitAt = [](const Bytes& bytes, size_t bit) { return (bytes[bit / 8] >> (7 - bit % 8) & 1) != 0; };
    const Bytes alone = VocoderEncoder().encode(sound);

    for (uint8_t partial = 0; partial < 8; ++partial) {
        SCOPED_TRACE(int{partial});
        // Position 1 skips eight bits, so with a partial byte of 3 the frame starts at bit 11.
        const size_t start = 8 + partial;
        const size_t end = start + vocoderFrameBits;
        const auto size = static_cast<uint16_t>((end + 7) / 8);
        VocoderEncoder encoder;
        // The buffer has one byte more than the encoder is told of, and all bits are set, so a
        // stray write shows as a cleared bit.
        Bytes coded(size + 1, 0xFF);
        CodecFrameRequest request{
            .encode = {.pcm = sound.data(), .coded = coded.data(), .position = 1, .partialByte = partial}};

        // One byte too few must be refused without a trace: the next call uses the same encoder
        // and request, and its bits must still equal those of a fresh encoder.
        request.encode.size = size - 1;
        EXPECT_NE(vocoder().encoder.Encode(encoder.context(), &request), ZPR_OK);
        request.encode.size = size;
        ASSERT_EQ(vocoder().encoder.Encode(encoder.context(), &request), ZPR_OK);

        EXPECT_EQ(request.encode.position * 8U + request.encode.partialByte, end);
        for (size_t bit = 0; bit < coded.size() * 8; ++bit) {
            // Bits before the frame and beyond the given size stay set. Those between the frame's
            // end and the end of its last byte must be cleared.
            const bool kept = bit < start || bit >= size * 8U;
            EXPECT_EQ(bitAt(coded, bit), kept || (bit < end && bitAt(alone, bit - start))) << bit;
        }
    }
}

TEST(Coding, ContextsShareNothingAndAFrameMayArriveByteByByte)
{
    const Samples sound = vowel(130, 700, 9 * vocoderFrame);
    const Bytes coded = VocoderEncoder().encode(sound);
    VocoderEncoder otherEncoder;
    VocoderDecoder otherDecoder;
    const auto disturb = [&] { otherDecoder.decode(otherEncoder.encode(whiteNoise(9000, vocoderFrame))); };

    VocoderEncoder encoder;
    // The hook runs another encoder and decoder in the middle of each frame, where state shared
    // between contexts would be overwritten and change the result.
    encoder.onHook(ZPR_HOOK_POST_ENCODE, disturb);
    EXPECT_EQ(encoder.encode(sound), coded);

    VocoderDecoder decoder;
    decoder.onHook(ZPR_HOOK_POST_UNQUANTISE, disturb);
    Samples decoded(sound.size());
    CodecFrameRequest request{.decode = {.pcm = decoded.data()}};
    while (request.decode.size < coded.size()) {
        // Copying only the bytes that have arrived keeps the later ones out of the decoder's
        // reach. A call that fails for want of input must leave position and state alone, as the
        // same request is tried again with one byte more.
        const Bytes arrived(coded.begin(), coded.begin() + ++request.decode.size);
        request.decode.coded = arrived.data();
        if (vocoder().decoder.Decode(decoder.context(), &request) == ZPR_OK)
            request.decode.pcm += request.decode.samplesProduced;
    }
    EXPECT_EQ(decoded, VocoderDecoder().decode(coded));
}

TEST(Coding, DecodesAnyBitsAndThenRecovers)
{
    constexpr size_t frames = 400;
    Bytes random(frames * vocoderFrameBits / 8);
    std::generate(random.begin(), random.end(), [source = std::mt19937()]() mutable { return source() % 256; });
    const Samples sound = vowel(130, 700, 20 * vocoderFrame);
    const Bytes coded = VocoderEncoder().encodeAligned(sound);

    for (const Bytes& garbage : {random, Bytes(270, 0x00), Bytes(270, 0xFF), Bytes(270, 0xAA)}) {
        VocoderDecoder decoder;
        // Only whole frames come out; the division drops bits left over at the end.
        EXPECT_EQ(decoder.decode(garbage).size(), garbage.size() * 8 / vocoderFrameBits * vocoderFrame);
        const Samples after = decoder.decode(coded);
        // The first two frames after the garbage are left out, as the decoder may need them to
        // recover.
        EXPECT_NEAR(levelDb(framesOf(after, 2, 16)), levelDb(sound), 1.5);
    }

    Samples frame(vocoderFrame);
    // A bit offset within a byte runs from 0 to 7, so 200 must be refused, however much input
    // there is.
    CodecFrameRequest request{.decode = {.pcm = frame.data(), .coded = coded.data(), .partialByte = 200, .size = 99}};
    EXPECT_NE(vocoder().decoder.Decode(VocoderDecoder().context(), &request), ZPR_OK);
}

TEST(Coding, ADecoderThatJoinsLateCatchesUp)
{
    constexpr size_t missedFrames = 40;
    const Bytes coded = VocoderEncoder().encodeAligned(speech("low"));
    const Samples whole = VocoderDecoder().decode(coded);
    // Forty is a multiple of eight, so the cut falls on a whole byte whatever the number of bits
    // in a frame.
    const Samples late = VocoderDecoder().decode(std::span(coded).subspan(missedFrames * vocoderFrameBits / 8));
    // Frame 50 of the whole is frame 10 of the late one, which leaves the late decoder ten frames
    // to catch up.
    EXPECT_GT(intelligibility(framesOf(whole, missedFrames + 10, 50), framesOf(late, 10, 50)), 0.93);
}

TEST(Coding, KeepsThePitchLevelAndResonanceOfAnyVoice)
{
    const struct {
        double pitch, resonance;
    } voices[] = {{52, 500}, {70, 700}, {100, 100}, {100, 300}, {150, 1500}, {220, 440}, {290, 870}, {395, 800}};
    for (const auto& voice : voices) {
        SCOPED_TRACE(voice.pitch);
        // What comes first must not hold the pitch in the wrong octave.
        Samples sound = vowel(voice.pitch < 120 ? 2 * voice.pitch : voice.pitch / 2, 600, 10 * vocoderFrame);
        const Samples steady = vowel(voice.pitch, voice.resonance, 16 * vocoderFrame);
        sound.insert(sound.end(), steady.begin(), steady.end());

        const Samples decoded = roundTrip(sound);
        // The steady vowel fills frames 10 to 25. Listening to 13 to 24 leaves out the change of
        // pitch and the last frame.
        const SampleView heard = framesOf(decoded, 13, 12);
        // A pitch heard an octave off would give 2 or 0.5, far outside the 1.5 percent allowed.
        EXPECT_NEAR(medianPitch(heard) / voice.pitch, 1, 0.015);
        EXPECT_NEAR(levelDb(heard), levelDb(steady), 1.5);
        EXPECT_NEAR(spectralPeak(heard, 150, 3500), spectralPeak(steady, 150, 3500), 100);
    }
}

TEST(Coding, SilenceStaysSilentAndNoiseStaysNoise)
{
    EXPECT_THAT(roundTrip(Samples(10 * vocoderFrame)), Each(0));
    for (const int peak : {30, 32767}) {
        const Samples noise = whiteNoise(peak, 30 * vocoderFrame);
        const Samples decoded = roundTrip(noise);
        EXPECT_NEAR(levelDb(decoded), levelDb(noise), 1.5);
        EXPECT_EQ(voicedShare(pitchTrack(decoded)), 0);
    }
}

TEST(Coding, StatesItsLookAheadTruly)
{
    const Samples burst = vowel(200, 700, 2 * vocoderFrame);
    // The starts put the burst at the beginning, in the middle and in the last two of the eight
    // frames. With a wrong look-ahead it would spill into a neighbouring frame, which must stay 7
    // dB below it.
    for (const size_t start : {0, 3, 6}) {
        SCOPED_TRACE(start);
        Samples sound(8 * vocoderFrame);
        std::copy(burst.begin(), burst.end(), &sound[start * vocoderFrame]);
        const Samples decoded = roundTrip(sound);
        ASSERT_EQ(decoded.size(), sound.size());
        for (size_t frame = 0; frame < 8; ++frame) {
            const double level = levelDb(framesOf(decoded, frame)) - levelDb(burst);
            if (frame == start || frame == start + 1)
                EXPECT_NEAR(level, 0, 3.5) << frame;
            else
                EXPECT_LT(level, -7) << frame;
        }
    }
}

TEST(Coding, ReportsTheEnergyOfTheLastFrameOnBothSides)
{
    VocoderEncoder encoder;
    VocoderDecoder decoder;
    // The figures fit evenly spread noise: a peak of 173 gives an RMS of 173 / sqrt(3), about 100,
    // which is 40 dB, and 40 / 90.3 * 255 is 113.
    for (const auto& [peak, expected] : {std::pair{0, 0}, {173, 113}, {17320, 226}}) { // 40 and 80 dB of 90.3
        decoder.decode(encoder.encode(whiteNoise(peak, 4 * vocoderFrame)));
        for (CodecContext* context : {encoder.context(), decoder.context()}) {
            // 99 is more than 5 away from each expected level, so a call that writes nothing
            // fails.
            uint8_t level = 99;
            ASSERT_EQ(vocoder().encoder.GetEnergyLevel(context, &level), ZPR_OK);
            EXPECT_NEAR(level, expected, 5);
        }
    }
}

TEST(SpeakingRate, MayChangeBeforeEveryCallAndAsksForInputOnlyWhenItReads)
{
    const Bytes coded = VocoderEncoder().encodeAligned(vowel(130, 700, 40 * vocoderFrame));
    const float factors[] = {0.2F, 5, 1, 5, 5, 0.7F, 0.2F, 0.2F, 1.9F, 5, 1};
    VocoderDecoder decoder;
    Samples frame(vocoderFrame);
    Samples decoded;
    CodecFrameRequest request{
        .decode = {.pcm = frame.data(), .coded = coded.data(), .size = static_cast<uint16_t>(coded.size())}};
    for (size_t call = 0; request.decode.position < coded.size(); ++call) {
        // The limit makes a decoder that stops reading fail the test and not loop for ever.
        ASSERT_LT(call, 400U);
        ASSERT_EQ(vocoder().decoder.SetWarpedLengthFactor(decoder.context(), factors[call % std::size(factors)]), 0);
        uint8_t needsInput = 0;
        ASSERT_EQ(vocoder().decoder.NeedsWholeFrame(decoder.context(), &needsInput), ZPR_OK);
        const uint16_t before = request.decode.position;
        ASSERT_EQ(vocoder().decoder.Decode(decoder.context(), &request), ZPR_OK);
        // The answer given before the call must match what the call does: input is consumed
        // exactly when it was asked for. A call may also read without producing, or produce
        // without reading.
        EXPECT_EQ(request.decode.position != before, needsInput != 0);
        // Effects and the rate converter count on whole frames.
        ASSERT_THAT(request.decode.samplesProduced, testing::AnyOf(0, vocoderFrame));
        // The request keeps pointing at the same frame, which the next call overwrites, so the
        // samples are copied out now.
        decoded.insert(decoded.end(), frame.begin(), frame.begin() + request.decode.samplesProduced);
    }
    EXPECT_NEAR(medianPitch(decoded), 130, 2);

    float factor = 0;
    vocoder().decoder.SetWarpedLengthFactor(decoder.context(), 2);
    // 0.19 and 5.01 lie just outside the 0.2 to 5 accepted above. NAN compares false with
    // everything, so a test for too small or too large would miss it. The factor of 2 must survive
    // each refusal.
    for (const float refused : {0.0F, 0.19F, 5.01F, NAN})
        EXPECT_NE(vocoder().decoder.SetWarpedLengthFactor(decoder.context(), refused), ZPR_OK);
    EXPECT_EQ(vocoder().decoder.GetWarpedLengthFactor(decoder.context(), &factor), ZPR_OK);
    EXPECT_EQ(factor, 2);
}

// Asks for comfort noise anew before each frame and passes no coded input, so what comes out rests
// on the decoder's state alone.
Samples comfortNoise(VocoderDecoder& decoder, size_t frames)
{
    Samples noise(frames * vocoderFrame);
    for (size_t frame = 0; frame < frames; ++frame) {
        CodecFrameRequest request{.decode = {.pcm = &noise[frame * vocoderFrame]}};
        EXPECT_EQ(vocoder().decoder.PrepareComfortNoise(decoder.context()), ZPR_OK);
        EXPECT_EQ(vocoder().decoder.Decode(decoder.context(), &request), ZPR_OK);
        EXPECT_EQ(request.decode.samplesProduced, vocoderFrame);
    }
    return noise;
}

TEST(ComfortNoise, SoundsLikeTheRoomAndNotLikeTheSpeaker)
{
    VocoderDecoder fresh;
    // A decoder that has heard nothing has no room to imitate and falls back to a level near -60
    // dB.
    EXPECT_NEAR(levelDb(comfortNoise(fresh, 4)), -60, 3);

    const Samples talk = vowel(130, 700, 8 * vocoderFrame);
    for (const int peak : {25, 200}) {
        const Samples room = whiteNoise(peak, 100 * vocoderFrame);
        VocoderEncoder encoder;
        VocoderDecoder decoder;
        decoder.decode(encoder.encodeAligned(room));
        // The talk comes last and is voiced, so a decoder that simply continued its latest frames
        // would fail the checks on level and voicing below.
        decoder.decode(VocoderEncoder().encodeAligned(talk));

        const Samples noise = comfortNoise(decoder, 12);
        // The first frame is left out, as the sound may still be passing from talk to noise.
        EXPECT_NEAR(levelDb(framesOf(noise, 1, 11)), levelDb(room), 3);
        EXPECT_EQ(voicedShare(pitchTrack(framesOf(noise, 1, 11))), 0);
        // Comfort noise must not upset the decoder: talk that follows it has to come back at its
        // own level.
        EXPECT_NEAR(levelDb(decoder.decode(VocoderEncoder().encodeAligned(talk))), levelDb(talk), 2);
    }
}

} // namespace
} // namespace test
