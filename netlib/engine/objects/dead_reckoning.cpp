// The steps of dead reckoning, by class.
#include "netlib/engine/objects/dead_reckoning.h"

#include "netlib/engine/objects/frame_lists.h"

namespace kn {
namespace {

// Moves objects on to the frame time by the steps that their status bits ask for. deadReckon
// measures the time since the object's own timestamp, takes the built-in steps for real and event
// objects, then the custom one. Only when a step has moved the object does its timestamp advance,
// so the next frame goes on from there.
constexpr uint8_t builtInSteps = DR_VELOCITY | DR_ACCELERATION | DR_ORIENTATION;

// Seconds. A little more, and the clock's wrap would hide the object's age.
constexpr float longestSafeStep = 60.0F;

struct {
    kn_dr_function function;
    uintptr_t user;
} custom;

void integrate(Vector3& value, const Vector3& rate, float dt)
{
    for (size_t i = 0; i < value.size(); ++i)
        value[i] += rate[i] * dt;
}

// The step is taken all the same.
void warnOfLongStep(const kn_object& object, float dt)
{
    if (dt > longestSafeStep)
        kn_add_error(KN_TIMESTAMP_ALMOST_OVERFLOWED, object.hdr.oid);
}

// Each of these tells whether it has moved the object.

bool stepReal(kn_object& object, float dt)
{
    kn_real_part& real = object.real;
    // Children keep their positions.
    const bool isRoot = real.parent_id == noOid;
    if (isRoot) {
        warnOfLongStep(object, dt);
        // Velocity comes first, and the position then uses the new one. With a velocity of 4, an
        // acceleration of 2 and 0.5 s, the velocity becomes 5 and the position moves by 2.5.
        if (object.has(DR_ACCELERATION))
            integrate(real.vel, real.acc, dt);
        if (object.has(DR_VELOCITY))
            integrate(real.loc, real.vel, dt);
    }
    if (object.has(DR_ORIENTATION)) {
        warnOfLongStep(object, dt);
        kn_extrapolate_orientation(real.orient_type, real.orient, real.orient_derivative, dt);
    }
    // A child that does not turn has not moved, and so keeps its timestamp.
    return isRoot || object.has(DR_ORIENTATION);
}

bool stepEvent(kn_object& object, float dt)
{
    warnOfLongStep(object, dt);
    if (object.has(DR_VELOCITY))
        integrate(object.event.loc, object.event.vel, dt);
    return object.has(DR_VELOCITY);
}

bool stepCustom(kn_object& object, uint16_t frameTime, float dt)
{
    // The error is added each time such an object is stepped, until a function is set.
    if (custom.function == nullptr) {
        kn_add_error(KN_NO_CUSTOM_DR_FUNCTION, object.hdr.oid);
        return false;
    }
    custom.function(&object, frameTime, dt, custom.user);
    return true;
}

} // namespace

int32_t kn_set_custom_dr_function(kn_dr_function function, uintptr_t user)
{
    custom = {function, user};
    return KN_OK;
}

void deadReckon(kn_object& object, uint16_t frameTime)
{
    if (!object.has(deadReckoningBits))
        return;
    const auto dt = static_cast<float>(kn_timestamp_delta(object.hdr.timestamp, frameTime));
    bool moved = false;
    if (object.has(builtInSteps) && object.is(realClass))
        moved = stepReal(object, dt);
    if (object.has(builtInSteps) && object.is(eventClass))
        moved = stepEvent(object, dt);
    if (object.has(DR_CUSTOM) && stepCustom(object, frameTime, dt))
        moved = true;
    // net_timestamp stays as it is, so the time of the last update is not lost.
    if (moved)
        object.hdr.timestamp = frameTime;
}

} // namespace kn
