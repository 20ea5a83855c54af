// Copying, stepping and printing an orientation.
#include "netlib/engine/wire/orientation.h"

#include "netlib/engine/base/result.h"
#include "platform/bytes.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace kn {
namespace {

using platform::ByteReader;
using platform::ByteWriter;

// What an integer element gains, modulo 2^32. In single precision, like all of dead reckoning: in double, 10 per second
// over 0.7 s comes to just under 7, which the truncation makes 6.
uint32_t wholeStep(int32_t perSecond, float seconds)
{
    constexpr float limit = 0x1p62F; // far beyond any step that a real time span gives
    const float step = static_cast<float>(perSecond) * seconds;
    // The range test comes before the cast because converting a float that int64_t cannot hold is
    // undefined. NaN fails the comparison too and gives no step. A negative step goes through the
    // signed type first: -3.7 is cut to -3 and becomes 2^32 - 3, and adding that modulo 2^32 takes
    // 3 away.
    return std::abs(step) < limit ? static_cast<uint32_t>(static_cast<int64_t>(step)) : 0;
}

void stepElement(OrientationElement element, ByteReader& value, ByteReader& rate, float seconds, ByteWriter& out)
{
    switch (element) {
    case OrientationElement::Float:
        // Unlike the integer steps, product and sum are reckoned in double and rounded to single
        // precision once, at the end.
        return out.f32le(static_cast<float>(rate.f32le() * double{seconds} + value.f32le()));
    case OrientationElement::Long:
        return out.u32le(value.u32le() + wholeStep(rate.s32le(), seconds));
    case OrientationElement::Short:
        return out.u16le(static_cast<uint16_t>(value.u16le() + wholeStep(rate.s16le(), seconds)));
    case OrientationElement::Byte:
        // The narrowing keeps the low 8 bits: 250 with a rate of 20 over 0.5 s gives 260, stored
        // as 4. A rate byte of 0xFF counts as 255, so over 0.5 s it adds 127.
        return out.u8(static_cast<uint8_t>(value.u8() + wholeStep(rate.u8(), seconds)));
    }
}

void printElement(OrientationElement element, ByteReader& in)
{
    switch (element) {
    case OrientationElement::Float:
        std::printf("%2.2f ", in.f32le());
        break;
    case OrientationElement::Long:
        std::printf("%ld ", long{in.s32le()});
        break;
    case OrientationElement::Short:
        std::printf("%d ", in.s16le());
        break;
    case OrientationElement::Byte:
        std::printf("%d ", in.u8());
        break;
    }
}

} // namespace

int32_t kn_copy_orientation(uint8_t type, OrientationBlock& to, const OrientationBlock& from)
{
    if (!isOrientationType(type))
        return KN_BAD_PARAMETER;
    // With memmove, both arguments may be the same block. Bytes of the target beyond the type's
    // size keep their old values.
    std::memmove(to.data(), from.data(), orientationSize(type));
    return KN_OK;
}

int32_t kn_extrapolate_orientation(uint8_t type, OrientationBlock& orient, const OrientationBlock& derivative,
                                   float seconds)
{
    if (!isOrientationType(type))
        return KN_BAD_PARAMETER;
    const OrientationLayout layout = orientationLayout(type);
    ByteReader value(orient);
    ByteReader rate(derivative);
    // Writes into the very block that value reads. This works because each element is read in full
    // before its result replaces it, and reader and writer advance by the same element size.
    ByteWriter out(orient);
    for (size_t i = 0; i < layout.count; ++i)
        stepElement(layout.element, value, rate, seconds, out);
    return KN_OK;
}

int32_t print_orientation(uint8_t type, const OrientationBlock& orient)
{
    if (!isOrientationType(type)) {
        std::printf("print_orientation:  bad orient_type %d\n", type);
        return KN_BAD_PARAMETER;
    }
    // The names stand in the order of OrientationElement, whose value is the index.
    constexpr std::array elementNames{"float", "long", "short", "byte"};
    const OrientationLayout layout = orientationLayout(type);
    std::printf("%d %s(s): ", static_cast<int>(layout.count), elementNames[static_cast<size_t>(layout.element)]);
    ByteReader in(orient);
    for (size_t i = 0; i < layout.count; ++i)
        printElement(layout.element, in);
    std::printf("\n");
    return KN_OK;
}

} // namespace kn
