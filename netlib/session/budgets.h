// How many objects a session needs room for.
#pragma once

#include "netlib/session/level.h"

#include <optional>

namespace vev {

struct Budgets {
    uint32_t eventCapacity;
    uint32_t maxLocal;
    uint32_t maxRemote;
};

// None if one would be negative, or beyond what the engine can hold.
std::optional<Budgets> budgetsFor(const VEVInitData& init);

} // namespace vev
