// Changing objects. A change goes into the record, and to the server at once if the object is active; a refused one
// leaves the record as it was.
#pragma once

#include "netlib/engine/objects/store.h"

#include <span>
#include <string_view>

namespace kn {

int32_t kn_update_object_type(uint32_t oid, uint32_t type);

// Replaces the dead-reckoning bits of a real or event object; DR_ACCELERATION brings DR_VELOCITY with it.
// KN_BAD_DR_METHOD for any other bit, KN_DR_METHOD_CONFLICT for DR_CUSTOM in company.
int32_t kn_set_dr_method(uint32_t oid, uint8_t bits);

// Takes the fields named, which must be some. A new position stamps the object with the frame time. The acceleration
// and the derivative are sent only while dead reckoning uses them.
int32_t kn_update_real_object_fields(uint32_t oid, const RealState& state, uint8_t ival_names);
int32_t kn_update_real_object(uint32_t oid, const RealState& state);

// Whole lists of active objects: up to 3 real ones, whose parent_id is left to the caller, or 16 text or data ones.
int32_t kn_set_real_children(uint32_t oid, std::span<const uint32_t> children);
int32_t kn_set_dt_children(uint32_t oid, std::span<const uint32_t> children);

// Single slots, which do keep a real child's parent_id. Slots 0 to 2 can be set; deleting one closes the gap. Setting a
// dt slot of an inactive object succeeds with KN_WARN.
int32_t kn_update_real_object_real_child_num(uint32_t oid, uint32_t child, uint8_t slot);
int32_t kn_update_real_object_delete_real_child_num(uint32_t oid, uint8_t slot);
int32_t kn_update_real_object_dt_child_num(uint32_t oid, uint32_t child, uint8_t slot);
int32_t kn_update_real_object_delete_dt_child_num(uint32_t oid, uint8_t slot);

// Leaves the timestamps alone.
int32_t kn_update_event_object(uint32_t oid, const EventState& state);

// Up to 5 objects; KN_OBJECT_NOT_ACTIVE unless all are active.
int32_t kn_set_event_affected_list(uint32_t oid, std::span<const uint32_t> affected);

// Up to 200 bytes, which may have been written in place.
int32_t kn_update_data_object(uint32_t oid, std::span<const uint8_t> data);

// Sends a line, cut to 80 characters, active or not. It reaches the object's own ring only if the server sends it back.
int32_t kn_update_text_object_write_string(uint32_t oid, uint8_t attr, std::string_view text);

} // namespace kn
