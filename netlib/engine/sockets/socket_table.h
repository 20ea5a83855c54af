// Inside the sockets module: its records, and the ids that lead to them.
#pragma once

#include "netlib/engine/base/pools.h"
#include "netlib/engine/sockets/sockets.h"

namespace kn {

struct SocketClass;

struct SocketRecord {
    IdNode node;
    SocketClass* socketClass = nullptr;
    SocketDescriptor descriptor; // its fd is noSocket while the id is free
    platform::Endpoint remote;
    bool sendFailed = false;
    bool ended = false; // a read found the stream closed by its peer, or broken
    SocketMetrics metrics{};

    bool has(uint32_t flag) const { return (descriptor.flags & flag) != 0; }
};

void createModuleIfAbsent();

// Null for an id that is not in use.
SocketRecord* socketRecord(int32_t id);

// Gives the open socket an id of the port's class and reads its local address back; null if there is no id to give.
SocketRecord* kns_AssignSocketId(SocketDescriptor& descriptor, uint32_t referencePort);
void releaseSocketId(SocketRecord& record);

// The system's words for a socket failure, or where it has none the module's name for it.
const char* reasonFor(const platform::SocketFailure& failure);

// An error line: the text and the reason for the failure of the last socket call.
void reportSocketError(const char* text, const platform::SocketFailure& failure = platform::lastSocketFailure());

} // namespace kn
