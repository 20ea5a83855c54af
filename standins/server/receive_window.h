// Puts a client's numbered UDP messages back in order, and finds out which of them were lost.
#pragma once

#include "netlib/engine/wire/message.h"
#include "standins/server/clock.h"

#include <deque>
#include <optional>

namespace server {

class ReceiveWindow {
public:
    // A number that has been seen before, or given up, is dropped: one of the 64 before the front, or one in the queue
    // whose message is there. Any other is ahead, and the numbers before it are missing, unless it lies 64 or more
    // after the newest number and its stamp is not after the newest stamp: then it is a message held up on the way, or
    // a copy of one from before a jump. The oldest places are given up at once rather than let the queue grow to 192.
    // After a silence of more than 1 s, the first message stamped since the middle of the silence is taken whatever its
    // number, and the numbers that it or the first message after the silence skips are given up at once.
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

    bool isFirstSinceSilence(uint16_t stamp, Time present);

    std::optional<uint8_t> next_; // the number at the front of the queue; none before the first message
    std::deque<Waiting> queue_;
    std::deque<Slot> ready_; // taken from the front of the queue by put(), to be handed out first
    Time lastHeard_{};
    Time silenceStart_{};               // of the last long silence
    std::optional<Time> silenceMiddle_; // of that silence, until a message stamped since then has come
    kn::NewestStamp newest_;
};

} // namespace server
