// Replaces the platform's sockets with a server in memory, for one client. Link fake_sockets.
//
// Every connection succeeds and starts empty, and nothing ever waits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace test::sockets {

// For the client to read; they come from the loopback address.
void queueStream(std::span<const uint8_t> bytes);
void queueDatagram(std::span<const uint8_t> datagram, uint16_t fromPort);

// Sees what the client sends, by either channel. False fails the send.
extern std::function<bool(std::span<const uint8_t> bytes, bool isDatagram)> onSend;

// Runs when the client finds its stream empty, and may queue more.
extern std::function<void()> onStreamEmpty;

// The bytes that the stream still takes. A send beyond them takes what fits and finds no room for the rest, as towards
// a peer that has stopped reading.
extern size_t streamRoom;

extern bool canStart;

// Makes each stream that connects meet itself, as a socket does that the system binds to the port it connects to: its
// local end is its peer, and it hears what it sends.
extern bool streamsMeetThemselves;

int openCount();

} // namespace test::sockets
