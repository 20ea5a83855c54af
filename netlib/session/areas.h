// Which area the client is in: choosing one at login, changing it, and the filter that tells the server.
#pragma once

#include "netlib/session/state.h"

namespace vev {

void keepFilterRanges(const FilterRanges& ranges);

// Asks the server for the current area's objects, within the ranges kept. True without a connection.
bool sendAreaFilter();

int32_t setSessionArea(uint32_t area);

// Moves the client to the area of its main object's new type, if that is another.
int32_t followMainObject(uint32_t type);

// Waits for the session manager, and chooses the first area of the range that has room. A failure leaves its text, and
// is VEVERR_CONNECT or VEVERR_AREA_FULL.
int32_t logIn(uint32_t minArea, uint32_t maxArea, uint32_t& area);

// For the end of a connection: the login object goes without a word to the server.
void forgetLogin();

} // namespace vev
