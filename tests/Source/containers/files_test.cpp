// Files and buffers: where their data starts and ends, and what is left when something fails.
#include "tests/Source/containers/layout.h"

#include <cerrno>

namespace test {
namespace {

constexpr size_t blockSize = 32768;

TEST(FileInput, MayEndExactlyWhereABlockDoes)
{
    TestPlugin plugin;
    constexpr uint32_t evenClass = 0x7E570004; // its frames divide a block
    plugin.setup().addCodec(codecService(0, evenClass, 128));
    const System system;
    // At both sizes the last block is a full one, so no short block tells the reader that the
    // input is over. Frames of 128 go 256 times into a block, which leaves no partial frame
    // either.
    for (const size_t size : {blockSize, 2 * blockSize}) {
        const Bytes pcm = bytesOf(noise(size / 2));
        EXPECT_TRUE(compress(system, evenClass, rawFileType, pcm, rawFunctionType | coded) == pcm);
        EXPECT_TRUE(decompress(system, evenClass, rawFileType | coded, pcm) == pcm);
    }
}

TEST(FileInput, StopsAtTheEndOfTheDataChunkInWhicheverBlockThatIs)
{
    const System system;
    // One frame of 180 samples is 360 bytes and ends in the first block; a hundred are 36000 bytes
    // and end in the second. The block of 'x' behind the chunk would show up in the output if
    // reading went on to the end of the file.
    for (const size_t frames : {1, 100}) {
        const Bytes pcm = bytesOf(noise(180 * frames));
        const Bytes file = compress(system, losslessClass, wavFileType, wavFile(pcm), wavFileType | coded);
        EXPECT_TRUE(decompress(system, 0, wavFileType | coded, file + Bytes(blockSize, 'x')) == pcm);
    }
}

TEST(FileInput, AWavWithPlaceholderSizesIsReadToItsEnd)
{
    const System system;
    const Bytes pcm = bytesOf(noise(180 * 200));
    const Bytes speech = compress(system, losslessClass, rawFileType, pcm, wavFunctionType | coded);
    const Bytes wave = decompress(system, 0, wavFileType | coded, speech, wavFunctionType);
    // The header went to a stream function before the length was known, so both sizes stay at
    // fffffff8. That is far more than the 72000 bytes that follow, and the next line reads them
    // back in full all the same.
    EXPECT_TRUE(wave == layout("'RIFF' f8ffffff 'WAVE'" + pcmFormat + "'data' f8ffffff") + pcm);
    EXPECT_TRUE(compress(system, losslessClass, wavFileType, wave, rawFunctionType | coded) == pcm);
}

TEST(FileInput, RawDataStartsAtTheBlocksPosition)
{
    const System system;
    const Bytes pcm = bytesOf(noise(180));
    // The first position lies within the first block; the second lies 7232 bytes into the next
    // one, so a whole block has to be passed over.
    for (const uint32_t position : {10, 40000}) {
        Compression request(system, rawFileType, Bytes(position, 'x') + pcm, rawBufferType);
        request.dwInputPosition = position;
        ASSERT_EQ(request.run(), ZPK_OK);
        EXPECT_EQ(request.output(), pcm);
    }
}

TEST(FileInput, TheLeadInOfACodecMayLieBeyondTheFirstBlock)
{
    const System system;
    const Bytes pcm = bytesOf(noise(180 * 3));
    const Bytes expected = compress(system, lookAheadClass, rawFileType, pcm, rawBufferType | coded);
    // The first position leaves a single 16-bit sample in the first block, with the rest in the
    // next; the second leaves none. Both must give what a buffer gives that starts with the same
    // samples.
    for (const uint32_t position : {uint32_t{blockSize - 2}, uint32_t{blockSize}}) {
        Compression request(system, rawFileType, Bytes(position, 'x') + pcm, rawBufferType, lookAheadClass);
        request.dwInputPosition = position;
        ASSERT_EQ(request.run(), ZPK_OK);
        EXPECT_EQ(request.output(), expected);
    }
}

TEST(Files, ThatCannotBeOpenedHaveTheirOwnCodesAndAnEmptyOneHasNoFrames)
{
    const System system;
    const ScratchFolder folder;
    std::string missing = folder / "missing/file";

    // An empty file is no error: it compresses successfully, and what comes of it decodes to
    // nothing.
    Compression noInput(system, rawFileType, {}, rawFileType);
    EXPECT_EQ(noInput.run(), ZPK_OK);
    EXPECT_TRUE(decompress(system, losslessClass, rawBufferType | coded, noInput.output()).empty());
    noInput.lpInputLocation = nullptr;
    EXPECT_EQ(noInput.run(), ZPKERR_OPEN_INPUT);
    noInput.lpInputLocation = missing.data();
    EXPECT_EQ(noInput.run(), ZPKERR_OPEN_INPUT);
    EXPECT_EQ(+noInput.dwSecondaryReturnCode, uint32_t{ENOENT});
    // A type that names both locations at once has a code of its own, which wins although the path
    // is still the missing one.
    noInput.dwInputType = ZELTYPE_LOCATION_FILE | ZELTYPE_LOCATION_BUFFER;
    noInput.wInputBytesPerSample = 0;
    EXPECT_EQ(noInput.run(), ZPKERR_NOT_A_FILE);

    // The input is a good one here, so that the failure can come from the output alone.
    Compression noOutput(system, rawFileType, Bytes(360), rawFileType);
    noOutput.lpOutputLocation = missing.data();
    EXPECT_EQ(noOutput.run(), ZPKERR_OPEN_OUTPUT);
}

TEST(FileOutput, IsRefusedIfItIsTheInputByAnotherName)
{
    const System system;
    const Bytes file = wavFile(bytesOf(noise(180)));
    Compression request(system, wavFileType, file, wavFileType);
    std::string alias = request.inputPath();
    // This turns "folder/file" into "folder/./file": another text for the same file, which a
    // comparison of the two paths would miss.
    alias.insert(alias.rfind('/'), "/.");
    request.lpOutputLocation = alias.data();
    EXPECT_EQ(request.run(), ZPKERR_OPEN_OUTPUT);
    // The refusal has to come before the output is opened for writing, since that would already
    // have emptied the input.
    EXPECT_EQ(readFile(request.inputPath()), file);

    request.setOutput(wavFileType | coded);
    writeFile(request.outputPath(), file); // an equal file is not the same one
    EXPECT_EQ(request.run(), ZPK_OK);
}

TEST(FileOutput, CodedFramesEndWithAZeroByteWhenTheyFillTheirLast)
{
    const System system;
    const Bytes pcm = bytesOf(noise(180 * 100)); // more than a block, so that the buffer has old bytes in it
    // The coded frames equal the samples here, 36000 bytes. The last 3232 of them go out in a
    // second block, and the bytes after them must be zero rather than remnants of the first.
    EXPECT_TRUE(compress(system, losslessClass, rawFileType, pcm, rawFileType | coded) == pcm + hex("00 00"));
}

TEST(BufferInput, NeedOnlyBeReadableAndWithoutASizeEndsWhereItsHeaderSays)
{
    // The array is constant, so the library may not write to its input, not even for a moment to
    // swap bytes.
    static constexpr char aiff[] = "FORM\0\0\0\0AIFF"
                                   "COMM\0\0\0\x12\0\1\0\0\0\3\0\x10\x40\x0b\xfa\0\0\0\0\0\0\0"
                                   "SSND\0\0\0\x0e\0\0\0\0\0\0\0\0\0\1\0\2\0\3"
                                   "and then some more";
    const System system;
    // The first size takes in the trailing text and the closing null, the second is zero for no
    // size given. Either way the position ends at 60: 12 bytes of FORM, 26 of COMM, 16 before the
    // samples and 6 of samples.
    for (const uint32_t size : {uint32_t{sizeof aiff}, 0U}) {
        Compression request(system, ZELTYPE_LOCATION_BUFFER, {}, rawBufferType, oddBitsClass);
        request.lpInputLocation = aiff;
        request.dwInputSize = size;
        ASSERT_EQ(request.run(), ZPK_OK);
        EXPECT_EQ(request.output(), hex("0100 0200 0300 3f 00"));
        EXPECT_EQ(+request.dwInputPosition, 60U);
    }
}

TEST(BufferOutput, NeedsRoomForItsHeader)
{
    const System system;
    // One byte less than the header is too small from the start. Exactly the header can be begun,
    // but is full at the first sample, which gives the other code.
    for (const auto& [type, headerSize] : {std::pair{wavBufferType, 44U}, {aiffBufferType, 86U}}) {
        Decompression request(system, {1, 2, 3}, type);
        request.setOutput(type, headerSize - 1);
        EXPECT_EQ(request.run(), ZPKERR_OUTPUT_TOO_SMALL);
        request.setOutput(type, headerSize);
        EXPECT_EQ(request.run(), ZPKERR_OUTPUT_FULL);
    }
}

TEST(BufferOutput, IsNotPaddedBeyondItsSize)
{
    const System system;
    // Nine samples of one byte fill the nine bytes exactly, so a pad byte to make the count even
    // would lie outside the buffer. Each keeps its high byte, raised by 80 hex: 0x100 becomes 81.
    Decompression request(system, {0x100, 0x200, 0x300, 0x400, 0x500, 0x600, 0x700, 0x800, 0x900}, rawBufferType);
    request.setOutput(rawBufferType, 9);
    request.wOutputBytesPerSample = 1;
    ASSERT_EQ(request.run(), ZPK_OK);
    EXPECT_EQ(request.output(), hex("81 82 83 84 85 86 87 88 89"));
}

TEST(BufferOutput, AHeaderIsCompletedWhereItWasBegun)
{
    const System system;
    Decompression request(system, {1, 2, 3}, wavBufferType);
    // The sizes are filled in at the end, and must be counted from where the header starts, not
    // from the start of the buffer. The four bytes before it stay zero, and 2a is 42: the 36 bytes
    // of header after the size field, and 6 of samples.
    request.dwOutputPosition = 4;
    ASSERT_EQ(request.run(), ZPK_OK);
    EXPECT_EQ(request.output(),
              layout("00000000 'RIFF' 2a000000 'WAVE'" + pcmFormat + "'data' 06000000 0100 0200 0300"));
}

} // namespace
} // namespace test
