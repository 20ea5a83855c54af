// The budgets' arithmetic.
#include "netlib/session/budgets.h"

#include "netlib/engine/wire/model.h"

namespace vev {
namespace {

constexpr int64_t oidsPerNetObject = 4;
constexpr int64_t eventsPerNetObject = 2;
constexpr int64_t spareEvents = 7;
constexpr int64_t spareLocalOids = 4;
constexpr int64_t eventsPerEventSeen = 3; // of the other users' events, one in three is expected to be in sight

// Any count above this is too many, and up to it no product overflows.
int64_t bounded(uint32_t count)
{
    return std::min(count, kn::oidLimit + 1);
}

} // namespace

std::optional<Budgets> budgetsFor(const VEVInitData& init)
{
    const bool counted = init.objectCount != 0;
    const int64_t shared = bounded(counted ? init.objectCount : init.sharedObjectCount);
    const int64_t perUser = counted ? 0 : bounded(init.perUserObjectCount);
    const int64_t users = bounded(init.maxUsers);
    const int64_t others = users - 1;

    const int64_t events = std::min(eventsPerNetObject * (shared + perUser), int64_t{init.maxEvents});
    const int64_t eventCapacity = events + spareEvents;
    const int64_t maxLocal = eventCapacity + oidsPerNetObject * (shared + perUser) + spareLocalOids;
    const int64_t maxRemote = events * others / eventsPerEventSeen +
                              oidsPerNetObject * (shared + perUser * others + users) + level.spareRemoteOids;

    if (events < 0 || maxRemote < 0 || maxLocal + maxRemote > kn::oidLimit)
        return std::nullopt;
    return Budgets{static_cast<uint32_t>(eventCapacity), static_cast<uint32_t>(maxLocal),
                   static_cast<uint32_t>(maxRemote)};
}

} // namespace vev
