// Speech through a lossless codec and back: every kind of input and output, one-shot and piecewise.
#include "tests/support/toolkit.h"

#include <gmock/gmock.h>

#include <cmath>
#include <deque>
#include <numbers>

namespace test {
namespace {

// Sends generated samples through compression and decompression and compares what returns with
// what went in. The lossless codec makes most results exact, so many tests can compare bytes,
// while those that change the sampling rate allow a tolerance. One-shot tests vary formats,
// locations and codecs; the piecewise ones play a host that moves its buffers between init,
// convert and free, and mostly expect the one-shot result. Later groups cover a codec that delays
// its output, sample widths, channels and rates. Where a test alters the plugin, it does so before
// it makes the System.
constexpr size_t frame = 180;
constexpr uint32_t streamClass = 0x01000001; // one of those that the stream header can name

// Cuts at the end or pads with zeros, which is silence in 16-bit samples. The argument is a copy,
// so the caller's samples stay as they were.
Samples resized(Samples samples, size_t count)
{
    samples.resize(count);
    return samples;
}

Bytes contain(uint32_t type, const Samples& samples)
{
    // These bits hold the format, whatever location is combined with it. A type that names only a
    // location falls through to WAV.
    switch (type & 0xF0000) {
    case ZELTYPE_FORMAT_RAW:
        return bytesOf(samples);
    case ZELTYPE_FORMAT_AIFF:
        // AIFF stores samples with the high byte first, so each pair of bytes is swapped.
        return aiffFile(swappedPairs(bytesOf(samples)));
    default:
        return wavFile(bytesOf(samples));
    }
}

// The class matters for raw input, which has no header to name its codec. Callers pass 0 where the
// content names it.
Samples decoded(const System& system, uint32_t classId, uint32_t type, Bytes content)
{
    return samplesOf(decompress(system, classId, type, std::move(content)));
}

TEST(RoundTrip, AFileKeepsItsLastPartialFrameAndOtherInputsTheirWholeFrames)
{
    const System system;
    // 18077 samples: 100 whole frames and 77 samples of another.
    const Samples speech = noise(100 * frame + 77); // more than one block of a file
    // The expected result for files: 101 * 180 = 18180 samples, of which the last 103 are silence.
    // Buffers and functions lose the 77 samples instead, because their host could still deliver
    // the rest of the frame.
    const Samples padded = resized(speech, 101 * frame);
    const Samples cut = resized(speech, 100 * frame);
    // Holds references to the two vectors above, which avoids a copy for each case.
    const std::pair<uint32_t, const Samples&> cases[] = {
        {wavFileType, padded},  {rawFileType, padded},  {aiffFileType, padded}, {ZELTYPE_LOCATION_FILE, padded},
        {wavBufferType, cut},   {rawBufferType, cut},   {aiffBufferType, cut},  {ZELTYPE_LOCATION_BUFFER, cut},
        {wavFunctionType, cut}, {rawFunctionType, cut},
    };
    for (const auto& [type, expected] : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << type);
        Bytes frames = compress(system, losslessClass, type, contain(type, speech), wavFileType | coded);
        EXPECT_EQ(decoded(system, losslessClass, wavFileType | coded, frames), expected);
    }
}

TEST(RoundTrip, EveryKindOfCompressedOutputIsReadByEveryKindOfInput)
{
    const System system;
    for (const uint32_t classId : {losslessClass, oddBitsClass}) {
        // A frame of this codec is 3 samples in 54 bits, so 5001 frames make 270054 bits: 33756
        // bytes and 6 bits. The reader must not take the fill of the last byte for more data.
        const Samples speech = noise(classId == oddBitsClass ? 3 * 5001 : 100 * frame); // 5001 frames end mid-byte
        for (const uint32_t format : {ZELTYPE_FORMAT_WAVE, ZELTYPE_FORMAT_RAW}) {
            const uint32_t places[] = {ZELTYPE_LOCATION_FILE, ZELTYPE_LOCATION_BUFFER, ZELTYPE_LOCATION_FUNCTION};
            for (const uint32_t to : places) {
                // Compressed once for each kind of output and then read from each kind of place,
                // so a fault in writer or reader shows up as a row or a column of failures.
                const Bytes frames = compress(system, classId, rawBufferType, bytesOf(speech), format | to | coded);
                for (const uint32_t from : places) {
                    SCOPED_TRACE(testing::Message() << std::hex << classId << ' ' << (format | to) << ' ' << from);
                    EXPECT_EQ(decoded(system, classId, format | from | coded, frames), speech);
                }
            }
        }
    }
}

TEST(RoundTrip, EveryKindOfPcmOutputHoldsTheSamples)
{
    const System system;
    const Bytes pcm = bytesOf(noise(100 * frame));
    const Bytes frames = compress(system, losslessClass, rawBufferType, pcm, wavBufferType | coded);
    // Class 0 and a type without format or coded bit: the codec has to be found from the WAV
    // header alone.
    const auto output = [&](uint32_t type) { return decompress(system, 0, ZELTYPE_LOCATION_BUFFER, frames, type); };
    const auto after = [](size_t header, const Bytes& file) { return Bytes(file.begin() + header, file.end()); };

    for (const uint32_t type : {rawFileType, rawBufferType, rawFunctionType})
        EXPECT_EQ(output(type), pcm) << std::hex << type;
    for (const uint32_t type : {wavFileType, wavBufferType})
        EXPECT_EQ(output(type), wavFile(pcm)) << std::hex << type;
    // Only what follows the 86 header bytes is compared here, with the byte order turned round.
    for (const uint32_t type : {aiffFileType, aiffBufferType})
        EXPECT_EQ(after(86, output(type)), swappedPairs(pcm)) << std::hex << type;
    // A function cannot be rewound to complete its header, so the sizes there stay placeholders
    // and only the data after the 44 bytes can be compared.
    EXPECT_EQ(after(44, output(wavFunctionType)), pcm);
}

TEST(RoundTrip, FramesOf54BitsFollowOneAnotherWithoutPadding)
{
    const System system;
    Request request(system);
    request.setInput(rawBufferType, bytesOf({0x0201, 0x0403, 0x0605, 1, 0, 0}));
    request.setOutput(rawBufferType | coded);
    request.dwCodecClassID = oddBitsClass;
    ASSERT_EQ(cmpQuistelCompress(&request), ZPK_OK);
    // Here each frame is its 6 PCM bytes and then six 1 bits, filled from the low end of a byte.
    // The first frame ends in 0x3F; the next starts at bit 6 with the 1 of its first sample, which
    // makes 0x7F. Its own six 1 bits fall into the top of 0xC0 and the bottom of 0x0F.
    EXPECT_EQ(request.output(), (Bytes{1, 2, 3, 4, 5, 6, 0x7F, 0, 0, 0, 0, 0, 0xC0, 0x0F}));
    // Two frames are 108 bits, 13 bytes and 4 bits.
    EXPECT_EQ(request.bOutputPartialByte, 4);
}

TEST(RoundTrip, AFunctionMayDeliverAnyNumberOfBytesAtATime)
{
    const System system;
    const Samples speech = noise(3 * 401);
    // One, five and seven bytes cut through samples and frames. 2047 is less than either whole
    // input, 2406 bytes of PCM and 2707 coded, so the last read comes up short.
    for (const uint32_t readSize : {1, 5, 7, 2047}) {
        Request encode(system);
        encode.setInput(rawFunctionType, bytesOf(speech));
        encode.setOutput(rawFunctionType | coded);
        Request decode(system);
        decode.setOutput(rawFunctionType);
        // Both ends are raw, so neither request can learn the class from its data.
        encode.dwCodecClassID = decode.dwCodecClassID = oddBitsClass;
        encode.readSize = decode.readSize = readSize;

        ASSERT_EQ(cmpQuistelCompress(&encode), ZPK_OK);
        // Has to wait until the encoder has run, since its output is the input here.
        decode.setInput(rawFunctionType | coded, encode.output());
        ASSERT_EQ(dcmpQuistelDecompress(&decode), ZPK_OK);
        EXPECT_EQ(samplesOf(decode.output()), speech) << readSize;
    }
}

TEST(RoundTrip, FramesMayBeLargerThanAFunctionsUsualBuffer)
{
    TestPlugin plugin;
    plugin.offerOnly({});
    // One frame is 1500 samples, 3000 bytes, so the buffers in front of the functions must grow
    // with the codec.
    plugin.setup().addCodec(codecService(0, losslessClass, 1500));
    const System system;
    const Bytes pcm = bytesOf(noise(4 * 1500));
    const Bytes frames = compress(system, losslessClass, rawFunctionType, pcm, wavFunctionType | coded);
    EXPECT_EQ(decompress(system, 0, wavFunctionType | coded, frames, rawFunctionType), pcm);
}

// ---- Piecewise ----

struct Calls {
    decltype(&cmpZelInit) init, convert, free;
};
const Calls compression{cmpZelInit, cmpZelConvert, cmpZelFree};
const Calls decompression{dcmpZelInit, dcmpZelConvert, dcmpZelFree};

// A host that hands over `step` more raw bytes at a time and empties its output buffer after each call. It keeps
// what was not consumed, and the byte that is partly filled. Its buffers are exact, for the sanitizer's sake.
Bytes inPieces(Request& request, const Calls& calls, const Bytes& content, size_t step)
{
    EXPECT_EQ(calls.init(&request), ZPK_OK);
    // Kept because the host uses this one buffer throughout and empties it by hand after each
    // convert.
    auto* const outputBuffer = static_cast<uint8_t*>(request.lpOutputLocation);
    Bytes result;
    Bytes piece;
    // Both are offsets into the whole content: up to where the codec has read, and up to where the
    // host has handed over.
    for (size_t consumed = 0, offered = 0; offered < content.size();) {
        offered = std::min(offered + step, content.size());
        // Starts at what was not consumed, so leftover bytes are offered again in front of the new
        // ones. The new vector may lie elsewhere, which is why the location is set every time.
        piece = Bytes(content.begin() + consumed, content.begin() + offered);
        request.lpInputLocation = piece.data();
        request.dwInputSize = static_cast<uint32_t>(piece.size());
        request.dwInputPosition = 0;
        // Repeats until a call gives no whole byte, as one piece of input may fill the output
        // buffer several times. Stopping earlier would leave input that could already be
        // converted.
        for (bool produced = true; produced;) {
            EXPECT_EQ(calls.convert(&request), ZPK_OK);
            const uint32_t fill = request.dwOutputPosition;
            result.insert(result.end(), outputBuffer, outputBuffer + fill);
            // The unfinished byte lies just past the counted ones. The next call goes on filling
            // it at position 0, so it is moved there before the position is reset.
            if (request.bOutputPartialByte != 0)
                outputBuffer[0] = outputBuffer[fill];
            request.dwOutputPosition = 0;
            produced = fill != 0;
        }
        // The position runs on over all the calls of the inner loop, so it is added once, after
        // the loop.
        consumed += request.dwInputPosition;
    }
    EXPECT_EQ(calls.free(&request), ZPK_OK);
    // Free may add output of its own, such as the last partly filled byte, so the buffer is
    // emptied once more.
    result.insert(result.end(), outputBuffer, outputBuffer + request.dwOutputPosition);
    return result;
}

TEST(Piecewise, GivesWhatOneShotGivesWhateverTheBufferSizes)
{
    // Steps and buffer sizes are in bytes and lie at or near frame limits: 360 holds exactly one
    // lossless frame, 719 is a byte short of two, 1081 a byte over three. Odd steps split samples.
    const struct {
        uint32_t classId, rate, step, codedBuffer, pcmBuffer;
        bool needsWholeFrame;
    } cases[] = {
        {losslessClass, 8000, 97, 360, 360, true},
        {losslessClass, 8000, 1001, 719, 1081, false},
        {oddBitsClass, 8000, 1, 8, 6, true},
        {oddBitsClass, 8000, 101, 15, 11, false},
        {lookAheadClass, 8000, 359, 361, 361, true},
        {losslessClass, 11025, 333, 500, 499, true},
        {losslessClass, 44100, 4099, 360, 1986, false},
        {oddBitsClass, 16000, 13, 9, 13, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << &c - cases);
        // A new plugin for each case, because the flag set below must not carry over and must be
        // in place before the System is made.
        TestPlugin plugin;
        for (ServiceSetup& service : plugin.setup().services)
            service.needsWholeFrame = c.needsWholeFrame;
        const System system;

        // Runs one direction both ways and returns the bytes, so that the compressed result can
        // feed the decompression.
        const auto bothWays = [&](const Calls& calls, auto oneShot, uint32_t from, const Bytes& content, uint32_t to,
                                  uint32_t bufferSize) {
            Request whole(system);
            Request pieces(system);
            for (Request* request : {&whole, &pieces}) {
                request->setInput(from, content);
                // The one-shot request has to take everything in one call, so it gets the largest
                // buffer, while the other gets the tight one under test.
                request->setOutput(to, request == &whole ? Request::largestBuffer : bufferSize);
                request->dwCodecClassID = c.classId;
                request->dwInputSamplingRate = request->dwOutputSamplingRate = c.rate;
            }
            EXPECT_EQ(oneShot(&whole), ZPK_OK);
            Bytes result = inPieces(pieces, calls, content, c.step);
            // Rounds up to an even count, so 1357 bytes become 1358 and an even count stays as it
            // is.
            result.resize((result.size() + 1) / 2 * 2); // as a one-shot call pads it
            EXPECT_EQ(result, whole.output());
            return result;
        };
        // 603 samples are 201 whole frames of the 54-bit codec, and they end 6 bits into a byte.
        // 6000 is no multiple of 180, so some input is left over.
        const Bytes pcm = bytesOf(noise(c.classId == oddBitsClass ? 603 : 6000));
        const Bytes frames =
            bothWays(compression, cmpQuistelCompress, rawBufferType, pcm, rawBufferType | coded, c.codedBuffer);
        const Bytes back =
            bothWays(decompression, dcmpQuistelDecompress, rawBufferType | coded, frames, rawBufferType, c.pcmBuffer);
        // Two empty results would also be equal, so this makes sure that data really came through.
        EXPECT_GT(back.size(), pcm.size() / 2);
    }
}

// A host that takes each output buffer away once a call has filled it and offers a fresh one of the same size, and
// at the end hands the first back to have its header completed. The input is one buffer. Gives the buffers joined.
Bytes inFreshBuffers(Request& request, const Calls& calls, uint32_t bufferSize)
{
    // A deque does not move its elements when it grows at the end, so the first buffer is still in
    // place when it is handed back.
    std::deque<Bytes> buffers;
    std::vector<uint32_t> fills;
    const auto offerFreshBuffer = [&] {
        request.lpOutputLocation = buffers.emplace_back(bufferSize).data();
        request.dwOutputSize = bufferSize;
        request.dwOutputPosition = 0;
    };
    offerFreshBuffer();
    EXPECT_EQ(calls.init(&request), ZPK_OK);
    // The first buffer already holds what init wrote, so its starting fill is that position; later
    // buffers start at 0. The limit of 1000 ends the loop if convert should never report that it
    // is done.
    for (uint32_t start = request.dwOutputPosition; buffers.size() < 1000; start = 0) {
        EXPECT_EQ(calls.convert(&request), ZPK_OK);
        fills.push_back(+request.dwOutputPosition);
        // Input used up is not enough, since output may still be waiting. A call that also adds
        // nothing shows that the end is reached.
        if (request.dwInputPosition == request.dwInputSize && fills.back() == start)
            break;
        offerFreshBuffer();
    }

    // Free completes the header in whatever buffer the request points to, so it must be the first
    // one again, with its position as it stood.
    request.lpOutputLocation = buffers.front().data();
    request.dwOutputPosition = fills.front();
    EXPECT_EQ(calls.free(&request), ZPK_OK);
    EXPECT_EQ(+request.dwOutputPosition, fills.front()); // the close adds nothing to the middle of the output

    Bytes joined;
    // Goes by the fills, as a loop ended by its limit has offered one more buffer than it filled.
    // Only the filled part of each counts.
    for (size_t i = 0; i < fills.size(); ++i)
        joined.insert(joined.end(), buffers[i].begin(), buffers[i].begin() + fills[i]);
    return joined;
}

TEST(Piecewise, TheHeaderCompletedInTheFirstBufferDescribesAllOfThem)
{
    const System system;
    const Bytes pcm = bytesOf(noise(30 * frame));
    const Bytes frames = compress(system, losslessClass, rawBufferType, pcm, rawBufferType | coded);
    const struct {
        const char* what;
        const Calls& calls;
        decltype(&cmpQuistelCompress) oneShot;
        uint32_t from;
        const Bytes& input;
        uint32_t to;
    } ways[] = {
        {"compression to coded WAV", compression, cmpQuistelCompress, rawBufferType, pcm, wavBufferType | coded},
        {"decompression to WAV", decompression, dcmpQuistelDecompress, rawBufferType | coded, frames, wavBufferType},
        {"decompression to AIFF", decompression, dcmpQuistelDecompress, rawBufferType | coded, frames, aiffBufferType},
    };
    // 400 holds the header and no frame after it, so that every frame comes in a later buffer.
    for (const uint32_t bufferSize : {400U, 1000U, 1081U, Request::largestBuffer}) {
        // With PCM WAV the header's 44 bytes and one frame of 360 make 404, so in a buffer of 400
        // the first convert can add nothing, and that must not end the run.
        for (const auto& way : ways) {
            SCOPED_TRACE(testing::Message() << way.what << ", buffers of " << bufferSize);
            Request whole(system);
            Request pieces(system);
            for (Request* request : {&whole, &pieces}) {
                request->setInput(way.from, way.input);
                request->setOutput(way.to);
                request->dwCodecClassID = losslessClass;
            }
            ASSERT_EQ(way.oneShot(&whole), ZPK_OK);
            // The one-shot output has its sizes completed, so equality also proves that the header
            // counts the data of all the buffers, not just of the first.
            EXPECT_EQ(inFreshBuffers(pieces, way.calls, bufferSize), whole.output());
        }
    }
}

TEST(Piecewise, EachStreamBufferBeginsOnAByteBoundaryAndMayTakeSeveralCalls)
{
    TestPlugin plugin;
    plugin.setup().addCodec(codecService(0, streamClass, 3, 54));
    const System system;
    // 45 samples are 15 frames of three, or 90 bytes of PCM.
    const Samples speech = noise(3 * 15);
    const Bytes pcm = bytesOf(speech);

    // Five frames to a packet, which leaves 6 bits in its last byte.
    Request encode(system);
    encode.setInput(rawBufferType, pcm);
    encode.setOutput(streamType);
    encode.dwCodecClassID = streamClass;
    ASSERT_EQ(cmpZelInit(&encode), ZPK_OK);
    std::vector<Bytes> packets;
    for (const uint32_t end : {30, 60, 90}) {
        // The input buffer stays the same and only its visible end moves on, 30 bytes or five
        // frames at a time. The position carries on from the last call.
        encode.dwInputSize = end;
        ASSERT_EQ(cmpZelConvert(&encode), ZPK_OK);
        // Five frames are 270 bits, 33 bytes and 6 bits. The last byte is closed and counted,
        // making 34, so that the next packet can start on a byte of its own.
        EXPECT_EQ(encode.bOutputPartialByte, 0);
        // The stream header of 24 bytes goes out once, in front of the first packet.
        EXPECT_EQ(+encode.dwOutputPosition, packets.empty() ? 24U + 34U : 34U);
        packets.push_back(encode.output());
        encode.dwOutputPosition = 0;
    }
    EXPECT_EQ(cmpZelFree(&encode), ZPK_OK);

    // Two frames to a call, so that calls end in the middle of a byte.
    Request decode(system);
    decode.setInput(streamType, packets[0]);
    decode.setOutput(rawBufferType, 12);
    ASSERT_EQ(dcmpZelInit(&decode), ZPK_OK);
    Samples result;
    for (const Bytes& packet : packets) {
        // The first packet was set before init, which needs its header. Setting it again would
        // offer the header a second time as if it were frames.
        if (&packet != &packets[0])
            decode.setInput(streamType, packet);
        // A buffer of 12 bytes takes two frames of 6, so five frames need calls of 2, 2 and 1.
        // After the first call the reader stands at bit 108, 4 bits into a byte, and has to
        // remember that.
        for (int call = 0; call < 3; ++call) {
            ASSERT_EQ(dcmpZelConvert(&decode), ZPK_OK);
            const Samples piece = samplesOf(decode.output());
            result.insert(result.end(), piece.begin(), piece.end());
            decode.dwOutputPosition = 0;
        }
    }
    EXPECT_EQ(dcmpZelFree(&decode), ZPK_OK);
    EXPECT_EQ(result, speech);

    // The same stream in one-shot calls. Class 0 shows that the stream header names the codec.
    EXPECT_EQ(decoded(system, 0, streamType, compress(system, streamClass, rawFileType, pcm, streamType)), speech);
}

TEST(Piecewise, APausedInputFunctionIsReadAgainByTheNextCall)
{
    const System system;
    const Bytes pcm = bytesOf(noise(20 * frame));
    Request request(system);
    request.setInput(rawFunctionType | coded, pcm);
    request.setOutput(wavFileType);
    request.dwCodecClassID = losslessClass;
    int reads = 0;
    request.onInputMessage = [&](uint32_t message) {
        // Counts reads alone, as other messages skip the increment. Only the second read pauses;
        // when the next convert asks again, the count is 3 and the data flows.
        return message == ZELSTREAM_READ && ++reads == 2 ? ZPKERR_PAUSED : 0;
    };

    ASSERT_EQ(dcmpZelInit(&request), ZPK_OK);
    EXPECT_EQ(dcmpZelConvert(&request), ZPKERR_PAUSED);
    EXPECT_EQ(dcmpZelConvert(&request), ZPK_OK);
    EXPECT_EQ(dcmpZelFree(&request), ZPK_OK);
    // The output equals an unbroken run, so what was read before the pause was neither lost nor
    // repeated.
    EXPECT_EQ(request.output(), wavFile(pcm));
}

TEST(Piecewise, FreeCompletesTheHeaderOnlyInABufferThatHasOne)
{
    const System system;
    const Bytes pcm = bytesOf(noise(4 * frame));
    for (const bool headerAtHand : {true, false}) {
        Request request(system);
        request.setInput(rawBufferType | coded, pcm);
        request.setOutput(wavBufferType);
        request.dwCodecClassID = losslessClass;
        ASSERT_EQ(dcmpZelInit(&request), ZPK_OK);
        EXPECT_EQ(+request.dwOutputPosition, 44U);
        // Swaps the buffer that holds the header from init for a new one, as a host would that has
        // already sent the header on.
        if (!headerAtHand)
            request.setOutput(wavBufferType);
        ASSERT_EQ(dcmpZelConvert(&request), ZPK_OK);

        EXPECT_EQ(dcmpZelFree(&request), headerAtHand ? ZPK_OK : ZPKERR_REWRITE_HEADER);
        // Without the header at hand free must report that and leave the samples alone. Writing
        // the sizes anyway would overwrite the first PCM bytes.
        EXPECT_EQ(request.output(), headerAtHand ? wavFile(pcm) : pcm);
        EXPECT_TRUE(request.hZelInstance == nullptr);
    }
}

// ---- Look-ahead ----

TEST(LookAhead, AFileComesBackWithoutTheCodecsDelayAndWithItsEnd)
{
    const System system;
    // Exactly one frame, whole frames, one sample over, and one sample short of a frame.
    for (const size_t count : {frame, 10 * frame, 10 * frame + 1, 100 * frame + 179}) {
        for (const uint32_t from : {wavFileType, rawFileType, aiffFileType}) {
            for (const uint32_t to : {wavFileType, rawBufferType, rawFunctionType}) {
                SCOPED_TRACE(testing::Message() << count << std::hex << ' ' << from << ' ' << to);
                const Samples speech = noise(count);
                const Bytes frames = compress(system, lookAheadClass, from, contain(from, speech), to | coded);
                const Samples result = decoded(system, lookAheadClass, to | coded, frames);
                // Nothing may be missing at the end, and less than two frames may be added. For
                // 180 samples the result lies between 180 and 539.
                ASSERT_GE(result.size(), count);
                EXPECT_LT(result.size(), count + 2 * frame);
                // Compared from the first sample on, so a remaining delay would show at once;
                // whatever was added must be silence.
                EXPECT_EQ(result, resized(speech, result.size()));
            }
        }
    }
}

TEST(LookAhead, ABufferIsNeitherPrimedNorDrained)
{
    const System system;
    Samples speech = noise(10 * frame);
    const Bytes frames = compress(system, lookAheadClass, rawBufferType, bytesOf(speech), rawBufferType | coded);
    // With a buffer the delay stays: as many zeros as the codec looks ahead come first, and the
    // same number of samples at the end never come out.
    speech.insert(speech.begin(), lookAheadSamples, 0);
    EXPECT_EQ(samplesOf(frames), resized(speech, 10 * frame));
}

TEST(LookAhead, MayBeLongerThanTheBufferOfAnOutputFunction)
{
    ServiceSetup service = codecService(0, lookAheadClass);
    // Eight frames, 2880 bytes, have to go through the codec before the first frame that counts.
    service.info.primingFrames = 8;
    service.info.primingSilence = 50;
    TestPlugin plugin;
    plugin.offerOnly({});
    plugin.setup().addCodec(service);
    const System system;

    const Samples speech = noise(20 * frame);
    const Bytes frames = compress(system, lookAheadClass, rawFileType, bytesOf(speech), wavFunctionType | coded);
    // Twenty frames return as 21, the last one silent, and none of the frames used for priming
    // shows up in front.
    EXPECT_EQ(decoded(system, 0, wavBufferType | coded, frames), resized(speech, 21 * frame));
}

// ---- Sample formats and rates ----

TEST(Formats, EightBitSamplesAreWidenedPaddedWithSilenceAndNarrowedAgain)
{
    const System system;
    Samples speech = noise(3 * frame + 5);
    Bytes signedBytes;
    Bytes unsignedBytes;
    for (int16_t& sample : speech) {
        // With its low byte cleared, a sample fits into 8 bits without loss, so the later
        // comparisons can be exact.
        sample &= ~0xFF;
        signedBytes.push_back(static_cast<uint8_t>(sample >> 8));
        // Turns a signed byte into one centred on 0x80. The sample 0x1234 becomes 0x1200, which
        // gives 0x12 signed and 0x92 unsigned.
        unsignedBytes.push_back(signedBytes.back() ^ 0x80);
    }

    // WAV and raw hold unsigned bytes, AIFF signed ones, so each container must be widened in its
    // own way to reach the same samples.
    const std::pair<uint32_t, Bytes> inputs[] = {{wavFileType, wavFile(unsignedBytes, {.bits = 8})},
                                                 {rawFileType, unsignedBytes},
                                                 {aiffFileType, aiffFile(signedBytes, {.bits = 8})}};
    for (const uint32_t classId : {losslessClass, lookAheadClass}) {
        for (const auto& [type, content] : inputs) {
            Request request(system);
            request.setInput(type, content);
            // Raw input has no header to give the width, so the request must. For the others 0
            // leaves it to the header.
            request.wInputBytesPerSample = type == rawFileType ? 8 : 0;
            request.setOutput(rawBufferType | coded);
            request.dwCodecClassID = classId;
            ASSERT_EQ(cmpQuistelCompress(&request), ZPK_OK);
            // 545 samples are filled up to 720 with zeros. For unsigned input that means padding
            // with 0x80; zero bytes would widen to the lowest sample value.
            EXPECT_EQ(samplesOf(request.output()), resized(speech, 4 * frame)) << std::hex << classId << ' ' << type;
        }
    }

    for (const uint32_t type : {rawBufferType, aiffBufferType}) {
        Request request(system);
        request.setInput(rawBufferType | coded, bytesOf(speech));
        request.setOutput(type);
        request.dwCodecClassID = losslessClass;
        request.wOutputBytesPerSample = 1;
        ASSERT_EQ(dcmpQuistelDecompress(&request), ZPK_OK);
        const Bytes output = request.output();
        const Bytes& expected = type == rawBufferType ? unsignedBytes : signedBytes;
        // Counting back 540 bytes from the end steps over a header of any length. The 5 samples
        // beyond the third frame are dropped, since the input is a buffer.
        EXPECT_EQ(Bytes(output.end() - 3 * frame, output.end()), Bytes(expected.begin(), expected.end() - 5));
    }
}

TEST(Formats, AStereoCodecKeepsItsChannelsApartAtAnotherRate)
{
    // Room for both channels in a frame: 2 * 180 samples of 16 bits are 5760 bits.
    ServiceSetup service = codecService(0, lookAheadClass, frame, 2 * frame * 16);
    service.info.channels = 2;
    service.info.primingFrames = 1;
    service.info.primingSilence = 60;
    TestPlugin plugin;
    plugin.offerOnly({});
    plugin.setup().addCodec(service);
    const System system;

    // Constant levels far apart: swapped or mixed channels would be off by thousands, against a
    // tolerance of 10.
    Samples stereo;
    for (int i = 0; i < 4001; ++i)
        stereo.insert(stereo.end(), {5000, -3000});
    const Bytes file = wavFile(bytesOf(stereo), {.rate = 11025, .channels = 2});
    Request request(system);
    request.setInput(wavFileType | coded, compress(system, lookAheadClass, wavFileType, file, wavFileType | coded));
    request.setOutput(rawBufferType);
    request.dwOutputSamplingRate = 11025;
    ASSERT_EQ(dcmpQuistelDecompress(&request), ZPK_OK);

    const Samples result = samplesOf(request.output());
    // Half the samples, as the result is interleaved. Resampling twice and whole frames make the
    // length inexact.
    EXPECT_NEAR(static_cast<double>(result.size()) / 2, 4001, 500);
    // Skips both ends, where filters and padding disturb the level, and looks at pairs 800 to
    // 3499. An index has the same parity in both vectors, so left is compared with left.
    for (size_t i = 1600; i < 7000; ++i)
        ASSERT_NEAR(result[i], stereo[i], 10) << i;
}

// How far samples stray from the tone of that frequency and amplitude that fits them best. A sample lost or repeated
// anywhere shifts the phase of all that follow, and shows as a large figure.
double strayFromTone(std::span<const int16_t> samples, double hertz, uint32_t rate, double amplitude)
{
    // Radians from one sample to the next.
    const double step = 2 * std::numbers::pi * hertz / rate;
    double sine = 0;
    double cosine = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        sine += samples[i] * std::sin(step * static_cast<double>(i));
        cosine += samples[i] * std::cos(step * static_cast<double>(i));
    }
    // A tone sin(x + phase) is cos(phase) * sin(x) + sin(phase) * cos(x), so the two sums stand in
    // the ratio of the phase's cosine and sine. The amplitude is not fitted, so a wrong level
    // counts as straying too.
    const double phase = std::atan2(cosine, sine);
    double worst = 0;
    for (size_t i = 0; i < samples.size(); ++i)
        worst = std::max(worst, std::abs(samples[i] - amplitude * std::sin(step * static_cast<double>(i) + phase)));
    return worst;
}

TEST(Rates, AToneIsCompressedUnbrokenThroughPriming)
{
    const System system;
    for (const uint32_t classId : {losslessClass, lookAheadClass}) {
        for (const uint32_t rate : {11025, 16000, 44100}) {
            for (const uint32_t to : {rawFileType, rawFunctionType}) {
                SCOPED_TRACE(testing::Message() << rate << std::hex << ' ' << classId << ' ' << to);
                // A quarter of a second at the input rate, about 2000 samples at 8000.
                const Bytes file = aiffFile(swappedPairs(bytesOf(tone(1000, rate, rate / 4))), {.rate = rate});
                const Samples result = samplesOf(compress(system, classId, aiffFileType, file, to | coded));
                ASSERT_NEAR(static_cast<double>(result.size()), 2000 + frame / 2, 1.5 * frame);
                // Leaves out the edges and checks 1600 samples, 200 full periods of 8. One sample
                // lost would shift the rest by an eighth of a period, far beyond 150.
                EXPECT_LT(strayFromTone(std::span(result).subspan(200, 1600), 1000, 8000, 10000), 150);
            }
        }
    }
}

// The priming pass reads a few samples ahead of the frames, which must be neither misread nor read twice.
TEST(Rates, PrimingFeedsTheResamplerTheSameSamplesAsARunWould)
{
    const System system;
    constexpr uint32_t rate = 44100;
    // The silence that priming puts before the speech, converted from the codec's 8000 to the
    // file's rate. Multiplying first keeps the fraction until the one rounding at the end.
    constexpr size_t leadIn = (frame - lookAheadSamples) * rate / 8000;
    Samples speech = noise(8000);
    const Bytes file = aiffFile(swappedPairs(bytesOf(speech)), {.rate = rate});
    const Samples primed = samplesOf(compress(system, lookAheadClass, aiffFileType, file, rawBufferType | coded));

    // A buffer is not primed, so the same silence is put in front by hand to give the resampler
    // identical input.
    speech.insert(speech.begin(), leadIn, 0);
    const Bytes buffer = wavFile(bytesOf(speech), {.rate = rate});
    const Samples plain = samplesOf(compress(system, lookAheadClass, wavBufferType, buffer, rawBufferType | coded));
    // Keeps the subtraction below from wrapping and the comparison from being nearly empty.
    ASSERT_GT(plain.size(), 5 * frame);
    // The unprimed run still has the first frame, which priming holds back, so it is skipped here.
    EXPECT_EQ(resized(primed, plain.size() - frame), Samples(plain.begin() + frame, plain.end()));
}

TEST(Rates, AToneIsDecompressedUnbrokenAtAnySpeakingRate)
{
    const System system;
    constexpr double hertz = 400; // nine periods to a frame, so that repeated and dropped frames join up
    for (const uint32_t rate : {4000, 11025, 16000, 44100}) {
        for (const float warp : {1.0F, 0.5F, 2.0F}) {
            SCOPED_TRACE(testing::Message() << rate << ' ' << warp);
            Request request(system);
            request.setInput(rawBufferType | coded, bytesOf(tone(hertz, 8000, 16 * frame)));
            request.setOutput(rawFunctionType);
            request.dwCodecClassID = losslessClass;
            request.dwOutputSamplingRate = rate;
            // Changes the length and not the pitch: 16 frames become 8 at 0.5 and 32 at 2.0, and
            // the tone must still measure 400 Hz.
            request.fWarpedLengthFactor = warp;
            ASSERT_EQ(dcmpQuistelDecompress(&request), ZPK_OK);

            const Samples result = samplesOf(request.output());
            // The length of a frame at the output rate, about 248.06 samples at 11025. It is kept
            // as a fraction so that the error does not add up over 32 frames.
            const double outputFrame = frame * rate / 8000.0;
            // Allows the result to be about one frame short but hardly any longer: for a factor of
            // 1, between 14.9 and 16.1 frames.
            ASSERT_NEAR(static_cast<double>(result.size()) / outputFrame, 16 * warp - 0.5, 0.6);
            // Passes over the first two frames, in which the output is still settling.
            const auto settled = std::span(result).subspan(static_cast<size_t>(2 * outputFrame));
            EXPECT_LT(strayFromTone(settled, hertz, rate, 10000), 150);
        }
    }
}

} // namespace
} // namespace test
