// Creating and destroying sockets.
#include "netlib/engine/sockets/sockets.h"

#include "netlib/engine/base/output.h"
#include "netlib/engine/sockets/socket_table.h"
#include "platform/bytes.h"

#include <cstdio>

namespace kn {
namespace {

using platform::Socket;
using platform::SocketOption;

// Turns a descriptor into a system socket with an id, and undoes that again. A created socket goes
// through opening, options, buffers and bind, then listening or connecting if its flags ask for
// it; an accepted one needs only buffers and options. Both paths end in adoptOrClose(), so the
// setup steps just return false on failure and leave the socket open for it to close. Failure
// reasons come from the system's last error, so a report has to follow the failed call directly.
constexpr int listenBacklog = 10;
constexpr uint32_t connectTimeoutMs = 10'000;
constexpr uint32_t acceptedBufferSize = 64'000;

uint32_t socketBufferSize = 0;

// Passes the outcome of a step on, reporting it if it is a failure.
bool checked(bool succeeded, const char* errorText)
{
    // The default argument of reportSocketError() fetches the last failure here, so no other
    // socket call may come between the failed step and this one.
    if (!succeeded)
        reportSocketError(errorText);
    return succeeded;
}

bool checkedOption(bool succeeded, const char* errorText)
{
    // The code it returns is dropped, but the call also clears the note of a stream found closed,
    // so the next kns_ErrorString() gives the system's last error.
    if (!succeeded)
        kns_ErrorString();
    return checked(succeeded, errorText);
}

// Stops at the first option that fails. Flags 0x401 switch off the send delay and then blocking;
// 0x482 make a datagram socket non-blocking and let it broadcast. KNS_BROADCAST without
// KNS_DATAGRAM is passed over and still succeeds.
bool kns_SocketSetOptions(Socket fd, uint32_t flags)
{
    const auto switchOn = [fd](SocketOption option, const char* errorText) {
        return checkedOption(platform::setSocketOption(fd, option, 1), errorText);
    };
    const bool datagram = (flags & KNS_DATAGRAM) != 0;

    if ((flags & KNS_LISTEN) != 0 &&
        !switchOn(SocketOption::ReuseAddress, "-- ERROR -- \tKNS Option... setsockopt() for SO_REUSEADDR"))
        return false;
    if ((flags & KNS_NONBLOCKING) != 0) {
        if (!datagram &&
            !switchOn(SocketOption::NoDelay, "-- ERROR -- \tKNS Option... setsockopt() for KNS_TCP_OPTIONS"))
            return false;
        if (!checkedOption(platform::setNonBlocking(fd), "-- ERROR -- \tKNS Option... fcntl() for FNONBLK"))
            return false;
    }
    if ((flags & KNS_BROADCAST) != 0 && datagram)
        return switchOn(SocketOption::Broadcast, "-- ERROR -- \tKNS Option... setsockopt() for SO_BROADCAST");
    return true;
}

// Straight to standard error, whatever the error channel's settings.
void complain(const char* text)
{
    std::fprintf(stderr, "%s: %s\n", text, reasonFor(platform::lastSocketFailure()));
}

// A socket works with buffers of any size, so nothing here stops its creation.
void sizeBuffers(Socket fd, uint32_t bytes)
{
    if (bytes != 0) {
        platform::setSocketOption(fd, SocketOption::ReceiveBuffer, static_cast<int>(bytes));
        platform::setSocketOption(fd, SocketOption::SendBuffer, static_cast<int>(bytes));
    }
    if (!platform::socketOption(fd, SocketOption::SendBuffer))
        complain("nc_accept Error on call to getsockopt for SO_SNDBUF");
    if (!platform::socketOption(fd, SocketOption::ReceiveBuffer))
        complain("nc_accept Error on call to getsockopt for SO_RCVBUF");
}

// A text that is no address gives the one to which nothing can connect.
platform::Endpoint remoteEndpoint(const SocketDescriptor& descriptor)
{
    const auto address = platform::parseAddress(platform::fieldText(descriptor.remoteAddress));
    return {address.value_or(platform::broadcastAddress), static_cast<uint16_t>(descriptor.remotePort)};
}

// A socket bound to any port may be given the very port that it connects to on this machine, and the system then joins
// it to itself: it hears what it sends, and would take its own echo for a peer's answers. Nothing listens there.
bool connectedToItself(Socket fd)
{
    const auto local = platform::localEndpoint(fd);
    // Without a local endpoint there is nothing to compare. It is tested first because two lookups
    // that both came back empty would count as equal.
    if (!local || local != platform::peerEndpoint(fd))
        return false;
    // To the system this connection succeeded, so its last error would give no reason. Filled-in
    // words take precedence in reasonFor().
    platform::SocketFailure failure{};
    std::snprintf(failure.words.data(), failure.words.size(), "connected to itself");
    reportSocketError("-- ERROR -- \tKNS Connect... connect()", failure);
    return true;
}

bool kns_SocketConnect(Socket fd, platform::Endpoint remote)
{
    return checked(platform::startConnecting(fd, remote), "-- ERROR -- \tKNS Connect... connect()") &&
           checked(platform::waitUntilConnected(fd, connectTimeoutMs),
                   "-- ERROR -- \tKNS Connect... select() returns incorrect count") &&
           !connectedToItself(fd);
}

bool setUp(const SocketDescriptor& descriptor)
{
    const Socket fd = descriptor.fd;
    if (!kns_SocketSetOptions(fd, descriptor.flags))
        return false;
    // Sized before listening or connecting, as TCP settles its window scaling in the handshake.
    sizeBuffers(fd, socketBufferSize);

    const platform::Endpoint local{platform::anyAddress, static_cast<uint16_t>(descriptor.localPort)};
    if (!checked(platform::bindSocket(fd, local), "-- ERROR -- \tKNS Create... bind()"))
        return false;
    if ((descriptor.flags & KNS_LISTEN) != 0 &&
        !checked(platform::listenOnSocket(fd, listenBacklog), "-- ERROR -- \tKNS Listen... listen()"))
        return false;
    return (descriptor.flags & KNS_CONNECT) == 0 || kns_SocketConnect(fd, remoteEndpoint(descriptor));
}

// Has to agree with the port classes of the module. A stream connecting from port 0 to 2000 gives
// 2000; a datagram socket bound to 2004 that sends to 5000 gives 2004, but bound to port 0 it
// gives 5000.
uint32_t referencePortOf(const SocketDescriptor& descriptor)
{
    const bool sendsFromAnyPort = (descriptor.flags & KNS_DATAGRAM) != 0 && descriptor.localPort == 0;
    return (descriptor.flags & KNS_CONNECT) != 0 || sendsFromAnyPort ? descriptor.remotePort : descriptor.localPort;
}

// Gives a socket that is ready its id, and closes any other.
int32_t adoptOrClose(SocketDescriptor& descriptor, bool ready, uint32_t referencePort)
{
    SocketRecord* record = ready ? kns_AssignSocketId(descriptor, referencePort) : nullptr;
    if (record == nullptr) {
        platform::closeSocket(descriptor.fd);
        return socketCreateFailed;
    }
    // Datagram sends go to this endpoint, and reads drop whatever comes from another, so it is set
    // even for a socket that never connects.
    record->remote = remoteEndpoint(descriptor);
    return static_cast<int32_t>(record->node.id);
}

} // namespace

void kns_SetBufferSize(uint32_t bytes)
{
    socketBufferSize = bytes;
}

int32_t kns_SocketCreate(SocketDescriptor& descriptor)
{
    createModuleIfAbsent();
    const bool datagram = (descriptor.flags & KNS_DATAGRAM) != 0;
    descriptor.fd = platform::openSocket(datagram ? platform::SocketKind::Datagram : platform::SocketKind::Stream);
    if (!checked(descriptor.fd != platform::noSocket, "-- ERROR -- \tKNS Create... socket()"))
        return socketCreateFailed;
    // The reference port is worked out before kns_AssignSocketId() writes the bound port into the
    // descriptor; afterwards a local port of 0 could no longer be recognised.
    return adoptOrClose(descriptor, setUp(descriptor), referencePortOf(descriptor));
}

int32_t kns_SocketAccept(int32_t listener)
{
    const SocketRecord* listening = socketRecord(listener);
    if (listening == nullptr)
        return socketCreateFailed;
    platform::Endpoint peer;
    const Socket fd = platform::acceptConnection(listening->descriptor.fd, peer);
    // Not reported: a non-blocking listener with no connection waiting ends up here too.
    if (fd == platform::noSocket)
        return socketCreateFailed;

    SocketDescriptor descriptor{.fd = fd,
                                .flags = KNS_STREAM | KNS_NONBLOCKING,
                                .remoteAddress = platform::addressText(peer.address),
                                .remotePort = peer.port};
    sizeBuffers(fd, acceptedBufferSize);
    // The class comes from the listener, as referencePortOf() would give 0 here: the descriptor
    // has no KNS_CONNECT flag, and its local port is not filled in yet.
    return adoptOrClose(descriptor, kns_SocketSetOptions(fd, descriptor.flags), listening->metrics.referencePort);
}

void kns_SocketDestroy(int32_t id)
{
    SocketRecord* record = socketRecord(id);
    if (record == nullptr)
        return;
    // Copied out before the release, because the record of a free id holds noSocket. A failed
    // shutdown is only printed, and the socket is closed all the same.
    const Socket fd = record->descriptor.fd;
    releaseSocketId(*record);
    if (record->has(KNS_STREAM) && !platform::shutDownSocket(fd))
        std::printf("socket %d:  error calling shutdown\n", id);
    platform::closeSocket(fd);
}

} // namespace kn
