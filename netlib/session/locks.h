// Who controls a net object. The server decides; a client asks it with a system event.
#pragma once

#include "netlib/session/complex.h"

namespace vev {

// The world id of the controlling client, or 0.
uint32_t VEVGetController(const kn_object& head);

inline bool isMe(uint32_t worldId)
{
    return worldId != 0 && worldId == session.main.worldId;
}

int32_t lockObject(uint32_t oid);
int32_t unlockObject(uint32_t oid);

// All that this client controls, but for the global objects.
void unlockAll();

// For the enumeration: forgets old requests, and takes up or lays down control. Gives the controller.
uint32_t refreshControl(const NetObject& object);

} // namespace vev
