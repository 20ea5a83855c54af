// A server that does whatever a fuzzer's input tells it to, for any layer of the client. Link hostile_server with
// fake_sockets and fake_clock.
#pragma once

#include "platform/bytes.h"

#include <functional>

namespace fuzz {

// Unless told otherwise, the server draws most of its oids from 0 to one below this.
constexpr uint8_t oidChoices = 16;

// What stands on the engine.
struct Client {
    std::function<void()> connect;                  // may fail
    std::function<void()> runFrame;                 // does nothing without a connection
    std::function<void(platform::ByteReader&)> act; // one call of its own, chosen by the next bytes
    uint8_t oids = oidChoices;                      // a little more than the client's table has
};

// Connects the client, and then takes the input as a series of steps: bytes and datagrams from the server, time that
// passes, sends that fail, frames and the client's own calls. Aborts if a step leaves the engine's table or lists
// inconsistent. The connection may still be open afterwards.
void playHostileServer(platform::ByteReader& input, const Client& client);

} // namespace fuzz
