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

} // namespace
} // namespace test
