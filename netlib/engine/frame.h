// The frame, in which the engine does its periodic work.
#pragma once

#include <cstdint>

namespace kn {

// Releases what the last frame reported as deleted, acts on all that has arrived, keeps the connection alive, latches
// the clock, and lists and dead-reckons the objects. It runs at raised priority, and waits only if it has to send on a
// full stream. KN_ERROR if it has left entries in kn_get_error_list(); among them KN_NET_ERROR, in every frame, once a
// send on TCP has failed and the connection can send no more. Without a connection it does nothing.
int32_t kn_update_frame();

// Forgets the server's silence, for a new connection. The time counts from the next frame.
void resetWatchdog();

// The critical section that a frame holds.
bool createFrameLock();
void deleteFrameLock();

} // namespace kn
