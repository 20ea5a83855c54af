// Telling the host of the net objects in the world. deletion.h tells of those that have gone.
#pragma once

#include "netlib/session/complex.h"

namespace vev {

int32_t enumerateRemoteObjects(VEVRemoteObjectCB callback);
int32_t resetRemoteObjects();

} // namespace vev
