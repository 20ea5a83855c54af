// Announcing objects to the server, withdrawing and deleting them, and their names. store.h creates them.
#pragma once

#include "netlib/engine/objects/store.h"

#include <string_view>

namespace kn {

// Announces the object as it stands; from now on its changes are sent. KN_ERROR for a remote oid, before any check of
// its use; KN_OBJECT_ALREADY_ACTIVE; KN_DATA_OBJECT_TOO_LARGE if it was announced with its size cut to 200.
int32_t kn_activate(uint32_t oid);

// Withdraws an active local object from the server, and keeps it. KN_ERROR for a remote one.
int32_t kn_deactivate(uint32_t oid);

// The server is told if the object is active.
int32_t kn_delete_object(uint32_t oid);

// Claims a name, cut to 20 characters, for an active object. Messages are dispatched while it waits for the answer:
// KN_NAME_TAKEN, or KN_TIMEOUT after 10 s.
int32_t kn_name_object(std::string_view name, uint32_t oid);

// Creates, activates and names. After a failure the object stays as far as it got, for the caller to delete.
int32_t kn_new_named_object(std::string_view name, uint8_t objectClass, uint32_t type, uint32_t& oid);

// The oid is the server's word, and need not name any object.
using kn_name_find_callback = void (*)(uint8_t found, uint32_t oid, uintptr_t user);

// KN_OK with the newest object of that name, if the client holds one. Otherwise the server is asked
// (KN_CHECKING_SERVER), and every answer from then on goes to this callback.
int32_t kn_find_named_object(std::string_view name, uint8_t& objectClass, uint32_t& type, uint32_t& oid,
                             kn_name_find_callback callback, uintptr_t user);

// For the dispatcher.
void kn_on_name_check_result(uint8_t accepted);
void kn_on_name_find_result(uint8_t found, uint32_t oid);

} // namespace kn
