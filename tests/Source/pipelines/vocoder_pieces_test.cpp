// Compression with the delivered vocoder, whose 54-bit frames end inside bytes: piecewise against the one-shot call,
// and what the header says of the frames.
#include "tests/support/speech/signals.h"
#include "tests/support/speech/vocoder.h"
#include "tests/support/toolkit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

namespace test {
namespace {

constexpr size_t wavHeaderBytes = 74; // of coded WAV without an effect or INFO items
constexpr size_t factCountOffset = 62;

// Recorded speech, as long as asked.
Samples speechOf(size_t count)
{
    Samples samples;
    for (const char* name : speechNames) {
        const Samples more = speech(name);
        samples.insert(samples.end(), more.begin(), more.end());
    }
    samples.resize(count);
    return samples;
}

// The calls of one direction.
struct Calls {
    decltype(&cmpZelInit) oneShot, init, convert, free;
};
const Calls compression{cmpQuistelCompress, cmpZelInit, cmpZelConvert, cmpZelFree};
const Calls decompression{dcmpQuistelDecompress, dcmpZelInit, dcmpZelConvert, dcmpZelFree};

// The host that zpk.h describes. It keeps what each Convert added, carries a partly filled byte to the start of a fresh
// buffer, calls until a call adds nothing and then keeps that byte. Free is given the first buffer again, with the
// fill and partial byte that its Convert left, and the host takes that buffer up to the position that Free reports.
// An output of an odd length gets a zero byte at its end. The output begins at `start` in the first buffer, and the
// bytes before it are the host's: they must stay as they were.
Bytes inFreshBuffers(Request& request, uint32_t bufferSize, const Calls& calls = compression, uint32_t start = 0)
{
    constexpr uint8_t hostsByte = 0xA5;
    std::deque<Bytes> buffers;
    const auto offerFreshBuffer = [&](uint8_t carried) {
        Bytes& buffer = buffers.emplace_back(bufferSize);
        buffer[0] = carried;
        request.lpOutputLocation = buffer.data();
        request.dwOutputSize = bufferSize;
        request.dwOutputPosition = 0;
    };
    offerFreshBuffer(0);
    std::fill_n(buffers.front().begin(), start, hostsByte);
    request.dwOutputPosition = start;
    EXPECT_EQ(calls.init(&request), ZPK_OK);

    Bytes afterFirst;
    uint32_t firstFill = 0;
    uint8_t firstPartialByte = 0;
    while (buffers.size() < 1000) {
        const uint32_t from = request.dwOutputPosition;
        EXPECT_EQ(calls.convert(&request), ZPK_OK);
        const uint32_t fill = request.dwOutputPosition;
        EXPECT_LE(fill, bufferSize);
        const uint8_t* const buffer = buffers.back().data();
        // The first buffer may have no room for a frame after the header.
        if (fill == from && buffers.size() > 1) {
            if (request.bOutputPartialByte != 0)
                afterFirst.push_back(buffer[fill]);
            break;
        }
        if (buffers.size() == 1) {
            firstFill = fill;
            firstPartialByte = request.bOutputPartialByte;
        } else {
            afterFirst.insert(afterFirst.end(), buffer, buffer + fill);
        }
        offerFreshBuffer(request.bOutputPartialByte != 0 && fill < bufferSize ? buffer[fill] : 0);
    }

    request.lpOutputLocation = buffers.front().data();
    request.dwOutputPosition = firstFill;
    request.bOutputPartialByte = firstPartialByte;
    EXPECT_EQ(calls.free(&request), ZPK_OK);
    const Bytes& first = buffers.front();
    EXPECT_EQ(std::count(first.begin(), first.begin() + start, hostsByte), start);
    Bytes joined(first.begin() + start, first.begin() + request.dwOutputPosition);
    joined.insert(joined.end(), afterFirst.begin(), afterFirst.end());
    if (joined.size() % 2 != 0)
        joined.push_back(0);
    return joined;
}

uint32_t u32At(const Bytes& bytes, size_t offset)
{
    return bytes.at(offset) | bytes.at(offset + 1) << 8 | bytes.at(offset + 2) << 16 |
           uint32_t{bytes.at(offset + 3)} << 24;
}

// Where two outputs part, with their lengths, rather than all their bytes.
testing::AssertionResult sameBytes(const Bytes& actual, const Bytes& expected)
{
    if (actual == expected)
        return testing::AssertionSuccess();
    const auto parting = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end()).first;
    return testing::AssertionFailure() << actual.size() << " bytes where " << expected.size()
                                       << " were expected, the first difference at byte " << parting - actual.begin();
}

// The unsigned samples of 8-bit WAV.
Bytes eightBitsOf(const Samples& samples)
{
    Bytes bytes;
    for (const int16_t sample : samples)
        bytes.push_back(static_cast<uint8_t>((sample >> 8) + 128));
    return bytes;
}

struct CodedWav {
    Bytes file;
    uint32_t dataBytes;
};

CodedWav readCodedWav(const Bytes& file)
{
    return {file, u32At(file, wavHeaderBytes - 4)};
}

class VocoderPieces : public testing::Test {
protected:
    Bytes oneShot(uint32_t from, const Samples& speech) const { return oneShot(from, wavFile(bytesOf(speech))); }

    Bytes oneShot(uint32_t from, const Bytes& wav) const
    {
        Request whole(system_);
        whole.setInput(from, wav);
        whole.setOutput(wavBufferType | coded);
        whole.dwCodecClassID = vocoderClass;
        EXPECT_EQ(cmpQuistelCompress(&whole), ZPK_OK);
        return whole.output();
    }

    Bytes inPieces(uint32_t from, const Samples& speech, uint32_t bufferSize) const
    {
        return inPieces(from, wavFile(bytesOf(speech)), bufferSize);
    }

    Bytes inPieces(uint32_t from, const Bytes& wav, uint32_t bufferSize) const
    {
        Request pieces(system_);
        pieces.setInput(from, wav);
        pieces.dwCodecClassID = vocoderClass;
        pieces.setOutput(wavBufferType | coded, bufferSize);
        return inFreshBuffers(pieces, bufferSize);
    }

    System system_{TEST_BIN_DIR};
};

TEST_F(VocoderPieces, JoinUpToWhatOneShotGivesAtEveryBufferSizeFromABufferOrAFile)
{
    // Sizes whose frames end on a byte boundary, and others around the first buffer's last frame; at 533 bytes, 12,345
    // samples fill the first buffer to its end with an odd length. A file's priming needs room for a frame after the
    // header.
    const uint32_t sizes[] = {81, 101, 128, 400, 533, 777, 1000, 1059, 1060, 1066, 1067, 2000, Request::largestBuffer};
    for (const size_t samples : {221 * vocoderFrame, size_t{40992}, size_t{12345}}) {
        const Samples speech = speechOf(samples);
        for (const uint32_t from : {wavBufferType, wavFileType}) {
            const Bytes whole = oneShot(from, speech);
            ASSERT_GT(whole.size(), wavHeaderBytes + samples / vocoderFrame * vocoderFrameBits / 8);
            for (const uint32_t size : sizes) {
                SCOPED_TRACE(testing::Message()
                             << samples << " samples from a " << (from == wavFileType ? "file" : "buffer")
                             << " into buffers of " << size);
                EXPECT_TRUE(sameBytes(inPieces(from, speech, size), whole));
            }
        }
    }
}

TEST_F(VocoderPieces, TheDataChunkCountsTheLastPartlyFilledByteOnce)
{
    const Samples speech = speechOf(221 * vocoderFrame);
    // 221 frames of 54 bits fill 1491 bytes and 6 bits of one more.
    for (const uint32_t from : {wavBufferType, wavFileType}) {
        const CodedWav whole = readCodedWav(oneShot(from, speech));
        EXPECT_EQ(whole.dataBytes, 1492U);
        EXPECT_EQ(whole.file.size(), wavHeaderBytes + 1492);
        for (const uint32_t size : {400U, 777U, 1000U}) {
            SCOPED_TRACE(size);
            const CodedWav joined = readCodedWav(inPieces(from, speech, size));
            EXPECT_EQ(joined.dataBytes, whole.dataBytes);
            EXPECT_EQ(joined.file.size(), whole.file.size());
        }
    }
}

TEST_F(VocoderPieces, EveryFrameOfAFileReachesTheBuffersAndDecodes)
{
    for (const size_t samples : {221 * vocoderFrame, size_t{40992}}) {
        const Samples speech = speechOf(samples);
        const Bytes whole = oneShot(wavFileType, speech);
        const size_t wholeSamples = samplesOf(decompress(system_, 0, wavBufferType | coded, whole)).size();
        EXPECT_GE(wholeSamples, samples);
        for (const uint32_t size : {81U, 400U, 1059U, 1060U, 1066U}) {
            SCOPED_TRACE(testing::Message() << samples << " samples into buffers of " << size);
            const Bytes joined = inPieces(wavFileType, speech, size);
            EXPECT_EQ(samplesOf(decompress(system_, 0, wavBufferType | coded, joined)).size(), wholeSamples);
        }
    }
}

// The samples that decoding gives at the codec's rate and normal speed, which the frames in the data decide.
TEST_F(VocoderPieces, FactAndTheInputsDurationCountTheSamplesThatTheDataDecodesTo)
{
    // 1,103 samples make one or two frames of speech at 22,050 Hz, and the converter's delay holds back the rest.
    for (const uint32_t rate : {8000U, 11025U, 16000U, 22050U}) {
        for (const uint16_t bits : {uint16_t{16}, uint16_t{8}}) {
            for (const size_t samples : {size_t{1103}, size_t{26641}}) {
                const Samples speech = speechOf(samples);
                const Bytes wav =
                    wavFile(bits == 8 ? eightBitsOf(speech) : bytesOf(speech), {.rate = rate, .bits = bits});
                for (const uint32_t from : {wavBufferType, wavFileType, wavFunctionType}) {
                    for (const bool piecewise : {false, true}) {
                        SCOPED_TRACE(testing::Message()
                                     << samples << " samples of " << bits << " bits at " << rate << " Hz from 0x"
                                     << std::hex << from << std::dec << (piecewise ? " in pieces" : ""));
                        const Bytes file = piecewise ? inPieces(from, wav, 400) : oneShot(from, wav);
                        const size_t decoded = samplesOf(decompress(system_, 0, wavBufferType | coded, file)).size();
                        EXPECT_EQ(u32At(file, factCountOffset), decoded);

                        Request reader(system_);
                        reader.setInput(wavBufferType | coded, file);
                        ZPK_INPUT_INFO info{};
                        ASSERT_EQ(zpkUtilityGetInputInfo(&reader, &info), ZPK_OK);
                        EXPECT_EQ(+info.dwTotalFrames, decoded);
                        EXPECT_FLOAT_EQ(info.fDuration, static_cast<float>(decoded) / speechRate);
                    }
                }
            }
        }
    }
}

// Bytes of the host's before the output in the first buffer move it, and change nothing in it: not its length, nor
// where it is padded. 12,345 samples make an odd number of coded bytes, and at 11,025 Hz an odd number of samples.
TEST_F(VocoderPieces, TheOutputIsTheSameAtEveryPositionInTheFirstBuffer)
{
    const Bytes pcm = wavFile(bytesOf(speechOf(12345)));
    const Bytes frames = oneShot(wavBufferType, pcm);
    const struct Way {
        const Calls& calls;
        uint32_t from, to;
        const Bytes& input;
        uint16_t sampleBytes = 0;
        uint32_t rate = 0;
    } ways[] = {
        {compression, wavBufferType, wavBufferType | coded, pcm},
        {compression, wavFileType, wavBufferType | coded, pcm},
        {compression, wavFunctionType, wavBufferType | coded, pcm},
        {compression, wavBufferType, rawBufferType | coded, pcm},
        {compression, wavFileType, rawBufferType | coded, pcm},
        {decompression, wavBufferType | coded, wavBufferType, frames},
        {decompression, wavBufferType | coded, wavBufferType, frames, 1, 11025},
        {decompression, wavFileType | coded, rawBufferType, frames, 1, 11025},
        {decompression, wavBufferType | coded, aiffBufferType, frames, 1, 11025},
    };
    const auto outputAt = [&](const Way& way, uint32_t start, bool piecewise) {
        Request request(system_);
        request.setInput(way.from, way.input);
        request.setOutput(way.to);
        request.dwCodecClassID = (way.to & coded) != 0 ? vocoderClass : 0;
        request.wOutputBytesPerSample = way.sampleBytes;
        request.dwOutputSamplingRate = way.rate;
        if (piecewise)
            return inFreshBuffers(request, 1000, way.calls, start);
        request.dwOutputPosition = start;
        EXPECT_EQ(way.calls.oneShot(&request), ZPK_OK);
        const Bytes output = request.output();
        return Bytes(output.begin() + std::min<size_t>(start, output.size()), output.end());
    };
    for (const Way& way : ways) {
        for (const bool piecewise : {false, true}) {
            const Bytes expected = outputAt(way, 0, piecewise);
            for (const uint32_t start : {1U, 2U, 3U}) {
                SCOPED_TRACE(testing::Message()
                             << "way " << &way - ways << (piecewise ? " in pieces" : "") << " from position " << start);
                EXPECT_TRUE(sameBytes(outputAt(way, start, piecewise), expected));
            }
        }
    }
}

// Nothing to code is no fault of the host's, wherever it comes from: raw input of no bytes, or a header without data.
// The request succeeds with an output of no frames. A Convert call needs a buffer, so one with an empty buffer has
// none.
TEST_F(VocoderPieces, AnInputWithNothingInItGivesAnOutputWithNoFramesFromEveryLocation)
{
    const Bytes noCodedFrames = oneShot(wavBufferType, Samples{});
    const Bytes emptyDataChunk = {'d', 'a', 't', 'a', 0, 0, 0, 0};
    const struct {
        const Calls& calls;
        uint32_t format;
        const Bytes& input;
        uint32_t to;
        size_t headerSize;
        uint32_t classId = vocoderClass; // a coded WAV names its own
    } ways[] = {
        {compression, ZELTYPE_FORMAT_RAW, {}, wavBufferType | coded, wavHeaderBytes},
        {compression, ZELTYPE_FORMAT_WAVE, wavFile({}), wavBufferType | coded, wavHeaderBytes},
        {decompression, ZELTYPE_FORMAT_RAW | coded, {}, wavBufferType, 44},
        {decompression, ZELTYPE_FORMAT_WAVE | coded, noCodedFrames, wavBufferType, 44, 0},
    };
    for (const auto& way : ways) {
        for (const uint32_t location : {ZELTYPE_LOCATION_FILE, ZELTYPE_LOCATION_BUFFER, ZELTYPE_LOCATION_FUNCTION}) {
            for (const bool piecewise : {false, true}) {
                if (piecewise && location == ZELTYPE_LOCATION_BUFFER && way.input.empty())
                    continue; // a Convert call needs a buffer
                SCOPED_TRACE(testing::Message() << "way " << &way - ways << " from location 0x" << std::hex << location
                                                << (piecewise ? " in pieces" : ""));
                Request request(system_);
                request.setInput(way.format | location, way.input);
                request.setOutput(way.to);
                request.dwCodecClassID = way.classId;
                if (!piecewise) {
                    EXPECT_EQ(way.calls.oneShot(&request), ZPK_OK);
                } else {
                    EXPECT_EQ(way.calls.init(&request), ZPK_OK);
                    EXPECT_EQ(way.calls.convert(&request), ZPK_OK);
                    EXPECT_EQ(way.calls.free(&request), ZPK_OK);
                }
                const Bytes output = request.output();
                EXPECT_EQ(output.size(), way.headerSize);
                EXPECT_TRUE(output.size() >= 8 && Bytes(output.end() - 8, output.end()) == emptyDataChunk);
            }
        }
    }
}

} // namespace
} // namespace test
