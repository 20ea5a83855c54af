// The session's life: creation, connection, the update of each frame, disconnection and release.
#pragma once

#include "netlib/session/state.h"

namespace vev {

int32_t createSession(const VEVInitData* init);
void releaseSession();

// A maxArea other than 0 asks for a login.
int32_t connectSession(const char* serverAddress, uint32_t port, uint16_t gameId, uint32_t area, uint32_t maxArea);
void disconnectSession();

int32_t updateSession(uint32_t* time);

} // namespace vev
