// The session's copies of what the server's session manager publishes: the time block and the users in each area.
#pragma once

#include "netlib/session/state.h"

namespace vev {

bool allocateAreaTable();
void freeAreaTable();

// The area is 1 to VEV_MAX_LOGIN_AREA. None without a table.
std::optional<uint32_t> usersInArea(uint32_t area);

VEVSMData& managerTimeBlock();

// Subscribes to the manager's objects, at once or when the server has found them. A failure leaves its text.
bool VEVRequestSMData();

// Whether this connection has brought enough of the data to rely on.
bool isSessionDataComplete();

// For a new connection. The copies stay.
void forgetSessionData();

// Moves the session's time on to the engine clock's reading. Gives it, 32 bits wide once the data is complete.
uint32_t advanceSessionTime(uint16_t now);

// Starts that count afresh from the engine clock.
void startSessionTime();

} // namespace vev
