// Receiving and sending on a socket of the module, and naming what went wrong.
#include "netlib/engine/base/output.h"
#include "netlib/engine/sockets/socket_table.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace kn {
namespace {

constexpr int maxReads = 6;
constexpr int maxStrangersPerRead = 256;
// In all, for one message: counted over the whole send, the tries bound how long a peer that takes a few bytes at a
// time can hold it, at a few seconds.
constexpr int maxSendFailures = 6;
constexpr uint32_t sendRoomWaitMs = 1000; // between two tries

struct ErrorName {
    uint32_t code;
    const char* text;
};

constexpr ErrorName errorNames[] = {
    {platform::socketBadAddress, "WSAEFAULT"},
    {platform::socketInvalidArgument, "WSAEINVAL"},
    {platform::socketWouldBlock, "CALL WOULD NORMALLY WAIT"},
    {platform::socketInProgress, "BLOCKING CALL IN PROGRESS"},
    {platform::socketNotASocket, "WSAENOTSOCK"},
    {platform::socketUnknownOption, "WSAENOPROTOOPT"},
    {platform::socketNetworkDown, "WSAENETDOWN"},
    {platform::socketNetworkReset, "WSAENETRESET"},
    {platform::socketConnectionReset, "CONNECTION CLOSED"},
    {platform::socketNotConnected, "NO CONNECTION EXISTS"},
    {platform::socketsNotStarted, "WSANOTINITIALIZED"},
};

// A read of no bytes is no error to the system, so the module remembers it.
bool foundClosed = false;

const char* nameOf(uint32_t code)
{
    const ErrorName* name = std::ranges::find(errorNames, code, &ErrorName::code);
    return name != std::end(errorNames) ? name->text : "UNSPECIFIED ERROR";
}

void reportFailure(const char* call, const SocketRecord& record, const platform::SocketFailure& failure)
{
    std::array<char, 80> text{};
    std::snprintf(text.data(), text.size(), "-- ERROR -- \tKNS %s: sock %d, (%d)", call,
                  static_cast<int>(record.node.id), static_cast<int>(failure.number));
    reportSocketError(text.data(), failure);
}

// Datagrams from anyone but the peer are dropped, and must not hold the peer's back: an earlier connection's server
// may go on sending to the same port for a while. So many of them, though, end the read as if nothing had come.
int32_t readOnce(const SocketRecord& record, std::span<uint8_t> room)
{
    if (!record.has(KNS_DATAGRAM))
        return platform::receiveBytes(record.descriptor.fd, room);
    for (int strangers = 0; strangers < maxStrangersPerRead; ++strangers) {
        platform::Endpoint sender;
        const int32_t count = platform::receiveDatagram(record.descriptor.fd, room, sender);
        if (count < 0 || sender == record.remote)
            return count;
    }
    return platform::transferWouldBlock;
}

// Kept apart from the reads, which are many: a stream that fails or ends here has ended for good.
[[gnu::noinline]] bool noteReadFailure(SocketRecord& record, int32_t count)
{
    if (count == 0)
        foundClosed = true;
    else
        reportFailure("Recv.... recv()", record, platform::lastSocketFailure());
    record.ended = !record.has(KNS_DATAGRAM);
    return false;
}

int32_t sendOnce(const SocketRecord& record, std::span<const uint8_t> bytes)
{
    return record.has(KNS_DATAGRAM) ? platform::sendDatagram(record.descriptor.fd, bytes, record.remote)
                                    : platform::sendBytes(record.descriptor.fd, bytes);
}

// A failure is reported once, however often it repeats.
void noteSendFailure(SocketRecord& record)
{
    const platform::SocketFailure failure = platform::lastSocketFailure();
    if (std::exchange(record.metrics.lastSendError, failure.number) == failure.number)
        return;
    reportFailure("Send.... send()", record, failure);
    kns_ErrorString();
}

} // namespace

const char* reasonFor(const platform::SocketFailure& failure)
{
    // Only WinSock has numbers without words, and its numbers are the module's.
    return failure.words[0] != '\0' ? failure.words.data() : nameOf(static_cast<uint32_t>(failure.number));
}

void reportSocketError(const char* text, const platform::SocketFailure& failure)
{
    kn_error(text, reasonFor(failure));
}

bool kns_SocketRecv(int32_t id, std::span<uint8_t> room, size_t& received, RecvMode mode)
{
    received = 0;
    SocketRecord* record = socketRecord(id);
    if (record == nullptr)
        return false;

    for (int reads = 0; reads < maxReads; ++reads) {
        int32_t count = readOnce(*record, room.subspan(received));
        if (count == platform::transferFailed || count == 0)
            return noteReadFailure(*record, count);
        if (count == platform::transferWouldBlock) {
            if (mode != RecvMode::FillAlways && received == 0)
                return true;
            count = 0;
        }
        ++record->metrics.receives;
        record->metrics.bytesReceived += count;
        received += count;
        if (mode == RecvMode::Once || received == room.size())
            return true;
    }
    kn_debug("KNS Receive... max tries - requested %d received %d\n", static_cast<int>(room.size()),
             static_cast<int>(received));
    return true;
}

bool kns_SocketSend(int32_t id, std::span<const uint8_t> bytes)
{
    SocketRecord* record = socketRecord(id);
    if (record == nullptr || record->sendFailed)
        return false;

    const bool stream = !record->has(KNS_DATAGRAM);
    for (int failures = 0; !bytes.empty();) {
        const int32_t count = sendOnce(*record, bytes);
        if (count > 0) {
            ++record->metrics.sends;
            record->metrics.bytesSent += count;
            bytes = bytes.subspan(count);
            continue;
        }
        noteSendFailure(*record);
        if (++failures == maxSendFailures) {
            record->sendFailed = stream;
            return false;
        }
        if (stream && count == platform::transferWouldBlock)
            platform::waitUntilWritable(record->descriptor.fd, sendRoomWaitMs);
    }
    return true;
}

bool kns_SocketStreamBroken(int32_t id)
{
    const SocketRecord* record = socketRecord(id);
    return record != nullptr && record->sendFailed;
}

bool kns_SocketStreamEnded(int32_t id)
{
    const SocketRecord* record = socketRecord(id);
    return record != nullptr && record->ended;
}

bool kns_SocketWait(int32_t id, uint32_t timeoutMs)
{
    const SocketRecord* record = socketRecord(id);
    return record != nullptr && platform::waitUntilReadable(record->descriptor.fd, timeoutMs);
}

uint32_t kns_ErrorString(const char** text)
{
    const uint32_t code =
        std::exchange(foundClosed, false) ? platform::socketConnectionReset : platform::lastSocketError();
    if (text != nullptr)
        *text = nameOf(code);
    return code;
}

} // namespace kn
