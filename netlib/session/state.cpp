// The session's state, the last error text, and the conversion of coordinates.
#include "netlib/session/state.h"

#include "platform/bytes.h"

#include <cmath>

namespace vev {
namespace {

std::array<char, VEV_ERROR_TEXT_SIZE> lastError;

// All zero until setWorldMeasures() runs, so until then engineDistance() gives 0 for whatever it
// is passed.
struct {
    float scale;
    float inverseScale;
    uint32_t originX;
    uint32_t originY;
    uint32_t originZ;
} measures;

// Cut towards zero, modulo 2^32. A peer can send any float; one that no integer holds gives 0.
uint32_t wholeUnits(double units)
{
    constexpr double beyondInt64 = 0x1p63;
    // NaN fails the comparison too and gives 0. The cast through int64_t keeps negatives defined:
    // -3.7 becomes -3, then 4294967293.
    return std::abs(units) < beyondInt64 ? static_cast<uint32_t>(static_cast<int64_t>(units)) : 0;
}

} // namespace

Session session;

void VEVSetLastError(const char* text)
{
    platform::setFieldText(lastError, text);
}

const char* lastErrorText()
{
    // The same buffer each time, so the next VEVSetLastError() changes the text under a kept
    // pointer.
    return lastError.data();
}

void setWorldMeasures(const VEVInitData& init)
{
    const auto scale = static_cast<float>(init.scale);
    measures = {scale, static_cast<float>(1.0 / scale), init.originX, init.originY, init.originZ};
}

float engineDistance(uint32_t worldUnits)
{
    // Multiplied as double because a float cannot hold every integer above 2^24, such as 16777217.
    return static_cast<float>(static_cast<double>(worldUnits) * measures.inverseScale);
}

Vector3 engineLocation(const LVObjectData& record)
{
    return {engineDistance(record.x - measures.originX), engineDistance(record.y - measures.originY),
            engineDistance(record.z - measures.originZ)};
}

void setWorldPosition(LVObjectData& record, const Vector3& location)
{
    const double scale = measures.scale;
    // The sum wraps, so -3 units from an origin of 10 give 7.
    record.x = wholeUnits(location[0] * scale) + measures.originX;
    // Only y gets the half: 7.6 units become 8 here, but 7 in x or z.
    record.y = wholeUnits(location[1] * scale + 0.5) + measures.originY;
    record.z = wholeUnits(location[2] * scale) + measures.originZ;
}

OrientationBlock blockOf(std::initializer_list<uint32_t> words)
{
    OrientationBlock block{};
    // A word that no longer fits whole is dropped.
    platform::ByteWriter out(block);
    for (const uint32_t word : words)
        out.u32le(word);
    return block;
}

uint16_t leadingShort(const OrientationBlock& block)
{
    return platform::ByteReader(block).u16le();
}

} // namespace vev
