// The bounded reader and writer.
#include "platform/bytes.h"

#include <array>

#include <gmock/gmock.h>

namespace platform {
namespace {

// Reads 24 bytes field by field and writes the same values back, which holds reader and writer to
// one layout, then tries accesses past the end and text too long for its field.
constexpr std::array<uint8_t, 24> sample{'R',  'I',  'F',  'F',  0x01, 0x02, 0x01, 0x02, 0x80, 0x00, 0x00, 0x01,
                                         0x00, 0x00, 0xC0, 0xBF, 0xFE, 0xFF, 'a',  'b',  0,    0,    'c',  'd'};

TEST(Bytes, ReadsEachKindOfField)
{
    ByteReader in(sample);
    EXPECT_EQ(in.fourcc(), fourcc("RIFF"));
    EXPECT_EQ(in.u16le(), 0x0201);
    EXPECT_EQ(in.u16be(), 0x0102);
    EXPECT_EQ(in.u32be(), 0x80000001U);
    // -1.5 is 0xBFC00000, stored low byte first as 00 00 C0 BF.
    EXPECT_EQ(in.f32le(), -1.5F);
    EXPECT_EQ(in.s16le(), -2);
    EXPECT_EQ(in.text(4), "ab");
    EXPECT_EQ(in.text(2), "cd");
    EXPECT_TRUE(in.ok());
}

TEST(Bytes, WritesEachKindOfField)
{
    std::array<uint8_t, sample.size()> buffer;
    // The zeros that pad "ab" to four bytes must be written, not merely left over.
    buffer.fill(0x55);
    ByteWriter out(buffer);
    out.fourcc(fourcc("RIFF"));
    out.u16le(0x0201);
    out.u16be(0x0102);
    out.u32be(0x80000001);
    out.f32le(-1.5F);
    out.s16le(-2);
    out.text("ab", 4);
    out.text("cdef", 2);
    EXPECT_TRUE(out.ok());
    EXPECT_EQ(buffer, sample);
}

TEST(Bytes, AnAccessPastTheEndFailsAndSoDoesEveryLaterOne)
{
    ByteReader in(sample);
    in.skip(1);
    // 1 + SIZE_MAX wraps to 0, so a bounds check that adds would let this pass.
    in.skip(SIZE_MAX);
    EXPECT_EQ(in.u8(), 0);
    EXPECT_EQ(in.remaining(), 0U);
    EXPECT_FALSE(in.ok());

    std::array<uint8_t, 3> buffer{};
    ByteWriter out(buffer);
    out.u32le(0xFFFFFFFF);
    // This byte would fit, but the failed write before it has already closed the writer.
    out.u8(0xFF);
    EXPECT_FALSE(out.ok());
    EXPECT_THAT(buffer, testing::Each(0));
}

TEST(Bytes, AFieldTextIsAlwaysTerminatedWhenStored)
{
    char field[4];
    setFieldText(field, "abcdef");
    EXPECT_THAT(field, testing::ElementsAre('a', 'b', 'c', 0));
    setFieldText(field, "x");
    EXPECT_THAT(field, testing::ElementsAre('x', 0, 0, 0));
}

} // namespace
} // namespace platform
