// What is particular to sockets on POSIX systems.
#include "platform/sockets.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

// Opens, configures and waits for sockets through POSIX calls, and translates errno into the
// portable numbers. Failures travel in errno, so the caller must ask for the last error before
// another call changes it.
struct ErrorNumber {
    int posix;
    uint32_t portable;
};

constexpr ErrorNumber errorNumbers[] = {
    {EWOULDBLOCK, socketWouldBlock}, {EINPROGRESS, socketInProgress}, {EFAULT, socketBadAddress},
    {EINVAL, socketInvalidArgument}, {ENOTSOCK, socketNotASocket},    {ENOPROTOOPT, socketUnknownOption},
    {ENETDOWN, socketNetworkDown},   {ENETRESET, socketNetworkReset}, {ECONNRESET, socketConnectionReset},
    {EPIPE, socketConnectionReset},  {ENOTCONN, socketNotConnected},
};

// The host's signals neither cut the wait short nor prolong it.
bool pollFor(std::span<pollfd> entries, uint32_t timeoutMs)
{
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + milliseconds(timeoutMs);
    // The remaining time is rounded down: 0.4 ms left gives 0 and one last poll that does not
    // wait, while 0.1 ms past the deadline gives -1 and ends the loop.
    for (int64_t left = timeoutMs; left >= 0; left = floor<milliseconds>(deadline - steady_clock::now()).count()) {
        // A negative timeout would make poll wait forever, so larger values are capped before the
        // cast to int.
        const int ready = poll(entries.data(), entries.size(), static_cast<int>(std::min<int64_t>(left, INT32_MAX)));
        if (ready >= 0 || errno != EINTR)
            return ready > 0;
    }
    return false;
}

} // namespace

bool startSockets()
{
    return true;
}

void stopSockets() {}

Socket openSocket(SocketKind kind)
{
    // Close-on-exec keeps the socket out of programs that the host starts.
    return socket(AF_INET, (kind == SocketKind::Stream ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC, 0);
}

void closeSocket(Socket socket)
{
    close(socket);
}

bool setNonBlocking(Socket socket)
{
    // The present flags are read first because F_SETFL replaces them all.
    const int flags = fcntl(socket, F_GETFL);
    return flags != -1 && fcntl(socket, F_SETFL, flags | O_NONBLOCK) != -1;
}

bool waitUntilConnected(Socket socket, uint32_t timeoutMs)
{
    // Stands as the reason if the socket does not become writable in time; otherwise getsockopt
    // overwrites it.
    int error = ETIMEDOUT;
    socklen_t length = sizeof error;
    // A failed connection makes the socket writable too, so only SO_ERROR tells, with 0 for
    // success.
    if (waitUntilWritable(socket, timeoutMs) && getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        return false;
    if (error != 0)
        errno = error;
    return error == 0;
}

bool waitForSockets(std::span<SocketWatch> watches, uint32_t timeoutMs)
{
    // A client waits for one socket at a time, and must not allocate.
    pollfd only{};
    std::vector<pollfd> several(watches.size() > 1 ? watches.size() : 0);
    // With no watches the span is empty, and the call just waits out the time.
    const std::span<pollfd> entries(several.empty() ? &only : several.data(), watches.size());
    std::ranges::transform(watches, entries.begin(), [](const SocketWatch& watch) {
        return pollfd{watch.socket, static_cast<short>((watch.toRead ? POLLIN : 0) | (watch.toWrite ? POLLOUT : 0)), 0};
    });

    const bool anyReady = pollFor(entries, timeoutMs);
    // poll reports these unasked. They count as ready in the directions asked for, so that the
    // caller's next read or write meets the error instead of waiting on.
    constexpr int trouble = POLLERR | POLLHUP | POLLNVAL;
    for (size_t i = 0; i < watches.size(); ++i) {
        watches[i].readable = watches[i].toRead && (entries[i].revents & (POLLIN | trouble)) != 0;
        watches[i].writable = watches[i].toWrite && (entries[i].revents & (POLLOUT | trouble)) != 0;
    }
    return anyReady;
}

uint32_t lastSocketError()
{
    // A number that is not in the table is passed on unchanged.
    const ErrorNumber* known = std::ranges::find(errorNumbers, errno, &ErrorNumber::posix);
    return known != std::end(errorNumbers) ? known->portable : static_cast<uint32_t>(errno);
}

SocketFailure lastSocketFailure()
{
    SocketFailure failure{.number = errno};
    std::snprintf(failure.words.data(), failure.words.size(), "%s", std::strerror(failure.number));
    // Making the words may have changed errno; restoring it lets lastSocketError still report the
    // same failure.
    errno = failure.number;
    return failure;
}

} // namespace platform
