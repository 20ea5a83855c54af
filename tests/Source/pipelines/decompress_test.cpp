// Decompression's own rules: what it refuses, markers, and the controls that a host changes between frames.
#include "tests/support/toolkit.h"

#include <gmock/gmock.h>

namespace test {
namespace {

constexpr size_t frame = 180;

// Raw frames of the lossless codec are their samples.
void describe(Request& request, uint32_t from = rawFileType, size_t frames = 3)
{
    request.setInput(from | coded, bytesOf(noise(frames * frame)));
    request.setOutput(rawFileType);
    request.dwCodecClassID = losslessClass;
}

// The words of a marker; the carry byte is the low byte of its word.
using Marker = std::array<uint32_t, 6>;

constexpr Marker markerFor(uint32_t startByte, uint8_t carry, uint32_t endByte)
{
    return {1, 24, carry, startByte, 0, endByte};
}

TEST(Decompression, RefusesWhatItCannotDecodeAndLeavesNothingBehind)
{
    static Marker markers[] = {{2, 24}, {1, 12}, markerFor(5000, 0, 6000), markerFor(360, 0, 359)};
    const struct {
        void (*spoil)(Request&);
        uint16_t expected;
        std::optional<uint32_t> secondary;
    } cases[] = {
        {[](Request& r) { r.dwInputType = 0x20401; }, ZPKERR_INPUT_TYPE, 0x20401},
        {[](Request& r) { r.dwOutputType = rawFileType | coded; }, ZPKERR_OUTPUT_TYPE, 0x20101},
        {[](Request& r) { r.dwOutputType = 0x30800; }, ZPKERR_OUTPUT_TYPE, 0x30800},
        {[](Request& r) { r.dwCodecClassID = 77; }, ZPKERR_CODEC_INIT, 9000},
        {[](Request& r) { r.wOutputChannels = 2; }, ZPKERR_CHANNELS, 1},
        {[](Request& r) { r.dwOutputSamplingRate = 48000; }, 6},
        {[](Request& r) { r.setInput(wavFileType, wavFile(Bytes(400))); }, ZPKERR_DECODE, ZPKERR_NO_DECODER},
        {[](Request& r) { r.setInput(rawBufferType | coded, Bytes(65534)); }, ZPKERR_DECODE, ZPKERR_BUFFER_TOO_LARGE},
        {[](Request& r) { r.lpMarker = &markers[0]; }, ZPKERR_MARKER_TYPE, 2},
        {[](Request& r) { r.lpMarker = &markers[1]; }, ZPKERR_MARKER_SIZE, 24},
        {[](Request& r) { r.lpMarker = reinterpret_cast<void*>(16); }, ZPKERR_MARKER_TYPE, 16},
        {[](Request& r) { r.lpMarker = &markers[2]; }, ZPKERR_FILE_READ},
        {[](Request& r) { r.lpMarker = &markers[3]; }, ZPKERR_FILE_READ},
    };
    const System system;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << &c - cases);
        Request request(system);
        describe(request);
        c.spoil(request);
        EXPECT_EQ(dcmpQuistelDecompress(&request), c.expected);
        EXPECT_EQ(+request.dwSecondaryReturnCode, c.secondary.value_or(+request.dwSecondaryReturnCode));
        EXPECT_TRUE(request.hZelInstance == nullptr);
        EXPECT_FALSE(fileExists(request.outputPath()));
    }
}

TEST(Decompression, ACodecThatNeedsWholeFramesIsNotOfferedLess)
{
    for (const bool needsWholeFrame : {true, false}) {
        TestPlugin plugin;
        plugin.setup().services[1].needsWholeFrame = needsWholeFrame;
        const System system;
        Request request(system);
        describe(request);
        request.setInput(rawBufferType | coded, Bytes(2 * frame - 1));
        plugin.takeCalls();
        EXPECT_EQ(dcmpQuistelDecompress(&request), ZPK_OK);
        EXPECT_EQ(plugin.takeCalls().find(" Decode ") == std::string::npos, needsWholeFrame);
        EXPECT_EQ(+request.dwInputPosition, 0U);
    }
}

// It would be offered the same bits for ever. The status callback stops the run if the toolkit does not.
TEST(Decompression, FailsWhenTheDecoderNeitherReadsNorProduces)
{
    for (const uint32_t classId : {losslessClass, oddBitsClass}) {
        SCOPED_TRACE(classId);
        TestPlugin plugin;
        plugin.setup().services[classId == losslessClass ? 1 : 3].decodesNothing = true;
        const System system;
        Request request(system);
        describe(request);
        request.dwCodecClassID = classId;
        request.onStatus = [&request](uint32_t) { return request.statuses.size() > 1000 ? 1 : 0; };
        EXPECT_EQ(dcmpQuistelDecompress(&request), ZPKERR_DECODE);
        EXPECT_EQ(+request.dwSecondaryReturnCode, ZPKERR_DECODE);
    }
}

// What it says it read and produced sizes the input window and the output that follows, so it must fit them.
TEST(Decompression, FailsWhenTheDecoderClaimsMoreThanItCouldHaveReadOrProduced)
{
    const std::pair<const char*, void (*)(ServiceSetup&)> faults[] = {
        {"read beyond the input", [](ServiceSetup& service) { service.decoderSlip = 5000; }},
        {"more than a frame of samples", [](ServiceSetup& service) { service.extraSamples = 1; }},
    };
    for (const auto& [fault, spoil] : faults) {
        SCOPED_TRACE(fault);
        TestPlugin plugin;
        for (ServiceSetup& service : plugin.setup().services)
            spoil(service);
        const System system;
        Request request(system);
        describe(request, rawBufferType);
        EXPECT_EQ(dcmpQuistelDecompress(&request), ZPKERR_DECODE);
        EXPECT_LE(+request.dwInputPosition, +request.dwInputSize);
    }
}

TEST(Markers, DecodingRunsFromTheStartBitToTheEndByte)
{
    const System system;
    constexpr uint32_t frames = 12000; // several blocks of a file
    const Samples speech = noise(3 * frames);
    for (const uint32_t type : {wavFileType | coded, rawFileType | coded}) {
        Bytes file = compress(system, oddBitsClass, rawBufferType, bytesOf(speech), type);
        if (type == (wavFileType | coded))
            file.insert(file.end(), {'j', 'u', 'n', 'k', 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});

        const std::pair<uint32_t, uint32_t> ranges[] = {{0, 4}, {1, 2}, {7, 9001}, {6002, 6010}, {11999, 13000}};
        for (const auto& [first, end] : ranges) {
            SCOPED_TRACE(testing::Message() << first << " to " << end << " of " << std::hex << type);
            Marker marker = markerFor(first * 54 / 8, first * 54 % 8, (end * 54 + 7) / 8);
            Request request(system);
            request.setInput(type, file);
            request.setOutput(rawFunctionType);
            request.dwCodecClassID = type == (rawFileType | coded) ? oddBitsClass : 0;
            request.lpMarker = &marker;
            ASSERT_EQ(dcmpQuistelDecompress(&request), ZPK_OK);
            EXPECT_EQ(samplesOf(request.output()),
                      Samples(speech.begin() + 3 * first, speech.begin() + 3 * std::min(end, frames)));
        }
    }
}

TEST(Markers, AreIgnoredForInputThatIsNoFile)
{
    const System system;
    Marker marker = markerFor(360, 0, 720);
    for (const uint32_t type : {rawBufferType, rawFunctionType}) {
        Request request(system);
        describe(request, type);
        request.lpMarker = &marker;
        ASSERT_EQ(dcmpQuistelDecompress(&request), ZPK_OK);
        EXPECT_EQ(samplesOf(request.output()), noise(3 * frame));
    }
}

TEST(Controls, TheBlocksSpeakingRateAndPitchAreAppliedBeforeEachFrame)
{
    TestPlugin plugin;
    plugin.setup().add(effectService());
    const System system;
    const ServiceValues& values = plugin.setup().values;
    Request request(system);
    describe(request);
    request.fRelativePitch = -3.7F;
    request.onStatus = [&](uint32_t) {
        if (request.statuses.size() == 3) { // before the second frame
            request.fWarpedLengthFactor = 2;
            request.wPitchMode = 1;
            request.fAbsolutePitch = 123.5F;
        }
        return 0;
    };
    ASSERT_EQ(dcmpQuistelDecompress(&request), ZPK_OK);

    const Samples speech = noise(3 * frame);
    Samples expected;
    for (const size_t index : {0, 1, 1, 2, 2})
        expected.insert(expected.end(), &speech[index * frame], &speech[index * frame] + frame);
    EXPECT_EQ(samplesOf(request.output()), expected);
    EXPECT_EQ(values.relativePitch, -3);
    EXPECT_EQ(values.absolutePitch, 123.5F);
}

} // namespace
} // namespace test
