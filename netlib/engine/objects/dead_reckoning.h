// Moving objects on between the updates that their owners send.
#pragma once

#include "netlib/engine/objects/object.h"

namespace kn {

// Moves an object with DR_CUSTOM on by `dt` seconds, to the frame time. It runs in the middle of the frame's walk
// over the objects, so it must neither create nor delete any, nor close the connection or shut the engine down.
using kn_dr_function = void (*)(kn_object* object, uint16_t frameTime, float dt, uintptr_t user);

int32_t kn_set_custom_dr_function(kn_dr_function function, uintptr_t user);

// Takes the steps that the object's status asks for. What goes wrong goes on the frame's error list.
void deadReckon(kn_object& object, uint16_t frameTime);

} // namespace kn
