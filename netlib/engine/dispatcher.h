// What the client does with each message from the server.
#pragma once

#include "netlib/engine/objects/object.h"

#include <span>

namespace kn {

// Acts on one message, header included. One that is malformed, or does not fit the objects that it names, changes
// nothing, and the result says why. The only one that calls for action is KN_CLIENT_CLOSE: the server is closing.
int32_t kn_parse_message(std::span<const uint8_t> message);

// Hears of every event object that the server creates or updates.
using kn_event_callback = void (*)(uint32_t oid, const kn_event_part* event, uintptr_t user);

// Null switches it off.
int32_t kn_register_event_callback(kn_event_callback callback, uintptr_t user);

} // namespace kn
