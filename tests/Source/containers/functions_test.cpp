// The conversation with a host's stream functions.
#include "tests/Source/containers/layout.h"

namespace test {
namespace {

using testing::ElementsAre;

// A request one way or the other, with what it takes in and what it must give out: the coded frames or the samples,
// after a header of that many bytes, if any.
struct Way {
    uint32_t from, to;
    const Bytes& input;
    const Bytes& output;
    size_t headerSize = 0;
};

// What a function does with a message: its result, and the length that it leaves.
struct Reply {
    uint16_t result;
    uint32_t length;
};

// A request with a function that gives its replies in turn, then zeros, and notes "message:length:user word".
struct Scripted : Request {
    Scripted(const System& system, std::vector<Reply> script) : Request(system), replies(std::move(script))
    {
        dwCodecClassID = oddBitsClass;
    }

    static uint16_t ZPK_CALL function(uint32_t, uint32_t message, ZEL_STREAM_BLOCK* stream)
    {
        auto& request = static_cast<Scripted&>(*stream->lpSondrelData);
        const size_t turn = request.heard.size();
        request.heard.push_back(std::to_string(message) + ":" + std::to_string(stream->dwLength) + ":" +
                                std::to_string(stream->dwUser));
        const Reply reply = turn < request.replies.size() ? request.replies[turn] : Reply{};
        stream->dwLength = reply.length;
        stream->dwUser = turn + 1;
        return reply.result;
    }

    std::vector<Reply> replies;
    std::vector<std::string> heard;
};

// Compresses raw input from a scripted function into a buffer.
struct ScriptedRun {
    uint16_t status;
    uint32_t outputBytes;
    std::vector<std::string> heard;
};

ScriptedRun compressFrom(const System& system, const std::vector<Reply>& script, uint32_t position = 0)
{
    Scripted request(system, script);
    request.setInput(rawFunctionType, {});
    request.lpInputLocation = reinterpret_cast<void*>(Scripted::function);
    request.dwInputPosition = position;
    request.setOutput(rawBufferType | coded);
    const uint16_t status = cmpQuistelCompress(&request);
    return {status, request.dwOutputPosition, request.heard};
}

TEST(InputFunction, IsAskedUntilItEndsAndMayNotClaimMoreThanItWasOffered)
{
    const System system;
    const struct {
        std::vector<Reply> script;
        uint16_t status;
        uint32_t outputBytes;
        std::vector<std::string> heard;
    } cases[] = {
        {{{0, 8}, {0, 4}, {1, 12}}, 0, 28, {"40:2048:0", "41:2046:1", "41:2048:1", "43:0:1"}},
        {{{0, 0}, {0, 6}, {1, 0}}, 0, 8, {"40:2048:0", "41:2048:1", "41:2048:2", "43:0:2"}},
        {{{0, 0}, {1, 6}}, 0, 8, {"40:2048:0", "41:2048:1", "43:0:2"}},
        {{{0, 0}, {1, 0}}, 0, 0, {"40:2048:0", "41:2048:1", "43:0:1"}},
        {{{0, 0}, {0, 0}}, 238, 0, {"40:2048:0", "41:2048:1", "43:0:2"}},
        {{{7, 0}}, 93, 0, {"40:2048:0", "43:0:0"}},
        {{{0, 2049}}, 93, 0, {"40:2048:0", "43:0:1"}},
        {{{0, 2}, {0, 2047}}, 93, 0, {"40:2048:0", "41:2046:1", "43:0:1"}},
        {{{0, 2}, {1, UINT32_MAX}}, 93, 0, {"40:2048:0", "41:2046:1", "43:0:1"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(&row - cases);
        const ScriptedRun run = compressFrom(system, row.script);
        EXPECT_EQ(run.status, row.status);
        EXPECT_EQ(run.outputBytes, row.outputBytes);
        EXPECT_EQ(run.heard, row.heard);
    }
}

TEST(InputFunction, StartsAtTheBlocksPositionHoweverFarInThatIsAndHoweverLittleItDelivers)
{
    const System system;
    const Bytes pcm = bytesOf(noise(3 * 500));
    const Bytes frames = compress(system, oddBitsClass, rawBufferType, pcm, rawBufferType | coded);
    const Way ways[] = {{rawFunctionType, rawBufferType | coded, pcm, frames},
                        {rawFunctionType | coded, rawBufferType, frames, pcm}};
    for (const auto& way : ways) {
        for (const uint32_t position : {10, 3000, 40000}) {
            for (const uint32_t readSize : {7U, 2047U, UINT32_MAX}) {
                SCOPED_TRACE(testing::Message()
                             << std::hex << way.from << std::dec << ' ' << position << ' ' << readSize);
                Request request(system);
                request.setInput(way.from, Bytes(position, 'x') + way.input);
                request.setOutput(way.to);
                request.dwInputPosition = position;
                request.dwCodecClassID = oddBitsClass;
                request.readSize = readSize;
                const bool compressing = (way.to & coded) != 0;
                ASSERT_EQ(compressing ? cmpQuistelCompress(&request) : dcmpQuistelDecompress(&request), ZPK_OK);
                EXPECT_TRUE(request.output() == way.output);
            }
        }
    }
}

// The reads that pass over the bytes before the position carry the open's user word and take no other back. A set-up
// cannot be resumed, so a pause there ends the input before its data.
TEST(InputFunction, IsReadOnToThePositionUnderTheWordOfItsOpenAndCannotPauseThere)
{
    const System system;
    const struct {
        std::vector<Reply> script;
        uint32_t position;
        uint16_t status;
        size_t bytesAfterPosition; // what a buffer holding the same bytes would code
        std::vector<std::string> heard;
    } cases[] = {
        {{{0, 8}, {0, 8}, {1, 12}}, 10, 0, 18, {"40:2048:0", "41:2048:1", "41:2048:1", "43:0:1"}},
        {{{0, 8}, {94, 8}}, 10, 0, 0, {"40:2048:0", "41:2048:1", "43:0:1"}},
        {{{0, 8}, {1, 0}}, 8, 0, 0, {"40:2048:0", "41:2048:1", "43:0:1"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(&row - cases);
        const ScriptedRun run = compressFrom(system, row.script, row.position);
        EXPECT_EQ(run.status, row.status);
        const Bytes sameBytesInABuffer(row.bytesAfterPosition);
        const size_t expected =
            sameBytesInABuffer.empty()
                ? 0
                : compress(system, oddBitsClass, rawBufferType, sameBytesInABuffer, rawBufferType | coded).size();
        EXPECT_EQ(run.outputBytes, expected);
        EXPECT_EQ(run.heard, row.heard);
    }
}

// As a file that ends there has none.
TEST(InputFunction, ThatEndsBeforeTheBlocksPositionHasNoData)
{
    const System system;
    for (const uint32_t from : {rawFunctionType, rawFileType}) {
        Compression request(system, from, Bytes(3000, 'x'), rawBufferType);
        request.dwInputPosition = 3001;
        EXPECT_EQ(request.run(), ZPK_OK) << std::hex << from;
        EXPECT_EQ(+request.dwOutputPosition, 0U) << std::hex << from;
    }
}

TEST(OutputFunction, TakesTheHeaderAtItsOpenOrWithTheFirstWrite)
{
    const System system;
    const auto run = [&](uint32_t lengthLeft, uint16_t status) {
        Scripted request(system, {{0, lengthLeft}});
        request.setInput(rawBufferType, Bytes(6));
        request.setOutput(wavFunctionType | coded);
        request.lpOutputLocation = reinterpret_cast<void*>(Scripted::function);
        EXPECT_EQ(cmpQuistelCompress(&request), status);
        return request.heard;
    };
    EXPECT_THAT(run(0, ZPK_OK), ElementsAre("40:74:0", "42:7:1", "43:0:1"));
    EXPECT_THAT(run(74, ZPK_OK), ElementsAre("40:74:0", "42:81:1", "43:0:1"));
}

// Once it has refused a message, or claimed to leave more than it was shown, it is sent nothing but its close: not the
// header, nor the bytes of a refused write again, neither by the close nor by later calls.
TEST(OutputFunction, IsSentOnlyItsCloseAfterARefusal)
{
    const System system;
    const auto written = testing::StartsWith("42:");
    const struct {
        std::vector<Reply> script;
        testing::Matcher<std::vector<std::string>> heard;
    } cases[] = {
        {{{7, 0}}, ElementsAre("40:74:0", "43:0:0")},
        {{{0, 5000}}, ElementsAre("40:74:0", "43:0:1")},
        {{{0, 0}, {9, 0}}, ElementsAre("40:74:0", written, "43:0:1")},
        {{{0, 74}, {9, 0}}, ElementsAre("40:74:0", written, "43:0:1")},
    };
    for (const auto& row : cases) {
        for (const bool piecewise : {false, true}) {
            SCOPED_TRACE(testing::Message() << "case " << &row - cases << (piecewise ? ", piecewise" : ""));
            Scripted request(system, row.script);
            request.setInput(rawBufferType, Bytes(6 * 400)); // more than one write
            request.setOutput(wavFunctionType | coded);
            request.lpOutputLocation = reinterpret_cast<void*>(Scripted::function);
            if (!piecewise) {
                EXPECT_EQ(cmpQuistelCompress(&request), ZPKERR_STOPPED);
            } else {
                if (cmpZelInit(&request) == ZPK_OK) { // the open was taken
                    EXPECT_EQ(cmpZelConvert(&request), ZPKERR_STOPPED);
                    EXPECT_EQ(cmpZelConvert(&request), ZPKERR_STOPPED);
                }
                EXPECT_EQ(cmpZelFree(&request), ZPK_OK);
            }
            EXPECT_THAT(request.heard, row.heard);
        }
    }
}

// An output function that keeps the first `taken` bytes of what it is shown at its open, and all that it is written.
struct TakesPartAtOpen : Request {
    TakesPartAtOpen(const System& system, uint32_t bytesTaken) : Request(system), taken(bytesTaken) {}

    static uint16_t ZPK_CALL function(uint32_t, uint32_t message, ZEL_STREAM_BLOCK* stream)
    {
        auto& request = static_cast<TakesPartAtOpen&>(*stream->lpSondrelData);
        const auto* data = static_cast<const uint8_t*>(stream->lpData);
        const uint32_t count = message == ZELSTREAM_OPEN    ? std::min(request.taken, stream->dwLength)
                               : message == ZELSTREAM_WRITE ? stream->dwLength
                                                            : 0;
        request.stream.insert(request.stream.end(), data, data + count);
        if (message == ZELSTREAM_OPEN)
            stream->dwLength -= count;
        return 0;
    }

    uint32_t taken;
    Bytes stream;
};

TEST(OutputFunction, GetsTheSameStreamHoweverMuchOfTheHeaderItTakesAtItsOpen)
{
    const System system;
    const Bytes pcm = bytesOf(noise(20 * 180));
    const Bytes frames = compress(system, losslessClass, rawBufferType, pcm, rawBufferType | coded);
    const Way ways[] = {{rawBufferType, wavFunctionType | coded, pcm, frames, 74},
                        {rawBufferType | coded, wavFunctionType, frames, pcm, 44}};
    for (const auto& way : ways) {
        Bytes wholeHeaderAtOpen;
        for (const uint32_t taken : {UINT32_MAX, 0U, 10U, 1U}) {
            SCOPED_TRACE(testing::Message() << std::hex << way.to << std::dec << ", taking " << taken);
            TakesPartAtOpen request(system, taken);
            request.setInput(way.from, way.input);
            request.setOutput(way.to);
            request.lpOutputLocation = reinterpret_cast<void*>(TakesPartAtOpen::function);
            request.dwCodecClassID = losslessClass;
            ASSERT_EQ((way.to & coded) != 0 ? cmpQuistelCompress(&request) : dcmpQuistelDecompress(&request), ZPK_OK);
            if (wholeHeaderAtOpen.empty()) {
                wholeHeaderAtOpen = request.stream;
                ASSERT_EQ(wholeHeaderAtOpen.size(), way.headerSize + way.output.size());
                EXPECT_EQ(Bytes(wholeHeaderAtOpen.begin() + way.headerSize, wholeHeaderAtOpen.end()), way.output);
            }
            EXPECT_EQ(request.stream, wholeHeaderAtOpen);
        }
    }
}

} // namespace
} // namespace test
