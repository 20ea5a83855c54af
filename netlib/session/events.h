// System events: short messages that ride on the engine's event objects, which are recycled.
#pragma once

#include "netlib/session/state.h"

namespace vev {

// The capacity is also the most event objects that this client keeps alive.
bool VEVEventBufCreate(uint32_t capacity);
void VEVEventBufFree();

void setEventCallback(VEVEventCB callback);
void VEVEngineEventCB(uint32_t oid, const kn_event_part* event, uintptr_t user);

int32_t sendSystemEvent(uint32_t kind, const void* data, uint32_t size, uint32_t type, uint32_t receiverOid);

// Puts the events that have had their time into the recycle buffer.
void recycleOldEvents();

// Deletes this client's events as of the last frame, and empties the buffer.
void VEVDropOwnEvents();

// The first object of the system's type that has a world id is the one that events without a receiver affect.
void noteSessionManager(const kn_object& object);

// Call once for each object that the server deletes.
void noteDeletionForEvents(const kn_object& object);

// For the end of a connection: the events and the session manager go without a word to the server.
void forgetEvents();

} // namespace vev
