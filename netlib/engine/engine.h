// The replicated-object engine: all that its caller needs.
//
//     kn_init(maxLocal, maxRemote, 0);
//     kn_open_connection({{127, 0, 0, 1}, port}, gameId);
//     kn_new_object(realClass, type, oid);
//     kn_activate(oid);
//     while (running) {
//         kn_update_real_object_fields(oid, state, locField | velField);
//         kn_update_frame();
//         kn_get_object_list(realClass, entries);
//     }
//     kn_exit();
//
// There is one engine in a process, and one thread at a time may call it. Operations give a result code. Those on an
// object first check its oid (KN_BAD_OID), that it is in use (KN_OBJECT_NOT_IN_USE), that it is active where it has to
// be (KN_OBJECT_NOT_ACTIVE), and then its class and their arguments (KN_BAD_PARAMETER). A message that cannot be sent
// gives KN_ERROR. Callbacks run on the caller's thread, inside a frame or a call that waits for the server.
//
// Below this folder's operations lie transport and sockets, objects (the table, which knows nothing of sockets), wire
// (messages as values) and base.
#pragma once

#include "netlib/engine/base/clock.h"
#include "netlib/engine/base/result.h"
#include "netlib/engine/connection.h"
#include "netlib/engine/dispatcher.h"
#include "netlib/engine/frame.h"
#include "netlib/engine/game_master.h"
#include "netlib/engine/interest.h"
#include "netlib/engine/lifecycle.h"
#include "netlib/engine/objects/dead_reckoning.h"
#include "netlib/engine/objects/deletion.h"
#include "netlib/engine/objects/diagnostics.h"
#include "netlib/engine/objects/frame_lists.h"
#include "netlib/engine/objects/iteration.h"
#include "netlib/engine/objects/store.h"
#include "netlib/engine/objects/text_ring.h"
#include "netlib/engine/updates.h"

namespace kn {

// Allocates all that the engine will ever need. KN_WARN if the system has no sockets; KN_RERUN once it has succeeded
// in this process, also after kn_exit(); KN_BAD_PARAMETER for more than oidLimit objects; KN_NO_MEMORY.
int32_t kn_init(uint32_t maxLocal, uint32_t maxRemote, uint32_t stringBufs);

// Closes the connection, deletes every object and frees the tables.
int32_t kn_exit();

// Bytes for both buffers of every socket made from now on, at most 65535; 0 leaves them to the system.
int32_t kn_set_tcp_buffer_size(uint32_t bytes);

} // namespace kn
