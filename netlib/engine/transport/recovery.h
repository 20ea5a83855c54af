// The receiving half of UDP loss recovery: which sequence numbers have come, and asking for those that have not.
#pragma once

#include <chrono>
#include <cstdint>

namespace kn {

// The next number expected is 0.
void resetReceiveWindow();

// False if the unit is to be dropped, because its number has come before or has been asked for again. The stamp is its
// message's, which tells after a long silence what the number cannot. `now` is when it came, on the time source: the
// start of the receive pass that took it is close enough, as what counts is a silence of a second or more.
bool udp_mark_received(uint8_t sequence, uint16_t stamp, std::chrono::microseconds now);

// Asks once, over TCP, for each missing number whose successor has been here for more than 0.2 s.
void udp_request_missing();

// The number of such requests since the library was loaded.
uint32_t udp_dropped_packets();

} // namespace kn
