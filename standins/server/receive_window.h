// Puts a client's numbered UDP messages back in order, and finds out which of them were lost.
#pragma once

#include "netlib/engine/wire/message.h"
#include "standins/server/clock.h"

#include <deque>
#include <optional>

namespace server {

class ReceiveWindow {
public:
    // A number that has been seen before, or given up, is dropped.
    void put(uint8_t sequence, const kn::kn_netmsg& message);

    struct Slot {
        uint8_t sequence;
        std::optional<kn::kn_netmsg> message; // none: lost, so ask for it; it will come under a new number
    };

    // The next number, once its message is there or is no longer worth waiting for.
    std::optional<Slot> take();

private:
    struct Waiting {
        std::optional<kn::kn_netmsg> message;
        Time since;
    };

    std::optional<uint8_t> next_; // the number at the front of the queue; none before the first message
    std::deque<Waiting> queue_;
};

} // namespace server
