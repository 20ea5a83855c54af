// Compression's own rules: what it refuses, voice effects, and failures while priming and draining.
#include "tests/support/toolkit.h"

#include <gmock/gmock.h>

namespace test {
namespace {

constexpr size_t frame = 180;
constexpr uint32_t frameBytes = 360;
constexpr uint16_t codecFailure = 1234;

void describe(Request& request, size_t samples = 3 * frame, uint32_t classId = losslessClass)
{
    request.setInput(wavFileType, wavFile(bytesOf(noise(samples))));
    request.setOutput(wavFileType | coded);
    request.dwCodecClassID = classId;
}

void setWav(Request& request, const PcmLayout& layout, uint32_t type = wavFileType)
{
    request.setInput(type, wavFile(bytesOf(noise(12 * frame)), layout));
}

TEST(Compression, RefusesWhatItCannotEncodeAndLeavesNothingBehind)
{
    static uint32_t markers[][3] = {{1, 12}, {2, 24}};
    static uint16_t effect = firstEffectId;
    const struct {
        void (*spoil)(Request&);
        uint16_t expected;
        uint32_t secondary;
    } cases[] = {
        {[](Request& r) { r.dwInputType |= coded; }, ZPKERR_ALREADY_COMPRESSED, 0},
        {[](Request& r) { r.dwCompressionSettings = 5; }, ZPKERR_CLASS_AND_SETTINGS, 5},
        {[](Request& r) { r.dwCodecClassID = 0; }, ZPKERR_NO_CLASS, 0},
        {[](Request& r) { r.wPitchMode = 1; }, ZPKERR_CONTROLS_IN_COMPRESSION, 0},
        {[](Request& r) { r.fRelativePitch = 0.5F; }, ZPKERR_CONTROLS_IN_COMPRESSION, 0},
        {[](Request& r) { r.fWarpedLengthFactor = 1; }, ZPKERR_CONTROLS_IN_COMPRESSION, 0},
        {[](Request& r) { r.lpMarker = markers[0]; }, ZPKERR_MARKER_TYPE, 1},
        {[](Request& r) { r.lpMarker = markers[1]; }, ZPKERR_MARKER_SIZE, 12},
        {[](Request& r) { r.dwInputType = 0x30800; }, ZPKERR_INPUT_TYPE, 0x30800},
        {[](Request& r) { r.dwInputType = ZELTYPE_LOCATION_SOUND; }, ZPKERR_INPUT_TYPE, 0x400},
        {[](Request& r) { r.dwOutputType = wavFileType; }, ZPKERR_OUTPUT_TYPE, 0x10100},
        {[](Request& r) { r.dwOutputType = aiffFileType | coded; }, ZPKERR_OUTPUT_TYPE, 0x30101},
        {[](Request& r) { r.dwCodecClassID = 77; }, ZPKERR_CODEC_INIT, 9000},
        {[](Request& r) { r.lpMimeon = &effect; }, ZPKERR_SET_MIMEON, 9125},
        {[](Request& r) { r.wInputChannels = 2; }, ZPKERR_CHANNELS, 1},
        {[](Request& r) { setWav(r, {.channels = 2}); }, ZPKERR_CHANNELS, 1},
        {[](Request& r) { setWav(r, {.bits = 24}); }, ZPKERR_INPUT_SAMPLE_SIZE, 24},
        {[](Request& r) { setWav(r, {.bits = 12}); }, ZPKERR_INPUT_SAMPLE_SIZE, 12},
        {[](Request& r) { setWav(r, {.bits = 8, .wavTag = 7}); }, ZPKERR_INPUT_FORMAT, 0x10100},
        {[](Request& r) { setWav(r, {.rate = 48000}); }, ZPKERR_RESAMPLER, 6},
        {[](Request& r) { r.setOutput(rawBufferType | coded, 65534); }, ZPKERR_BUFFER_TOO_LARGE, 65534},
        {[](Request& r) { describe(r, lookAheadSamples - 1, lookAheadClass); }, ZPKERR_INPUT_TOO_SMALL, frameBytes},
    };
    const System system;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << &c - cases);
        Request request(system);
        describe(request);
        c.spoil(request);
        EXPECT_EQ(cmpQuistelCompress(&request), c.expected);
        EXPECT_EQ(+request.dwSecondaryReturnCode, c.secondary);
        EXPECT_TRUE(request.hZelInstance == nullptr);
        EXPECT_FALSE(fileExists(request.outputPath()));
    }
}

TEST(Compression, RefusesInputThatTurnsOutToBeCompressed)
{
    const System system;
    Request request(system);
    describe(request);
    request.setInput(ZELTYPE_LOCATION_FILE,
                     compress(system, losslessClass, rawFileType, bytesOf(noise(frame)), wavFileType | coded));
    EXPECT_EQ(cmpQuistelCompress(&request), ZPKERR_ALREADY_COMPRESSED);
}

TEST(Compression, TakesTheClassFromTheOlderFieldAndMinusZeroForZero)
{
    const System system;
    Request request(system);
    describe(request, 3 * frame, 0);
    request.dwCompressionSettings = oddBitsClass;
    request.fRelativePitch = request.fWarpedLengthFactor = -0.0F;
    ASSERT_EQ(cmpQuistelCompress(&request), ZPK_OK);
    EXPECT_EQ(+request.dwCodecClassID, oddBitsClass);
    EXPECT_EQ(samplesOf(decompress(system, 0, wavFileType | coded, request.output())), noise(3 * frame));
}

TEST(Compression, AnEffectIsAppliedAndTravelsInTheFileToTheDecoder)
{
    TestPlugin plugin;
    const System withoutEffects;
    plugin.setup().add(effectService());
    const System system;
    uint16_t& applied = plugin.setup().values.effectId;

    uint16_t effect = firstEffectId + 2;
    Request encode(system);
    describe(encode);
    encode.lpMimeon = &effect;
    encode.dwMimeonSize = sizeof effect;
    ASSERT_EQ(cmpQuistelCompress(&encode), ZPK_OK);
    EXPECT_EQ(std::exchange(applied, 0), effect);

    const auto decode = [&](const System& on) {
        Request request(on);
        request.setInput(wavFileType | coded, encode.output());
        request.setOutput(rawBufferType);
        return dcmpQuistelDecompress(&request);
    };
    EXPECT_EQ(decode(system), ZPK_OK);
    EXPECT_EQ(applied, effect);
    EXPECT_EQ(decode(withoutEffects), ZPKERR_NO_MIMEON_PLUGIN);
    plugin.fail("ApplyEffect", codecFailure);
    EXPECT_EQ(decode(system), ZPKERR_SET_MIMEON);
}

TEST(Compression, ReadsTheEnergyAfterEachFrameOfACodecThatAsksForIt)
{
    TestPlugin plugin;
    plugin.setup().services[0].info.capabilities |= ZPR_REPORTS_ENERGY;
    const System system;
    Request request(system);
    describe(request, 2 * frame);
    ASSERT_EQ(cmpZelInit(&request), ZPK_OK);
    plugin.takeCalls();
    EXPECT_EQ(cmpZelConvert(&request), ZPK_OK);
    EXPECT_EQ(plugin.takeCalls(), "Encode GetEnergyLevel Encode GetEnergyLevel");
    EXPECT_EQ(cmpZelFree(&request), ZPK_OK);
}

TEST(Compression, AnEncoderThatClaimsBytesBeyondTheBufferFailsAndMovesNoPositionPastIt)
{
    TestPlugin plugin;
    for (ServiceSetup& service : plugin.setup().services)
        service.encoderSlip = 5000;
    const System system;
    constexpr uint32_t size = 1000;
    for (const bool piecewise : {false, true}) {
        SCOPED_TRACE(piecewise ? "piecewise" : "one-shot");
        Request request(system);
        request.setInput(rawBufferType, bytesOf(noise(3 * frame)));
        request.setOutput(rawBufferType | coded, size);
        request.dwCodecClassID = losslessClass;
        if (piecewise) {
            ASSERT_EQ(cmpZelInit(&request), ZPK_OK);
            EXPECT_EQ(cmpZelConvert(&request), ZPKERR_ENCODE);
            EXPECT_LE(+request.dwOutputPosition, size);
            EXPECT_EQ(cmpZelFree(&request), ZPK_OK);
        } else {
            EXPECT_EQ(cmpQuistelCompress(&request), ZPKERR_ENCODE);
        }
        EXPECT_EQ(+request.dwSecondaryReturnCode, frameBytes + 5000);
        EXPECT_LE(+request.dwOutputPosition, size);
    }
}

TEST(Priming, AHostBufferTooSmallForItCountsAsFull)
{
    const System system;
    Request request(system);
    describe(request, 3 * frame, lookAheadClass);
    request.setOutput(rawBufferType | coded, frameBytes - 1);
    EXPECT_EQ(cmpQuistelCompress(&request), ZPKERR_OUTPUT_FULL);
    EXPECT_EQ(+request.dwOutputPosition, 0U);
}

TEST(Draining, AFailureIsReturnedAndTheFileIsNotKept)
{
    TestPlugin plugin;
    const System system;
    for (const bool piecewise : {false, true}) {
        Request request(system);
        describe(request, 3 * frame + 1);
        plugin.fail("Encode", codecFailure, 3);
        // The last frames come out of the Convert call that reaches the end of the input.
        if (piecewise) {
            ASSERT_EQ(cmpZelInit(&request), ZPK_OK);
            EXPECT_EQ(cmpZelConvert(&request), ZPKERR_ENCODE);
            EXPECT_EQ(cmpZelFree(&request), ZPK_OK);
        } else {
            EXPECT_EQ(cmpQuistelCompress(&request), ZPKERR_ENCODE);
        }
        EXPECT_EQ(+request.dwSecondaryReturnCode, codecFailure);
        EXPECT_TRUE(request.hZelInstance == nullptr);
        EXPECT_FALSE(fileExists(request.outputPath()));
    }
}

TEST(Draining, AHostBufferIsFullOnlyIfTheLastFramesDoNotFit)
{
    const System system;
    // After 3 frames and the look-ahead, one more sample makes the drain two frames long.
    for (const auto& [frames, expected] : {std::pair<uint32_t, uint16_t>{4, ZPKERR_OUTPUT_FULL}, {5, ZPK_OK}}) {
        Request request(system);
        describe(request, 3 * frame + lookAheadSamples + 1, lookAheadClass);
        request.setOutput(rawBufferType | coded, frames * frameBytes);
        EXPECT_EQ(cmpQuistelCompress(&request), expected);
        EXPECT_EQ(+request.dwOutputPosition, frames * frameBytes);
    }
}

TEST(Draining, ChunksAfterTheDataAreNotTakenForSamples)
{
    const System system;
    Samples speech = noise(frame + 10);
    Bytes file = wavFile(bytesOf(speech));
    file.insert(file.end(), {'j', 'u', 'n', 'k', 2, 0, 0, 0, 0x55, 0x55});
    speech.resize(2 * frame);
    EXPECT_EQ(samplesOf(compress(system, losslessClass, wavFileType, file, rawBufferType | coded)), speech);
}

} // namespace
} // namespace test
