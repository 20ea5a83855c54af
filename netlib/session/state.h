// What every part of the session layer needs: the session's own state, its last error, and its measures.
#pragma once

#include "netlib/engine/engine.h"
#include "netlib/session/level.h"

#include <initializer_list>

namespace vev {

using namespace kn;

constexpr uint32_t typesPerArea = VEV_TYPE(1, 0);

// The object that stands for the user.
struct MainObject {
    uint32_t oid = noOid;
    bool exists = false;  // its creation has been completed
    uint32_t worldId = 0; // by which other clients know this one; 0 until the server has told it
};

struct Session {
    VEVStatusBlock status{};
    uint32_t maxUsers = 0;
    uint32_t area = 0;
    MainObject main;
    uint16_t now = 0; // the engine clock at the last good update

    bool created() const { return status.state != VEV_STATE_NONE; }
    bool connected() const { return status.state == VEV_STATE_CONNECTED; }
};

extern Session session;

void VEVSetLastError(const char* text);
const char* lastErrorText();

// Leaves the text for the host, and gives the code.
inline int32_t fail(int32_t code, const char* text)
{
    VEVSetLastError(text);
    return code;
}

// The milliseconds from one stamp of the engine clock to a later one.
constexpr uint16_t VEVTimeDiff16(uint16_t from, uint16_t to)
{
    return static_cast<uint16_t>(to - from);
}

// Between the host's world units and the engine's floats.
void setWorldMeasures(const VEVInitData& init);
float engineDistance(uint32_t worldUnits);
Vector3 engineLocation(const LVObjectData& record);
void setWorldPosition(LVObjectData& record, const Vector3& location);

// An orientation block that starts with these numbers, low byte first, and is zero from there on.
OrientationBlock blockOf(std::initializer_list<uint32_t> words);

// The 16-bit number with which a block starts.
uint16_t leadingShort(const OrientationBlock& block);

} // namespace vev
