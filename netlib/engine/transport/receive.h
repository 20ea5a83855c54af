// Cutting what arrives into messages. Neither channel waits, and to both a failed read is just silence.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>

namespace kn {

// A message with its header. It holds until the next call for the same channel.
using Received = std::optional<std::span<const uint8_t>>;

// Reads on; nothing until a message is complete.
Received kn_recv_tcp_msg();

// The next unit of the current datagram, or of a new one; nothing if none is waiting. A unit that has to be dropped
// gives an empty message, as there may be more behind it. A caller that drains the channel reads the time source once
// before it starts and gives it to each call, as a reading costs more than the rest of the unit's bookkeeping; without
// it the clock is read when a unit comes.
Received kn_recv_udp_msg(std::optional<std::chrono::microseconds> passStart = std::nullopt);

// Forget what is half read, for a new socket.
void resetTcpReceiver();
void resetUdpReceiver();

} // namespace kn
