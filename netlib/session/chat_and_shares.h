// The two data children of a net object: its chat line and its shared values.
#pragma once

#include "netlib/session/complex.h"

namespace vev {

int32_t updateChat(uint32_t oid, const char* text);
int32_t getChat(uint32_t oid, char* text);

int32_t setShare(uint32_t oid, uint32_t index, uint32_t value);
int32_t getShareBlock(uint32_t oid, uint32_t*& values);

// Sends the values if they have changed, and advances their counter.
int32_t VEVFlushShare(const NetObject& object);

enum class Sighting { First, Changed, Unchanged };

// For the enumeration: takes over what the children hold, and asks the server for those whose counters have moved.
void refreshDataChildren(const NetObject& object, Sighting sighting);

} // namespace vev
