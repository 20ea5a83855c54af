// The records and headers that name the codec of compressed speech.
#include "Source/SHARED/input.h"
#include "tests/Source/containers/layout.h"
#include "tests/support/fake_memory.h"

namespace test {
namespace {

// Checks how the codec class and the first frame are found in compressed speech, and how a stream
// buffer is written and read back. A WAV file can name the codec in a record inside its format
// chunk or in a header after the data header; a stream has a 24-byte header of its own. The inputs
// are joined from the strings below with sizes written by hand, so a changed text needs its size
// fields changed too.
constexpr uint32_t streamClass = 0x01000001;

const std::string speechFields = "6200 0100 401f0000 00000000 0000 0000 ";
const std::string bareFormat = riff + "'fmt ' 10000000" + speechFields;
const std::string streamHeader = "1000 3600 b400 0000 'zel!' 1000 0405 07000000 00000000 ";

// chunkSize is the low byte, as two hex digits. It has to count 16 bytes of fields, 2 zero bytes
// and the records: one 16-byte 'ZEL.' record makes 34, or 22 in hex. Records follow one another
// unpadded; a chunk of odd size needs a pad byte at the end of the text.
std::string withRecords(const std::string& chunkSize, const std::string& records)
{
    return riff + "'fmt '" + chunkSize + "000000" + speechFields + "0000" + records;
}

// With one record the frames start at 12 + 42 + 8 = 62, and a skip of 3 moves that to 65. The size
// in 'ZELh' counts its own 8 bytes, giving 44 + 40 = 84. The size in 'ZEL!' does not, so 44 + 48,
// then 9 for 'ZELm' and 8 for 'ZELd', make 109.
TEST(SpeechHeaders, GiveTheClassAndThePlaceOfTheFirstFrame)
{
    const System system;
    const std::string data = "'data' 00010000";
    const struct {
        std::string text;
        uint32_t classId;
        uint32_t headerBytes;
    } cases[] = {
        {withRecords("22", "'ZEL.' 08000000 0000 0000 'TST1'") + data, losslessClass, 62},
        {withRecords("22", "'ZEL.' 08000000 0500 0300 'TST2'") + data + zeros(3), oddBitsClass, 65},
        {withRecords("22", "'ZEL.' 08000000 0000 0000 037e0000") + data, lookAheadClass, 62}, // by its WAV tag
        {withRecords("2b", "'what' 01000000 ee 'ZEL.' 08000000 0000 0000 'TST1' 00") + data, losslessClass, 72},
        {bareFormat + data + "'ZELh' 28000000 0304" + zeros(30), 0x05000001, 84},
        {bareFormat + data + "'ZELh' 2c000000 3315" + zeros(34), 0x08000003, 88},
        {bareFormat + data + "'ZELh' 28000000 9999" + zeros(30), 0, 84},
        {bareFormat + data + "'ZEL!' 28000000 2115" + zeros(38) + "'ZELm' 01000000 ee 'ZELd' ffffffff", 0x01000010,
         109},
    };
    for (const auto& row : cases) {
        const Description file = describe(system, wavBufferType | coded, row.text);
        EXPECT_EQ(file.status, ZPK_OK) << row.text;
        EXPECT_EQ(+file.info.dwCodecClassID, row.classId) << row.text;
        EXPECT_EQ(+file.info.dwHeaderBytes, row.headerBytes) << row.text;
    }
}

TEST(SpeechHeaders, DamageIsRefused)
{
    const std::string data = "'data' 40000000";
    const std::string codecChunk = "'ZEL!' 28000000" + zeros(40);
    // A skip is held against both the bytes present and the data size: 16 with 15 there, and 65
    // with a size of 64. The record size f8ffffff plus its 8 header bytes wraps to 0 in 32 bits,
    // so a plain sum would seem to fit. Code 205 carries the word after the data header, if there
    // is one, such as 7, or 'ZELh' read little-endian as 0x684C455A.
    expectRefusals(
        ZELTYPE_FORMAT_WAVE | coded,
        {{"an unknown codec", withRecords("22", "'ZEL.' 08000000 0000 0000 01020304") + data, 310, 0x04030201},
         {"a later version", withRecords("26", "'ZEL.' 0c000000 0500 0000 'TST1' 00000000") + data, 239},
         {"a short record", withRecords("1e", "'ZEL.' 04000000 0000 0000") + data, 307},
         {"a skip beyond the bytes", withRecords("22", "'ZEL.' 08000000 0000 1000 'TST1'") + data + zeros(15), 307, 16},
         {"a skip beyond the data", withRecords("22", "'ZEL.' 08000000 0000 4100 'TST1'") + data + zeros(99), 307, 65},
         {"a record beyond its chunk", withRecords("22", "'ZEL.' f8ffffff 0000 0000 'TST1'") + data + "07000000", 205,
          7},
         {"a record after the last", withRecords("2a", zeros(8) + "'ZEL.' 08000000 0000 0000 'TST1'") + data, 205},
         {"an old header of another size", bareFormat + data + "'ZELh' 30000000" + zeros(56), 205, 0x684C455A},
         {"an old header cut off", bareFormat + data + "'ZELh' 28000000 0405", 205, 0x684C455A},
         {"a codec chunk of another size", bareFormat + data + "'ZEL!' 2c000000" + zeros(56), 206, 44},
         // A codec chunk is refused by its size alone, before its body is found to run short.
         {"a codec chunk of another size cut off", bareFormat + data + "'ZEL!' 30000000" + zeros(40), 206, 48},
         {"no frames chunk", bareFormat + data + codecChunk, 205, 0x214C455A},
         {"a size that wraps", bareFormat + data + codecChunk + "'ZELi' f8ffffff 'ZELd' 00000000", 205, 0x214C455A}});
    expectRefusals(ZELTYPE_FORMAT_WAVE,
                   {{"speech given as PCM", withRecords("22", "'ZEL.' 08000000 0000 0000 'TST1'") + data, 114}});
}

TEST(SpeechHeaders, AShortEffectRecordIsFilledUpWithZeros)
{
    TestPlugin plugin;
    plugin.setup().add(effectService());
    const System system;
    Request request(system);
    // With the pad byte after it, the record's one byte would name the first effect.
    request.setInput(
        wavBufferType | coded,
        layout(withRecords("2b", "'ZEL.' 08000000 0000 0000 'TST1' 'ZEfL' 01000000 84 03") + "'data' 00000000"));
    request.setOutput(rawBufferType);
    EXPECT_EQ(dcmpQuistelDecompress(&request), ZPKERR_SET_MIMEON);
}

TEST(SpeechHeaders, ABareHeaderAtTheEndOfTheRecordsIsNoEffectRecord)
{
    // Without an effect service, a file that names an effect cannot be decompressed.
    const System system;
    const std::string formatRecord = "'ZEL.' 08000000 0000 0000 'TST1' ";
    const struct {
        const char* what;
        std::string text;
        uint16_t status;
    } cases[] = {
        {"a bare header", withRecords("2a", formatRecord + "'ZEfL' 00000000"), ZPK_OK},
        {"a record of one byte", withRecords("2b", formatRecord + "'ZEfL' 01000000 84 00"), ZPKERR_NO_MIMEON_PLUGIN},
    };
    for (const auto& row : cases) {
        Request request(system);
        // The data chunk is empty, so the effect record alone decides the status.
        request.setInput(wavBufferType | coded, layout(row.text + "'data' 00000000"));
        request.setOutput(rawBufferType);
        EXPECT_EQ(dcmpQuistelDecompress(&request), row.status) << row.what;
    }
}

TEST(SpeechHeaders, TheCopyOfAnEffectRecordHasRoomForTheLargestBlock)
{
    zpk::InputVars input{};
    ASSERT_FALSE(zpk::inputStoreEmbeddedMimeon(input, hex("84")));
    const uint8_t* copy = input.embeddedMimeon.data.get();
    // One byte was given; the 65534 after it must be readable and zero.
    EXPECT_TRUE(Bytes(copy, copy + 65535) == hex("84") + Bytes(65534));
}

TEST(SpeechHeaders, AnEffectRecordWithoutRoomForItsCopyGivesItsLength)
{
    zpk::InputVars input{};
    memory::failAfter(0);
    const zpk::Fault fault = zpk::inputStoreEmbeddedMimeon(input, hex("84 03 00"));
    // Allocation has to work again before the expectations, which may allocate themselves.
    memory::stopFailing();
    EXPECT_EQ(fault.code, ZPKERR_ALLOC_MIMEON);
    EXPECT_EQ(fault.secondary, 3U);
    EXPECT_EQ(input.embeddedMimeon.data, nullptr);
}

struct StreamBuffer : testing::Test {
    static System withStreamClass(TestPlugin& plugin)
    {
        plugin.setup().addCodec(codecService(0, streamClass, 3, 54));
        return System();
    }

    // Declared before system: members are initialised in this order, and the class must be added
    // before the System is made.
    TestPlugin plugin;
    const System system = withStreamClass(plugin);
};

TEST_F(StreamBuffer, IsWrittenAndReadAtItsPositionAndItsLastByteCountsOnce)
{
    // The 31 bytes from the position are padded to an even length, as they would be at the start of the buffer.
    Compression writer(system, rawBufferType, hex("0100 0200 0300"), streamType, streamClass);
    writer.dwOutputPosition = 3;
    ASSERT_EQ(writer.run(), ZPK_OK);
    EXPECT_EQ(writer.output(), layout(zeros(3) + streamHeader + "0100 0200 0300 3f 00"));

    // The reader is given no class and takes it from the 0405 in the header.
    Request reader(system);
    reader.setInput(streamType, writer.output());
    reader.dwInputPosition = 3;
    reader.setOutput(rawBufferType);
    ASSERT_EQ(dcmpQuistelDecompress(&reader), ZPK_OK);
    EXPECT_EQ(reader.output(), hex("0100 0200 0300"));
}

TEST_F(StreamBuffer, NeedsABufferWithRoomAndAClassThatItCanName)
{
    Compression request(system, rawBufferType, hex("0100 0200 0300"), streamType, streamClass);
    // Header, samples, end byte and pad come to 24 + 6 + 1 + 1 = 32 bytes, and room for exactly
    // that many is refused.
    request.setOutput(streamType, 32);
    EXPECT_EQ(request.run(), ZPKERR_OUTPUT_TOO_SMALL);
    EXPECT_EQ(+request.dwSecondaryReturnCode, 32U);

    request.setOutput(streamType, 33);
    request.dwCodecClassID = losslessClass;
    EXPECT_EQ(request.run(), ZPKERR_CODEC_NOT_COMPATIBLE);

    // The class is still the unsuitable one, so a missing location is reported ahead of it.
    request.lpOutputLocation = nullptr;
    EXPECT_EQ(request.run(), ZPKERR_OUTPUT_LOCATION);
}

TEST_F(StreamBuffer, ADamagedHeaderIsRefused)
{
    // The first header has 23 of its 24 bytes. The second gives its size as 20, where 16 is the
    // count from the tag to the end. A wrong tag has a code of its own.
    EXPECT_EQ(describe(system, streamType, zeros(8) + "'zel!' 1000 0405 07000000 000000").status, 307);
    EXPECT_EQ(describe(system, streamType, zeros(8) + "'zel!' 1400 0405" + zeros(8)).status, 307);
    EXPECT_EQ(describe(system, streamType, zeros(8) + "'zel?' 1000 0405" + zeros(8)).status, 308);
}

} // namespace
} // namespace test
