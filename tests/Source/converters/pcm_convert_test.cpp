// The sample-format converter.
#include "Source/SHARED/pcm_convert.h"
#include "tests/support/files.h"

#include <gtest/gtest.h>

namespace zpk {
namespace {

using test::Bytes;

// Checks pcmConvert byte for byte against hand-written tables. One test runs small vectors through
// pairs of formats and compares the bytes and both counts; the other gives source and target sizes
// that do not match and checks where conversion stops. The formats below name just what differs
// from PcmFormat's defaults, which the vectors show to be signed, 16-bit and little-endian.
constexpr PcmFormat little16{};
constexpr PcmFormat big16{.byteOrder = ByteOrder::Big};
constexpr PcmFormat signed8{.bits = 8};
constexpr PcmFormat unsigned8{.bits = 8, .encoding = SampleEncoding::Unsigned};
constexpr PcmFormat little24{.bits = 24};
constexpr PcmFormat big24{.bits = 24, .byteOrder = ByteOrder::Big};

Bytes repeated(const Bytes& bytes, size_t times)
{
    Bytes all;
    for (size_t i = 0; i < times; ++i)
        all.insert(all.end(), bytes.begin(), bytes.end());
    return all;
}

TEST(PcmConvert, ConvertsEachPairOfFormatsAtAnyLengthAndAlignment)
{
    // Widening puts the sample in the high byte over a zero, so unsigned 0xFF becomes 0x7F00.
    // Narrowing keeps the high byte without rounding, so 0xFFFF (-1) gives 0xFF. Signed and
    // unsigned differ in the top bit: 0x12 becomes 0x92.
    const struct {
        PcmFormat from;
        Bytes source;
        PcmFormat to;
        Bytes expected;
    } cases[] = {
        {unsigned8, {0x80, 0x00, 0xFF}, little16, {0x00, 0x00, 0x00, 0x80, 0x00, 0x7F}},
        {unsigned8, {0x80, 0x00, 0xFF}, big16, {0x00, 0x00, 0x80, 0x00, 0x7F, 0x00}},
        {signed8, {0x80, 0x7F, 0x01}, little16, {0x00, 0x80, 0x00, 0x7F, 0x00, 0x01}},
        {signed8, {0x80, 0x7F, 0x01}, big16, {0x80, 0x00, 0x7F, 0x00, 0x01, 0x00}},
        {little16, {0x34, 0x12, 0xFF, 0xFF, 0x00, 0x80}, signed8, {0x12, 0xFF, 0x80}},
        {little16, {0x34, 0x12, 0xFF, 0xFF, 0x00, 0x80}, unsigned8, {0x92, 0x7F, 0x00}},
        {big16, {0x12, 0x34, 0xFF, 0xFE, 0x80, 0x00}, signed8, {0x12, 0xFF, 0x80}},
        {big16, {0x12, 0x34, 0xFF, 0xFE, 0x80, 0x00}, unsigned8, {0x92, 0x7F, 0x00}},
        {big16, {1, 2, 3, 4, 5, 6}, little16, {2, 1, 4, 3, 6, 5}},
        {little16, {1, 2, 3, 4, 5, 6}, big16, {2, 1, 4, 3, 6, 5}},
        {big16, {1, 2, 3, 4, 5, 6}, big16, {1, 2, 3, 4, 5, 6}},
        {signed8, {0x00, 0x80, 0xFF}, unsigned8, {0x80, 0x00, 0x7F}},
        {unsigned8, {0x00, 0x80, 0xFF}, signed8, {0x80, 0x00, 0x7F}},
        {unsigned8, {0x00, 0x80, 0xFF}, unsigned8, {0x00, 0x80, 0xFF}},
        {big24, {1, 2, 3}, little24, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        for (const size_t times : {1, 13}) {
            SCOPED_TRACE(testing::Message() << "case " << &c - cases << ", times " << times);
            Bytes source = repeated(c.source, times);
            // The extra leading byte, matched in the target, puts 16-bit samples at odd addresses.
            source.insert(source.begin(), 0);
            Bytes target(1 + c.expected.size() * times);

            const PcmCounts counts =
                pcmConvert(c.from, std::span(source).subspan(1), c.to, std::span(target).subspan(1));

            EXPECT_EQ(Bytes(target.begin() + 1, target.end()), repeated(c.expected, times));
            EXPECT_EQ(counts.consumed, c.source.size() * times);
            EXPECT_EQ(counts.produced, c.expected.size() * times);
        }
    }
}

TEST(PcmConvert, StopsAtTheShorterSideAndCountsOnlyWhatItWrote)
{
    // With 100 source bytes and 151 target bytes, 75 widened samples fit: 75 consumed, 150
    // produced, one target byte left alone. An odd source byte is counted differently by path:
    // narrowing 101 bytes reports 100 consumed, while swapping 41 reports 41 consumed and 40
    // produced.
    const struct {
        PcmFormat from, to;
        size_t sourceSize, targetSize;
        uint32_t consumed, produced;
    } cases[] = {
        {signed8, little16, 100, 151, 75, 150}, {signed8, little16, 10, 100, 10, 20},
        {little16, signed8, 101, 100, 100, 50}, {little16, signed8, 100, 20, 40, 20},
        {big16, little16, 41, 100, 41, 40},     {big16, little16, 100, 41, 40, 40},
        {little16, little16, 100, 40, 40, 40},  {signed8, unsigned8, 33, 100, 33, 33},
        {little16, little16, 0, 10, 0, 0},
    };
    // Must differ from every byte the conversions can write. The source is all ones, which gives
    // 0x00, 0x01 or 0x81, so counting 0xEE counts the bytes left alone.
    constexpr uint8_t untouched = 0xEE;
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        Bytes target(c.targetSize, untouched);

        const PcmCounts counts = pcmConvert(c.from, Bytes(c.sourceSize, 1), c.to, target);

        EXPECT_EQ(counts.consumed, c.consumed);
        EXPECT_EQ(counts.produced, c.produced);
        EXPECT_EQ(std::count(target.begin(), target.end(), untouched), c.targetSize - c.produced);
    }
}

} // namespace
} // namespace zpk
