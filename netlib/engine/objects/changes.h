// Between records and the values that messages carry. The caller's changes and the server's take the same way in.
#pragma once

#include "netlib/engine/objects/store.h"
#include "netlib/engine/wire/messages.h"

namespace kn {

ObjectCreate describeObject(const kn_object& object);
DataBlock contentOf(const kn_data_part& part);

// Creates the object that the server announces. Its oid must be remote, and free unless the server has deleted the
// object that holds it.
Lookup local_process_ocm(const ObjectCreate& announced);

// Only a new position moves the timestamps, as it is what dead reckoning starts from.
void local_process_oum(kn_object& object, const RealState& state, uint8_t ival_names, uint16_t stamp);

void setEventState(kn_event_part& event, const EventState& state);
void setAffected(kn_event_part& event, const AffectedList& affected);

// The bytes may be the object's own.
void setData(kn_data_part& part, std::span<const uint8_t> bytes);

// Gives the parent. KN_BAD_PARAMETER, and no change, unless the children are objects in use of the classes that their
// list takes, and the slot or count is one that the parent has. A whole list leaves every parent_id as it is.
Lookup changeChildren(const ChildUpdate& update);

// A received change, which makes the members of a whole real list the parent's children as well.
int32_t local_process_child_update_msg(const ChildUpdate& update);

} // namespace kn
