// Requests with the delivered vocoder that a host is likely to get wrong: rates, first buffers and type words.
#include "tests/support/speech/signals.h"
#include "tests/support/speech/vocoder.h"
#include "tests/support/toolkit.h"

#include <gmock/gmock.h>

namespace test {
namespace {

using testing::HasSubstr;
using testing::Not;

class VocoderRequests : public testing::Test {
protected:
    Bytes codedWav() const
    {
        return compress(system_, vocoderClass, wavBufferType, wavFile(bytesOf(speech("reader"))),
                        wavBufferType | coded);
    }

    System system_{TEST_BIN_DIR};
};

std::string textOf(decltype(&qsGetStringFromError) function, uint16_t code, uint32_t secondary)
{
    std::string text(ZPK_ERROR_TEXT_SIZE, '\0');
    text.resize(static_cast<size_t>(function(code, secondary, text.data())));
    return text;
}

TEST_F(VocoderRequests, ARateThatDoesNotConvertFailsWithACodeThatExplainsItself)
{
    const struct {
        bool compressing;
        uint32_t rate;
        uint16_t code;
        uint32_t secondary;
    } cases[] = {
        {true, 12345, ZPKERR_RESAMPLER, 6},
        {true, 96000, ZPKERR_RESAMPLER, 6},
        {false, 12345, ZPKERR_OUTPUT_RATE, 12345},
        {false, 6000, ZPKERR_OUTPUT_RATE, 6000},
    };
    const Bytes compressed = codedWav();
    for (const auto& [compressing, rate, code, secondary] : cases) {
        SCOPED_TRACE(testing::Message() << (compressing ? "compression from " : "decompression to ") << rate);
        Request request(system_);
        if (compressing) {
            request.setInput(wavBufferType, wavFile(bytesOf(speech("reader")), {.rate = rate}));
            request.setOutput(rawBufferType | coded);
            request.dwCodecClassID = vocoderClass;
            EXPECT_EQ(cmpQuistelCompress(&request), code);
        } else {
            request.setInput(wavBufferType | coded, compressed);
            request.setOutput(rawBufferType);
            request.dwOutputSamplingRate = rate;
            EXPECT_EQ(dcmpQuistelDecompress(&request), code);
        }
        EXPECT_EQ(+request.dwSecondaryReturnCode, secondary);
        EXPECT_THAT(textOf(qsGetStringFromError, code, secondary),
                    HasSubstr(compressing ? "(the converter's code is 6)" : "value (" + std::to_string(rate) + ")"));
        EXPECT_THAT(textOf(qsUserStringFromError, code, secondary), HasSubstr("sampling rate"));
    }
}

// Init primes the codec with the start of a file, and the first frame that this gives must fit after the header: 74
// bytes of WAV here, and 54 bits.
TEST_F(VocoderRequests, AFileIsCompressedInPiecesFromAFirstBufferThatHoldsTheHeaderAndAFrame)
{
    const struct {
        uint32_t from;
        uint32_t to;
        uint32_t size;
        uint16_t code;
    } cases[] = {
        {wavFileType, wavBufferType | coded, 73, ZPKERR_OUTPUT_TOO_SMALL},
        {wavFileType, wavBufferType | coded, 74, ZPKERR_OUTPUT_FULL},
        {wavFileType, wavBufferType | coded, 80, ZPKERR_OUTPUT_FULL},
        {wavFileType, wavBufferType | coded, 81, ZPK_OK},
        {wavFileType, rawBufferType | coded, 6, ZPKERR_OUTPUT_FULL},
        {wavFileType, rawBufferType | coded, 7, ZPK_OK},
        {rawFileType, wavBufferType | coded, 80, ZPKERR_OUTPUT_FULL},
        {rawFileType, wavBufferType | coded, 81, ZPK_OK},
        {wavBufferType, wavBufferType | coded, 74, ZPK_OK},
        {wavBufferType, rawBufferType | coded, 1, ZPK_OK},
    };
    const Samples reader = speech("reader");
    for (const uint32_t rate : {8000, 16000}) {
        for (const auto& [from, to, size, code] : cases) {
            SCOPED_TRACE(testing::Message()
                         << std::hex << from << " to " << to << std::dec << " in " << size << " bytes at " << rate);
            Request request(system_);
            if (from == rawFileType) {
                request.setInput(from, bytesOf(reader));
                request.dwInputSamplingRate = rate;
            } else {
                request.setInput(from, wavFile(bytesOf(reader), {.rate = rate}));
            }
            request.dwCodecClassID = vocoderClass;
            request.setOutput(to, size);
            EXPECT_EQ(cmpZelInit(&request), code);
            EXPECT_EQ(cmpZelFree(&request), ZPK_OK);
        }
    }
}

// Only an input named compressed has its controls checked. A recognised one hands them to the codec and the voice
// effect as they are, which apply what they can: a relative pitch cut to whole semitones within 24, an absolute one
// within the codec's pitch range (50 to 400 Hz here, wider than the checked 70 to 400). The rest plays at normal speed
// and pitch. A type word that names compressed speech must name its format too.
TEST_F(VocoderRequests, TheTypeWordDecidesWhatIsCheckedAndWhatIsRecognised)
{
    const struct {
        uint32_t type;
        float warp;
        float semitones;
        float hertz; // nonzero: in place of the semitones
        uint16_t code;
        bool normal = true;
    } cases[] = {
        {wavBufferType | coded, 10, 0, 0, ZPKERR_WARP_TOO_LARGE},
        {wavBufferType | coded, 0, 100, 0, ZPKERR_RELATIVE_PITCH_TOO_HIGH},
        {wavBufferType | coded, 0, 0, 60, ZPKERR_ABSOLUTE_PITCH_TOO_LOW},
        {ZELTYPE_LOCATION_BUFFER, 10, 0, 0, ZPK_OK},
        {ZELTYPE_LOCATION_BUFFER, 0.1F, 0, 0, ZPK_OK},
        {ZELTYPE_LOCATION_BUFFER, 0, 100, 0, ZPK_OK},
        {ZELTYPE_LOCATION_BUFFER, 0, 24.5F, 0, ZPK_OK, false},
        {ZELTYPE_LOCATION_BUFFER, 0, 0, 60, ZPK_OK, false},
        {ZELTYPE_LOCATION_BUFFER, 0, 0, 45, ZPK_OK},
        {ZELTYPE_LOCATION_BUFFER, 0, 0, 450, ZPK_OK},
        {ZELTYPE_LOCATION_FILE, 10, -100, 0, ZPK_OK},
        {ZELTYPE_LOCATION_BUFFER | coded, 0, 0, 0, ZPKERR_INPUT_TYPE},
        {ZELTYPE_LOCATION_FILE | coded, 0, 0, 0, ZPKERR_INPUT_TYPE},
    };
    const Bytes compressed = codedWav();
    const Bytes normal = decompress(system_, 0, wavBufferType | coded, compressed, rawBufferType);
    for (const auto& [type, warp, semitones, hertz, code, playsNormally] : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << type << std::dec << ", warp " << warp << ", " << semitones
                                        << " semitones, " << hertz << " Hz");
        Request request(system_);
        request.setInput(type, compressed);
        request.setOutput(rawBufferType);
        request.fWarpedLengthFactor = warp;
        request.fRelativePitch = semitones;
        request.fAbsolutePitch = hertz;
        request.wPitchMode = hertz != 0 ? ZPK_PITCH_ABSOLUTE : ZPK_PITCH_RELATIVE;
        ASSERT_EQ(dcmpQuistelDecompress(&request), code);
        if (code == ZPK_OK) {
            EXPECT_EQ(request.output() == normal, playsNormally);
        }
    }
}

} // namespace
} // namespace test
