// AIFF and AIFF-C headers, and their markers.
#include "Source/SHARED/aiffio.h"
#include "tests/Source/containers/markers.h"

namespace test {
namespace {

// Quoted text stands for its characters, bare digits for bytes in hex. The FORM size is left at
// zero, so the files accepted below show that reading does not depend on it.
const std::string aiff = "'FORM' 00000000 'AIFF' ";
const std::string aifc = "'FORM' 00000000 'AIFC' ";
// The rate is an 80-bit float: exponent 400b less 3fff is 12, and fa00 / 8000 is 1.953125, which
// times 4096 makes 8000.
const std::string monoFields = "0001 00000003 0010 400bfa00000000000000 "; // 3 frames of 16 bits at 8000 Hz
const std::string common = "'COMM' 00000012" + monoFields;
// The size 0e is 14: eight bytes of offset and block size, then three samples of two bytes.
const std::string sound = "'SSND' 0000000e 00000000 00000000 0001 0002 0003 ";

TEST(AiffHeader, LeadsToTheSamplesInEveryArrangement)
{
    const System system;
    // The cases vary one thing each: the order of the chunks, an odd chunk with its pad byte, an
    // absurd size after the sound, an offset of 4 that skips the filler, a count of 9 frames where
    // 3 are present, and two compression types that leave the samples as they are.
    for (const std::string& text : {
             aiff + common + sound,
             aiff + sound + common,
             aiff + "'ANNO' 00000003 'odd' 00" + common + sound + "'MARK' ffffffff 0001 0002 0003",
             aiff + common + "'SSND' 00000012 00000004 00000000 eeeeeeee 0001 0002 0003",
             aiff + "'COMM' 00000012 0001 00000009 0010 400bfa00000000000000" + sound + "'ANNO' 00000004 'more'",
             aifc + "'FVER' 00000004 a2805140 'COMM' 00000018" + monoFields + "'NONE' 0000" + sound,
             aifc + "'COMM' 00000018" + monoFields + "'twos' 0000" + sound,
         }) {
        Compression request(system, ZELTYPE_LOCATION_BUFFER, layout(text), rawBufferType, oddBitsClass);
        ASSERT_EQ(request.run(), ZPK_OK) << text;
        EXPECT_EQ(request.output(), hex("0100 0200 0300 3f 00")) << text;
    }
}

TEST(AiffHeader, TheRateIsCutToAWholeNumber)
{
    const System system;
    // The second rate has a fraction: exponent 14 with mantissa adde8ba3 comes to about 22255.27,
    // and the fraction is dropped. A rate of zero is let through.
    const std::pair<std::string, uint32_t> rates[] = {
        {"400eac44 0000", 44100}, {"400dadde 8ba3", 22255}, {"3fff8000 0000", 1}, {"00000000 0000", 0}};
    for (const auto& [bytes, rate] : rates) {
        // Each rate gives six of the ten bytes of its field, and zeros(4) fills the rest, so that
        // the chunk keeps its 18 bytes.
        const Description file =
            describe(system, aiffBufferType, aiff + "'COMM' 00000012 0001 00000003 0010" + bytes + zeros(4) + sound);
        EXPECT_EQ(file.status, ZPK_OK);
        EXPECT_EQ(+file.info.dwSamplingRate, rate);
    }
}

TEST(AiffHeader, DamageAndCompressionAreRefused)
{
    // The fourth value of the first row is 'COMM', found where 'FORM' belongs, read as a
    // little-endian number. The size fffffff8 plus the 8 bytes of a chunk header is 0 in 32 bits,
    // so a careless step to the next chunk would stay in place. The chunk of size 0a has 2 bytes
    // after its fixed fields, fewer than its offset of 4.
    expectRefusals(ZELTYPE_FORMAT_AIFF,
                   {{"no form", common + sound, 306, 0x4D4D4F43},
                    {"another form", "'FORM' 00000000 '8SVX'" + common + sound, 306},
                    {"no sound", aiff + common, 306},
                    {"no format", aiff + sound, 306},
                    {"two formats", aiff + common + common + sound, 306},
                    {"two sounds", aiff + sound + sound + common, 306},
                    {"a short format", aiff + "'COMM' 00000008 0001 00000003 0010" + sound, 306},
                    {"little-endian samples", aifc + "'COMM' 00000018" + monoFields + "'sowt' 0000" + sound, 306},
                    {"no compression type", aifc + common + sound, 306},
                    {"an infinite rate", aiff + "'COMM' 00000012 0001 00000003 0010 7fff8000000000000000" + sound, 306},
                    {"a size that wraps", aiff + "'ANNO' fffffff8" + common + sound, 306},
                    {"a short sound", aiff + common + "'SSND' 00000004" + zeros(16), 306},
                    {"an offset beyond its chunk", aiff + common + "'SSND' 0000000a 00000004" + zeros(16), 306},
                    {"an offset beyond the file", aiff + common + "'SSND' 00010000 00001000" + zeros(16), 306},
                    {"too few markers", aiff + "'MARK' 0000000a 0002 0001 00000000 00 00" + common + sound, 306},
                    {"a long marker name", aiff + "'MARK' 0000000a 0001 0001 00000000 09 'a'" + common + sound, 306}});
}

TEST(AiffOutput, IsAifcWithBigEndianSamples)
{
    const System system;
    for (const uint32_t type : {aiffFileType, aiffBufferType}) {
        Decompression request(system, {1, 2, -2}, type);
        ASSERT_EQ(request.run(), ZPK_OK);
        // The FORM size 54 is 84: 4 for the type, 12 for FVER, 46 for COMM and 22 for SSND. In
        // COMM, the name's length byte and 14 characters make 15, hence the pad byte.
        EXPECT_EQ(request.output(),
                  layout("'FORM' 00000054 'AIFC' 'FVER' 00000004 a2805140 'COMM' 00000026" + monoFields +
                         "'NONE' 0e 'not compressed' 00 'SSND' 0000000e 00000000 00000000 0001 0002 fffe"));
    }
}

using AiffMarkers = MarkerFixture;

TEST_F(AiffMarkers, KeepTheirIdsPositionsAndNames)
{
    // A name is padded until it is even together with its length byte: 'BC' takes 3 bytes and a
    // zero, 'A' takes 2 and none.
    ASSERT_FALSE(zpk::aiffReadMarkers(&memory, layout("0002 0007 00000120 02 'BC' 00 0005 00000010 01 'A'"), markers));
    // The numbers turn little-endian, each position appears twice, and the markers keep the order
    // of the file. The size 32 is 50: 8 bytes of head, then entries of 22 and 20.
    EXPECT_EQ(chunk(), layout("'ZELm' 32000000 02000000 0200 0000"
                              "07000000 00000000 20010000 20010000 'BC' 00 0000 00"
                              "05000000 00000000 10000000 10000000 'A' 00 0000"));
    // Marker 5 lies at 10 hex and marker 7 at 120, so sorting swaps them.
    zpk::markersSortByEnd(markers);
    EXPECT_THAT(idsInTable(), testing::ElementsAre(5, 7));
}

} // namespace
} // namespace test
