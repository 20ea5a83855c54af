// What a host sees of a request in either direction: statuses, refusals, and failures that must not pass for success.
#include "tests/support/toolkit.h"

#include <gmock/gmock.h>

namespace test {
namespace {

using testing::ElementsAre;

// Puts the same scenarios to compression and decompression and checks what comes back to the
// caller. A Direction holds one side's entry points, type bits and status codes, and describe()
// fills a Request from it. A test then hooks a callback or spoils a field, runs either the
// one-shot call or init, convert and free in that order, and compares return code, secondary code,
// output and instance handle. The Pipeline fixture checks after each test that no plugin object is
// left over. The last test stands outside the fixture and covers the shortcut calls.
constexpr size_t frame = 180;
// 180 samples of 2 bytes; with the lossless codec a coded frame takes the same 360 bytes as its
// PCM.
constexpr uint32_t frameBytes = 360;
// Handed to plugin.fail() and looked for again in the secondary code, so it must differ from the
// codes the pipeline itself returns there.
constexpr uint16_t codecFailure = 1234;

// Raw frames of the lossless codec are raw PCM too, so one description serves both directions.
struct Direction {
    const char* name;
    // Both directions share one signature, so a test can call either through the same pointers.
    decltype(&cmpZelInit) oneShot, init, convert, free;
    // One of the two is `coded` and the other 0. The tests tell the directions apart by outputBit
    // == coded.
    uint32_t inputBit, outputBit;
    uint32_t startStatus, endStatus;
    const char* operation;

    // Gives whole frames of noise as input, by default 3 * 180 samples or 1080 bytes. The
    // direction's own bits are ORed in here, so callers pass plain types for both ends.
    void describe(Request& request, uint32_t from, uint32_t to, size_t frames = 3) const
    {
        request.setInput(from | inputBit, bytesOf(noise(frames * frame)));
        request.setOutput(to | outputBit);
        request.dwCodecClassID = losslessClass;
    }
};

const Direction compression{"compression",
                            cmpQuistelCompress,
                            cmpZelInit,
                            cmpZelConvert,
                            cmpZelFree,
                            0,
                            coded,
                            ZELSTATUS_COMPRESS_START,
                            ZELSTATUS_COMPRESS_END,
                            "Encode"};
const Direction decompression{"decompression",
                              dcmpQuistelDecompress,
                              dcmpZelInit,
                              dcmpZelConvert,
                              dcmpZelFree,
                              coded,
                              0,
                              ZELSTATUS_DECOMPRESS_START,
                              ZELSTATUS_DECOMPRESS_END,
                              "Decode"};

// googletest finds this by the namespace of Direction. The suite's name generator uses it too, so
// a name may hold only characters that are valid in a test name.
void PrintTo(const Direction& direction, std::ostream* out)
{
    *out << direction.name;
}

class Pipeline : public testing::TestWithParam<Direction> {
protected:
    // Runs while the System is still alive and after the requests of the test body are gone, so
    // any surplus is something a request failed to release.
    void TearDown() override { EXPECT_EQ(plugin.setup().liveObjects, objectsAtRest); }

    const Direction& way = GetParam();
    // The order of these members matters: the plugin exists before the System is made and outlives
    // it, and the count at rest is taken last, so that whatever the System itself keeps is not
    // mistaken for a leak.
    TestPlugin plugin;
    const System system;
    const int objectsAtRest = plugin.setup().liveObjects;
};

INSTANTIATE_TEST_SUITE_P(Both, Pipeline, testing::Values(compression, decompression),
                         testing::PrintToStringParamName());

TEST_P(Pipeline, ReportsItsStartEachFrameAndItsEndWhileTheBytesLeftCountDown)
{
    Request request(system);
    way.describe(request, rawBufferType, rawFileType);
    // Raw input has no header to tell its length, so the test supplies the count: 3 * 360 = 1080.
    request.dwInputRemaining = 3 * frameBytes;
    std::vector<uint32_t> remaining;
    request.onStatus = [&](uint32_t) {
        // The unary plus makes a value of the field, so that push_back binds to a temporary and
        // not to the field itself.
        remaining.push_back(+request.dwInputRemaining);
        return 0;
    };

    ASSERT_EQ(way.oneShot(&request), ZPK_OK);
    constexpr uint32_t frameDone = ZELSTATUS_FRAME_DONE;
    EXPECT_THAT(request.statuses, ElementsAre(way.startStatus, frameDone, frameDone, frameDone, way.endStatus));
    // Compression takes a frame off before it reports it, decompression afterwards, hence 1080
    // once or twice. When nothing is left both show 1 and not 0.
    if (way.outputBit == coded)
        EXPECT_THAT(remaining, ElementsAre(1080, 720, 360, 1, 1)); // after each frame
    else
        EXPECT_THAT(remaining, ElementsAre(1080, 1080, 720, 360, 1)); // before it
    EXPECT_EQ(+request.dwInputPosition, 3 * frameBytes);
    EXPECT_EQ(+request.dwSecondaryReturnCode, 0U);
    EXPECT_TRUE(request.hZelInstance == nullptr);
}

// A function output leaves the placeholder sizes in a header; read back to its end, such a file counts down from them.
TEST_P(Pipeline, CountsTheBytesLeftDownFromTheLargeSizesOfAHeaderThatWasNotRewritten)
{
    const Bytes pcm = bytesOf(noise(3 * frame));
    // The input has to be what this direction reads: a PCM WAV for compression, a coded WAV for
    // decompression. Each is made by the opposite call, with a function as its output.
    const Bytes unsized = way.outputBit == coded
                              ? decompress(system, losslessClass, rawBufferType | coded, pcm, wavFunctionType)
                              : compress(system, losslessClass, rawBufferType, pcm, wavFunctionType | coded);
    Request request(system);
    request.setInput(wavFileType | way.inputBit, unsized);
    request.setOutput(rawBufferType | way.outputBit);
    request.dwCodecClassID = way.outputBit == coded ? losslessClass : 0; // a compressed file names its own
    std::vector<uint32_t> remaining;
    request.onStatus = [&](uint32_t status) {
        if (status == ZELSTATUS_FRAME_DONE)
            remaining.push_back(+request.dwInputRemaining);
        return 0;
    };

    ASSERT_EQ(way.oneShot(&request), ZPK_OK);
    // The count starts from this value, not from the real 1080 bytes, so the first frame takes it
    // to 0xFFFFFE90. The request must still stop at the real end and succeed.
    constexpr uint32_t placeholder = 0xFFFFFFF8;
    if (way.outputBit == coded)
        EXPECT_THAT(remaining,
                    ElementsAre(placeholder - 360, placeholder - 720, placeholder - 1080)); // after each frame
    else
        EXPECT_THAT(remaining, ElementsAre(placeholder, placeholder - 360, placeholder - 720)); // before it
}

TEST_P(Pipeline, TheStatusCallbackStopsItAndNoFileIsLeft)
{
    for (const size_t stopAt : {1, 3}) {
        Request request(system);
        way.describe(request, rawFileType, wavFileType);
        // The status is already in the list when this runs, so stopAt 1 means the start status and
        // 3 the second frame. Testing for equality lets the end status that follows return 0.
        request.onStatus = [&](uint32_t) { return request.statuses.size() == stopAt ? 7 : 0; };

        EXPECT_EQ(way.oneShot(&request), ZPKERR_ABORTED);
        // The callback's own return value comes back as the secondary code.
        EXPECT_EQ(+request.dwSecondaryReturnCode, 7U);
        // One status still follows the refusal, and it is the end status: a host that opened
        // something at the start is told to close it even after an abort.
        EXPECT_EQ(request.statuses.size(), stopAt + 1);
        EXPECT_EQ(request.statuses.back(), way.endStatus);
        EXPECT_FALSE(fileExists(request.outputPath()));
    }
}

TEST_P(Pipeline, ACodecFailureIsReportedAndNoFileIsLeft)
{
    Request request(system);
    way.describe(request, rawFileType, wavFileType);
    plugin.fail(way.operation, codecFailure, 1);

    const bool encoding = way.outputBit == coded;
    EXPECT_EQ(way.oneShot(&request), encoding ? ZPKERR_ENCODE : ZPKERR_DECODE);
    // Only the encoder's own code is passed on. A decoder's failure gives ZPKERR_DECODE in both
    // places.
    EXPECT_EQ(+request.dwSecondaryReturnCode, encoding ? codecFailure : uint32_t{ZPKERR_DECODE});
    EXPECT_FALSE(fileExists(request.outputPath()));
}

TEST_P(Pipeline, AFullBufferEndsAOneShotCallWithItsBytesCounted)
{
    Request request(system);
    way.describe(request, rawFileType, rawBufferType);
    // One byte short of three frames, 1079 instead of 1080. The third frame must be left out
    // whole, which leaves 720 bytes. The output type already carries the direction's bit.
    request.setOutput(request.dwOutputType, 3 * frameBytes - 1);
    EXPECT_EQ(way.oneShot(&request), ZPKERR_OUTPUT_FULL);
    EXPECT_EQ(request.output(), bytesOf(noise(2 * frame)));
}

TEST_P(Pipeline, AnOutputFunctionThatFailsAtAnyMessageFailsTheRequest)
{
    for (const int failing : {1, 2, 3, 4}) { // open, a full buffer, the rest, close
        Request request(system);
        way.describe(request, rawFileType, rawFunctionType, 7);
        int messages = 0;
        // Just one message is refused and later ones succeed, so a later success must not cover up
        // the earlier failure.
        request.onOutputMessage = [&](uint32_t) { return ++messages == failing; };
        EXPECT_EQ(way.oneShot(&request), ZPKERR_STOPPED) << failing;
        EXPECT_TRUE(request.hZelInstance == nullptr);
    }

    Request request(system);
    way.describe(request, rawFileType, rawFunctionType);
    // Every write is refused here, yet convert succeeds: three frames stay in the pipeline's own
    // buffer until free writes them, so free is where the failure has to appear.
    request.onOutputMessage = [](uint32_t message) { return message == ZELSTREAM_WRITE; };
    ASSERT_EQ(way.init(&request), ZPK_OK);
    ASSERT_EQ(way.convert(&request), ZPK_OK);
    EXPECT_EQ(way.free(&request), ZPKERR_STOPPED);
    EXPECT_TRUE(request.hZelInstance == nullptr);
}

// A way to damage a request and the code that must answer it. Lambdas without captures convert to
// the plain function pointer.
struct BufferFault {
    void (*spoil)(Request&);
    uint16_t expected;
};

const BufferFault positionFaults[] = {
    {[](Request& r) { r.dwInputPosition = r.dwInputSize + 1; }, ZPKERR_INPUT_SIZE},
    {[](Request& r) { r.dwOutputPosition = r.dwOutputSize + 1; }, ZPKERR_OUTPUT_SIZE},
};

TEST_P(Pipeline, EveryCallRefusesAPositionBeyondItsBuffer)
{
    for (const BufferFault& fault : positionFaults) {
        Request request(system);
        way.describe(request, rawBufferType, rawBufferType);
        fault.spoil(request);
        EXPECT_EQ(way.oneShot(&request), fault.expected);

        // Describing the request again undoes the damage, and init can only succeed because the
        // refused one-shot call left no instance behind.
        way.describe(request, rawBufferType, rawBufferType);
        ASSERT_EQ(way.init(&request), ZPK_OK);
        ASSERT_EQ(way.convert(&request), ZPK_OK);
        fault.spoil(request);
        EXPECT_EQ(way.convert(&request), fault.expected);
        // Free reports the bad position but releases the instance all the same, so the host has no
        // second call to make.
        EXPECT_EQ(way.free(&request), fault.expected);
        EXPECT_TRUE(request.hZelInstance == nullptr);
    }
}

// The low 32 bits of a pointer, as a secondary code gives it.
uint32_t secondaryOf(const void* pointer)
{
    // Goes by way of uintptr_t because a pointer cannot be cast straight to a narrower integer.
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer));
}

// What zpkUtilityGetErrorInfo gives for the request.
std::pair<uint16_t, uint32_t> lastError(const SONDREL_DATA& request)
{
    // The helper returns a value, so it can use EXPECT but not ASSERT, which needs a void
    // function.
    ZPK_ERROR_INFO info{};
    EXPECT_EQ(zpkUtilityGetErrorInfo(request.hZelInstance, &info), ZPK_OK);
    const uint16_t code = info.wCode; // copied out of the packed record
    const uint32_t secondary = info.dwSecondary;
    return {code, secondary};
}

TEST_P(Pipeline, ConvertRefusesABufferThatIsEmptyOrNotThereAndChangesNothing)
{
    // A missing input buffer is answered like an empty one, while a missing output buffer has a
    // code of its own.
    const BufferFault faults[] = {
        {[](Request& r) { r.dwInputSize = 0; }, ZPKERR_INPUT_SIZE},
        {[](Request& r) { r.dwOutputSize = 0; }, ZPKERR_OUTPUT_SIZE},
        {[](Request& r) { r.lpInputLocation = nullptr; }, ZPKERR_INPUT_SIZE},
        {[](Request& r) { r.lpOutputLocation = nullptr; }, ZPKERR_OUTPUT_LOCATION},
    };
    Request request(system);
    way.describe(request, rawBufferType, rawBufferType);
    ASSERT_EQ(way.init(&request), ZPK_OK);
    // A marker: a refused convert must leave the block's secondary code as it was.
    request.dwSecondaryReturnCode = 5;
    const SONDREL_DATA sound = request;
    for (const BufferFault& fault : faults) {
        fault.spoil(request);
        EXPECT_EQ(way.convert(&request), fault.expected) << &fault - faults;
        EXPECT_EQ(+request.dwSecondaryReturnCode, 5U);
        if (fault.expected != ZPKERR_OUTPUT_LOCATION) { // the request hears of a size, and which block gave it
            EXPECT_EQ(lastError(request), std::pair(fault.expected, secondaryOf(&request))) << &fault - faults;
        }
        // Puts back just the block's fields. The buffers that the Request holds for them stay as
        // they are.
        static_cast<SONDREL_DATA&>(request) = sound;
    }
    // After four refusals the same instance still delivers all three frames, so none of them
    // consumed or wrote anything.
    EXPECT_EQ(way.convert(&request), ZPK_OK);
    EXPECT_EQ(way.free(&request), ZPK_OK);
    EXPECT_EQ(request.output(), bytesOf(noise(3 * frame)));
}

TEST_P(Pipeline, ABlockServesOneRequestAtATime)
{
    Request request(system);
    way.describe(request, rawFileType, rawBufferType);
    // Before init there is no instance, and that is told apart from having no block at all.
    for (const auto call : {way.convert, way.free}) {
        EXPECT_EQ(call(nullptr), ZPKERR_NULL_BLOCK);
        EXPECT_EQ(call(&request), ZPKERR_BAD_INSTANCE);
    }
    EXPECT_EQ(way.oneShot(nullptr), ZPKERR_NULL_BLOCK);

    ASSERT_EQ(way.init(&request), ZPK_OK);
    // The refusal must not disturb the running request, which goes on to complete its output
    // below.
    EXPECT_EQ(way.oneShot(&request), ZPKERR_BLOCK_IN_USE);
    EXPECT_EQ(way.convert(&request), ZPK_OK);
    EXPECT_EQ(way.free(&request), ZPK_OK);
    EXPECT_EQ(request.output(), bytesOf(noise(3 * frame)));
}

TEST_P(Pipeline, AFailedInitCannotRunAndWaitsForFree)
{
    Request request(system);
    way.describe(request, rawFileType, rawFileType);
    // A path beneath an ordinary file cannot be created. The string has to outlive init, since the
    // block holds a pointer to its characters.
    std::string unwritable = request.inputPath() + "/output";
    request.lpOutputLocation = unwritable.data();

    EXPECT_EQ(way.init(&request), ZPKERR_OPEN_OUTPUT);
    // Unlike a refused one-shot call, a failed init leaves an instance, and the host has to free
    // it before it can use the block again.
    ASSERT_TRUE(request.hZelInstance != nullptr);
    EXPECT_EQ(way.convert(&request), ZPKERR_BAD_OUTPUT_VARS);
    EXPECT_EQ(+request.dwSecondaryReturnCode, ZPKERR_BAD_OUTPUT_VARS);
    EXPECT_EQ(way.free(&request), ZPK_OK);
    EXPECT_TRUE(request.hZelInstance == nullptr);

    way.describe(request, rawBufferType, rawFileType);
    request.dwInputPosition = request.dwInputSize + 1;
    EXPECT_EQ(way.init(&request), ZPKERR_INPUT_SIZE);
    ASSERT_TRUE(request.hZelInstance != nullptr);
    // A marker that convert has to overwrite with 0, as opposed to leaving the field alone.
    request.dwSecondaryReturnCode = 5;
    EXPECT_EQ(way.convert(&request), ZPKERR_BAD_INPUT_VARS);
    EXPECT_EQ(lastError(request), std::pair(ZPKERR_BAD_INPUT_VARS, 0U)); // there is no record
    EXPECT_EQ(+request.dwSecondaryReturnCode, 0U);
    // Free checks positions as well, so the position must be back in range for it to return
    // ZPK_OK.
    request.dwInputPosition = 0;
    EXPECT_EQ(way.free(&request), ZPK_OK);
}

TEST_P(Pipeline, TheOtherDirectionsCallsDoNotRunItAndStillReleaseIt)
{
    const Direction& other = way.outputBit == coded ? decompression : compression;
    Request request(system);
    way.describe(request, rawFileType, rawFileType);
    ASSERT_EQ(way.init(&request), ZPK_OK);
    // A compression instance handed to the decoder's convert gives a plain decode error. A
    // decompression instance handed to the encoder's convert is refused for want of an encoder.
    EXPECT_EQ(other.convert(&request), way.outputBit == coded ? ZPKERR_DECODE : ZPKERR_NO_ENCODER);
    if (way.outputBit != coded) { // the missing encoder is told with the instance that lacks it
        EXPECT_EQ(+request.dwSecondaryReturnCode, secondaryOf(request.hZelInstance));
    }
    EXPECT_EQ(other.free(&request), ZPK_OK);
}

TEST(Shortcuts, GoByTheTypeWordsAlone)
{
    const System system;
    // The references are to the constants at namespace scope, so they stay valid for the whole
    // loop.
    const std::pair<decltype(&cmpZelInit), const Direction&> shortcuts[] = {
        {cmpFileToZelFile, compression},    {cmpFileToZelBuffer, compression},    {cmpBufferToZelFile, compression},
        {dcmpZelFileToFile, decompression}, {dcmpZelFileToBuffer, decompression}, {dcmpZelBufferToFile, decompression},
    };
    for (const auto& [call, way] : shortcuts) {
        Request request(system);
        // Buffers at both ends, although every one of these calls has a file in its name. The data
        // must still go where the type words say.
        way.describe(request, rawBufferType, rawBufferType);
        EXPECT_EQ(call(&request), ZPK_OK);
        EXPECT_EQ(request.output(), bytesOf(noise(3 * frame)));
    }
}

} // namespace
} // namespace test
