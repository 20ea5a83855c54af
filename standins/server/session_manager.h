// The server's side of the session layer: the session time, the users in each area, locks, and the expiry of events.
#pragma once

#include "standins/server/world.h"

namespace server {

class SessionManager {
public:
    // Puts the session manager's object and its five named data objects into the world.
    explicit SessionManager(World& world);

    // Acts on a client's event if it is meant for the session manager, and says whether it was.
    bool receive(Client& sender, const Object& event);

    void tick();

private:
    static constexpr size_t areaBlocks = 4;

    Object& publish(std::string_view name);
    void changeLock(Client& sender, const kn::EventState& request);
    void showController(const Object& locked);
    void releaseAbandonedLocks();
    void expireEvents();
    void publishTime();
    void publishAreas();
    void tellArea(Client& client);

    World& world_;
    Object& time_;
    std::array<Object*, areaBlocks> areas_{};
    std::optional<int64_t> lastBeat_;
};

} // namespace server
