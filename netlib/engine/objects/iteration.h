// Walks over the objects in use of one kind, newest first.
//
// Each kind has one cursor. A call with an oid of noOid starts its walk; any other goes on with it. The end is
// KN_NO_OBJECT, noOid and null. Objects created during a walk are not met, and deleting the object just returned ends
// it early.
#pragma once

#include "netlib/engine/objects/store.h"

namespace kn {

int32_t kn_next_real_object(uint32_t& oid, kn_object*& object);
int32_t kn_next_root_real_object(uint32_t& oid, kn_object*& object); // those without a parent
int32_t kn_next_event_object(uint32_t& oid, kn_object*& object);
int32_t kn_next_text_object(uint32_t& oid, kn_object*& object);
int32_t kn_next_data_object(uint32_t& oid, kn_object*& object);

// These start a walk whatever the oid.
int32_t kn_first_real_object(uint32_t& oid, kn_object*& object);
int32_t kn_first_root_real_object(uint32_t& oid, kn_object*& object);
int32_t kn_first_event_object(uint32_t& oid, kn_object*& object);
int32_t kn_first_text_object(uint32_t& oid, kn_object*& object);
int32_t kn_first_data_object(uint32_t& oid, kn_object*& object);

} // namespace kn
