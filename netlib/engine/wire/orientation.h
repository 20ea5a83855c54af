// The orientation of a real or an event object: a block of up to 36 bytes, whose type names its elements and their
// number. The engine copies and steps the elements, but gives them no meaning.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace kn {

constexpr size_t orientationBlockSize = 36;

// The elements are little-endian. Bytes beyond the size of the type are not part of the orientation.
using OrientationBlock = std::array<uint8_t, orientationBlockSize>;

// The types form four families. In each, the next type has one more element.
// clang-format off
enum : uint8_t {
    KN_ORIENT_1_FLOAT, KN_ORIENT_2_FLOAT, KN_ORIENT_3_FLOAT, KN_ORIENT_4_FLOAT, KN_ORIENT_5_FLOAT,
    KN_ORIENT_6_FLOAT, KN_ORIENT_7_FLOAT, KN_ORIENT_8_FLOAT, KN_ORIENT_9_FLOAT,

    KN_ORIENT_1_LONG, KN_ORIENT_2_LONG, KN_ORIENT_3_LONG, KN_ORIENT_4_LONG, KN_ORIENT_5_LONG,
    KN_ORIENT_6_LONG, KN_ORIENT_7_LONG, KN_ORIENT_8_LONG, KN_ORIENT_9_LONG,

    KN_ORIENT_1_SHORT, KN_ORIENT_2_SHORT, KN_ORIENT_3_SHORT, KN_ORIENT_4_SHORT, KN_ORIENT_5_SHORT,
    KN_ORIENT_6_SHORT, KN_ORIENT_7_SHORT, KN_ORIENT_8_SHORT, KN_ORIENT_9_SHORT, KN_ORIENT_10_SHORT,
    KN_ORIENT_11_SHORT, KN_ORIENT_12_SHORT, KN_ORIENT_13_SHORT, KN_ORIENT_14_SHORT, KN_ORIENT_15_SHORT,
    KN_ORIENT_16_SHORT, KN_ORIENT_17_SHORT, KN_ORIENT_18_SHORT,

    KN_ORIENT_1_BYTE, KN_ORIENT_2_BYTE, KN_ORIENT_3_BYTE, KN_ORIENT_4_BYTE, KN_ORIENT_5_BYTE,
    KN_ORIENT_6_BYTE, KN_ORIENT_7_BYTE, KN_ORIENT_8_BYTE, KN_ORIENT_9_BYTE, KN_ORIENT_10_BYTE,
    KN_ORIENT_11_BYTE, KN_ORIENT_12_BYTE, KN_ORIENT_13_BYTE, KN_ORIENT_14_BYTE, KN_ORIENT_15_BYTE,
    KN_ORIENT_16_BYTE, KN_ORIENT_17_BYTE, KN_ORIENT_18_BYTE, KN_ORIENT_19_BYTE, KN_ORIENT_20_BYTE,
    KN_ORIENT_21_BYTE, KN_ORIENT_22_BYTE, KN_ORIENT_23_BYTE, KN_ORIENT_24_BYTE, KN_ORIENT_25_BYTE,
    KN_ORIENT_26_BYTE, KN_ORIENT_27_BYTE, KN_ORIENT_28_BYTE, KN_ORIENT_29_BYTE, KN_ORIENT_30_BYTE,
    KN_ORIENT_31_BYTE, KN_ORIENT_32_BYTE, KN_ORIENT_33_BYTE, KN_ORIENT_34_BYTE, KN_ORIENT_35_BYTE,
    KN_ORIENT_36_BYTE,
};
// clang-format on

enum class OrientationElement : uint8_t { Float, Long, Short, Byte };

struct OrientationLayout {
    OrientationElement element;
    size_t elementSize;
    size_t count;
};

constexpr bool isOrientationType(uint8_t type)
{
    return type <= KN_ORIENT_36_BYTE;
}

// An invalid type has no elements.
constexpr OrientationLayout orientationLayout(uint8_t type)
{
    const auto countFrom = [type](uint8_t first) { return size_t{type} - first + 1; };
    if (type <= KN_ORIENT_9_FLOAT)
        return {OrientationElement::Float, sizeof(float), countFrom(KN_ORIENT_1_FLOAT)};
    if (type <= KN_ORIENT_9_LONG)
        return {OrientationElement::Long, sizeof(int32_t), countFrom(KN_ORIENT_1_LONG)};
    if (type <= KN_ORIENT_18_SHORT)
        return {OrientationElement::Short, sizeof(int16_t), countFrom(KN_ORIENT_1_SHORT)};
    return {OrientationElement::Byte, sizeof(uint8_t), isOrientationType(type) ? countFrom(KN_ORIENT_1_BYTE) : 0};
}

// In bytes, by type. A table, as every update that is copied asks for it.
inline constexpr auto orientationSizes = [] {
    std::array<uint8_t, KN_ORIENT_36_BYTE + 1> sizes{};
    for (size_t type = 0; type < sizes.size(); ++type) {
        const OrientationLayout layout = orientationLayout(static_cast<uint8_t>(type));
        sizes[type] = static_cast<uint8_t>(layout.elementSize * layout.count);
    }
    return sizes;
}();
// An update's blocks are copied by these sizes, whatever type it names.
static_assert(*std::max_element(orientationSizes.begin(), orientationSizes.end()) == orientationBlockSize);

constexpr size_t orientationSize(uint8_t type)
{
    return isOrientationType(type) ? orientationSizes[type] : 0;
}

// Each of these gives KN_OK, or KN_BAD_PARAMETER for an invalid type, in which case no block changes.

int32_t kn_copy_orientation(uint8_t type, OrientationBlock& to, const OrientationBlock& from);

// Moves each element on by its derivative, which is per second. Integer elements take the step, reckoned in single
// precision, cut to a whole number, and wrap; the derivative of a byte is unsigned.
int32_t kn_extrapolate_orientation(uint8_t type, OrientationBlock& orient, const OrientationBlock& derivative,
                                   float seconds);

// One line on standard output.
int32_t print_orientation(uint8_t type, const OrientationBlock& orient);

} // namespace kn
