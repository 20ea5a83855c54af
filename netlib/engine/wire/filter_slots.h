// For a server that allocates nothing after start-up: each client's filter templates, kept in pooled buffers.
#pragma once

#include "netlib/engine/base/pools.h"
#include "netlib/engine/wire/data_messages.h"

namespace kn {

struct FilterTemplateBuffer : PoolNode {
    FilterTemplate filter{};
};

// A client never creates this pool.
Pool<FilterTemplateBuffer>& filterTemplatePool();

// The slots in use come first; the rest are null.
using FilterSlots = std::array<FilterTemplateBuffer*, maxFilterTemplates>;

// Replaces the set, and gives back the buffers that it no longer needs. After KN_NO_FREE_BUFS it holds as many of the
// new templates as there were buffers for.
int32_t storeFilterTemplates(FilterSlots& slots, const FilterTemplates& templates);

} // namespace kn
