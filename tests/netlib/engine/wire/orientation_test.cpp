// The orientation block in its four families.
#include "netlib/engine/base/result.h"
#include "netlib/engine/wire/orientation.h"
#include "tests/support/hex.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kn {
namespace {

// What follows the bytes given is there to show any access beyond them.
OrientationBlock block(std::string_view text)
{
    OrientationBlock result;
    // Filling with 0x41 instead of zero lets a comparison of whole blocks show a write past the
    // type's own elements. The text must not decode to more bytes than the block holds, since the
    // copy below has no bound.
    result.fill(0x41);
    const auto bytes = test::hex(text);
    std::copy(bytes.begin(), bytes.end(), result.begin());
    return result;
}

TEST(Orientation, CopiesAsManyBytesAsTheTypeHas)
{
    const std::pair<uint8_t, int> sizes[] = {{0, 4},   {8, 36}, {9, 4},   {17, 36}, {18, 2},
                                             {35, 36}, {36, 1}, {60, 25}, {71, 36}, {72, 0}};
    // The sizes follow from the type number: 0 to 8 hold one to nine floats, 9 to 17 as many
    // longs, 18 to 35 one to eighteen shorts, and 36 to 71 one to 36 bytes. Type 60 thus has 60 -
    // 36 + 1 = 25 bytes.
    for (const auto& [type, size] : sizes) {
        OrientationBlock to{};
        EXPECT_EQ(kn_copy_orientation(type, to, block("")), size == 0 ? KN_BAD_PARAMETER : KN_OK);
        // The target starts as zeros, so each 0x41 in it is a copied byte. The unary plus makes
        // the type print as a number, not as a character.
        EXPECT_EQ(std::count(to.begin(), to.end(), 0x41), size) << +type;
    }
}

TEST(Orientation, StepsEachFamilyByItsDerivative)
{
    // Integer steps are cut towards zero and then wrap: 5 + (-3 * 0.5) gives 5 - 1 = 4, and the
    // byte 250 + 200 * 0.1 = 270 leaves 14. A step that is not a number counts as zero.
    const struct {
        uint8_t type;
        const char* before;
        const char* derivative;
        float seconds;
        const char* after;
    } cases[] = {
        {KN_ORIENT_3_FLOAT, "0000803f 00000040 00004040", "0000803f 00000000 000000c0", 0.5F,
         "0000c03f 00000040 00000040"},
        {KN_ORIENT_1_FLOAT, "00000000", "ffff7f7f", 64, "0000807f"},
        {KN_ORIENT_2_LONG, "05000000 ffffff7f", "fdffffff 02000000", 0.5F, "04000000 00000080"},
        {KN_ORIENT_1_LONG, "00000000", "80ffff7f", 64, "00e0ffff"}, // a single-precision number, beyond 32 bits
        {KN_ORIENT_1_LONG, "05000000", "01000000", NAN, "05000000"},
        {KN_ORIENT_2_SHORT, "ff7f 0000", "0a00 feff", 1, "0980 feff"},
        {KN_ORIENT_1_BYTE, "fa", "c8", 0.1F, "0e"},
        // 10 times 0.7 is 7 in single precision, but just below it in double.
        {KN_ORIENT_1_LONG, "00000000", "0a000000", 0.7F, "07000000"},
        {KN_ORIENT_1_BYTE, "01", "02", -1, "ff"},
        {72, "01", "02", 1, "01"},
    };
    for (const auto& step : cases) {
        OrientationBlock orient = block(step.before);
        EXPECT_EQ(kn_extrapolate_orientation(step.type, orient, block(step.derivative), step.seconds),
                  step.type == 72 ? KN_BAD_PARAMETER : KN_OK);
        // The blocks agree in their 0x41 tails too, so stepping one element too many fails here.
        EXPECT_EQ(orient, block(step.after)) << step.before << " by " << step.derivative;
    }
}

TEST(Orientation, PrintsItsElements)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(print_orientation(KN_ORIENT_1_FLOAT, block("0000c0bf")), KN_OK);
    print_orientation(KN_ORIENT_1_LONG, block("feffffff"));
    print_orientation(KN_ORIENT_2_SHORT, block("ffff 0700"));
    print_orientation(KN_ORIENT_2_BYTE, block("ff 07"));
    EXPECT_EQ(print_orientation(72, block("")), KN_BAD_PARAMETER);
    // Shorts and longs print signed, but bytes unsigned: ff is 255, while ffff is -1.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "1 float(s): -1.50 \n1 long(s): -2 \n2 short(s): -1 7 \n"
                                                      "2 byte(s): 255 7 \nprint_orientation:  bad orient_type 72\n");
}

} // namespace
} // namespace kn
