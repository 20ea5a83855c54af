// Telling the server what this client wants to hear of: the content of data objects, single objects, and whole types.
#pragma once

#include "netlib/engine/objects/read_tables.h"
#include "netlib/engine/wire/data_messages.h"

#include <span>

namespace kn {

// The local copy, at once. The view is of the object's own area.
int32_t kn_read_data_object_i(uint32_t oid, std::span<const uint8_t>& data);

// Asks for an active object's content once. The callback, if any, replaces one that is still waiting;
// KN_MAXED_DO_DEFERRED_READS if 49 are.
int32_t kn_read_data_object_d(uint32_t oid, kn_data_object_callback callback, uintptr_t user);

// Subscribes to an active object's content; KN_MAXED_DO_UPDATE_READS beyond 49 objects. A null callback withdraws the
// subscription; KN_NO_OBJECT if there is none.
int32_t kn_read_data_object_duo(uint32_t oid, kn_data_object_callback callback, uintptr_t user);

// The only two levels. What they mean is the server's business.
constexpr uint8_t lowestLevel = 0;
constexpr uint8_t highestLevel = 4;

// For active objects. To suppress a data object with a subscription is to withdraw that.
int32_t kn_suppress_object(uint32_t oid, uint8_t level);
int32_t kn_express_object(uint32_t oid, uint8_t level);

// Replaces the client's whole set, of up to 20.
int32_t kn_real_object_filtering_template(std::span<const FilterTemplate> templates);

} // namespace kn
