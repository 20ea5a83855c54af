// The sockets module, on real loopback sockets.
#include "netlib/engine/sockets/sockets.h"

#include <gmock/gmock.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace kn {
namespace {

using namespace platform;
using namespace testing;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t patienceMs = 30'000;
constexpr uint32_t clientFlags = KNS_STREAM | KNS_CONNECT | KNS_NONBLOCKING;

class Sockets : public Test {
protected:
    std::vector<Socket> opened;
    Socket listener = noSocket;
    uint16_t port = 0;

    Sockets()
    {
        startSockets();
        listener = bound(SocketKind::Stream);
        listenOnSocket(listener, 20);
        port = localEndpoint(listener)->port;
        kns_CreateModule(4, port, defaultNeighbourPort);
    }

    ~Sockets() override
    {
        std::ranges::for_each(opened, closeSocket);
        kns_DestroyModule();
        stopSockets();
    }

    Socket bound(SocketKind kind)
    {
        opened.push_back(openSocket(kind));
        EXPECT_TRUE(bindSocket(opened.back(), {loopbackAddress}));
        return opened.back();
    }

    static SocketDescriptor towards(uint16_t remotePort, uint32_t flags = clientFlags)
    {
        return {.flags = flags, .remoteAddress = addressText(loopbackAddress), .remotePort = remotePort};
    }

    static int32_t connectTo(uint16_t remotePort)
    {
        SocketDescriptor descriptor = towards(remotePort);
        return kns_SocketCreate(descriptor);
    }

    Socket accepted()
    {
        Endpoint from;
        return opened.emplace_back(acceptConnection(listener, from));
    }

    template <typename Action>
    static std::string printedOnStandardError(Action action)
    {
        internal::CaptureStderr();
        action();
        std::string printed = internal::GetCapturedStderr();
        std::erase(printed, '\r');
        return printed;
    }

    // What one read brings, or "failed".
    static std::string receive(int32_t id, RecvMode mode = RecvMode::Once)
    {
        EXPECT_TRUE(kns_SocketWait(id, patienceMs));
        Bytes room(8);
        size_t count = 0;
        return kns_SocketRecv(id, room, count, mode) ? std::string(room.begin(), room.begin() + count) : "failed";
    }
};

TEST_F(Sockets, HandOutTheIdsOfEachClassInRotation)
{
    EXPECT_EQ(connectTo(port), 1);
    EXPECT_EQ(connectTo(port), 2);
    kns_SocketDestroy(1);
    kns_SocketDestroy(1);
    kns_SocketDestroy(2);
    for (const int32_t id : {3, 4, 1, 2, -1})
        EXPECT_EQ(connectTo(port), id);

    EXPECT_FALSE(kns_CreateModule(40, defaultClientPort, port));
    EXPECT_EQ(connectTo(port), 5);
    for (const auto& [remotePort, id] : {std::pair<uint16_t, int>{controlPort, 10}, {spyPort, 15}, {1, -1}}) {
        SocketDescriptor datagrams = towards(remotePort, KNS_DATAGRAM | KNS_BROADCAST);
        EXPECT_EQ(kns_SocketCreate(datagrams), id);
    }

    const auto start = std::chrono::steady_clock::now();
    const uint16_t deaf = localEndpoint(bound(SocketKind::Stream))->port;
    kns_CreateModule(4, defaultClientPort, deaf);
    EXPECT_EQ(connectTo(deaf), -1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(9)) << "a refusal is not waited out";
}

TEST_F(Sockets, ListenAcceptAndNoticeTheEndOfAStream)
{
    kns_CreateModule(4, port, 0);
    SocketDescriptor listening{.flags = KNS_STREAM | KNS_LISTEN};
    const int32_t door = kns_SocketCreate(listening);
    ASSERT_EQ(door, 5);
    kns_CreateModule(4, listening.localPort, 0);
    const int32_t client = connectTo(static_cast<uint16_t>(listening.localPort));
    const int32_t served = kns_SocketAccept(door);
    ASSERT_EQ(served, 6);

    Bytes room(4);
    size_t count = 9;
    EXPECT_TRUE(kns_SocketRecv(served, room, count));
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(kns_SocketSend(client, Bytes{'a', 'b'}));
    EXPECT_EQ(receive(served, RecvMode::Fill), "ab");
    EXPECT_THAT(*kns_SocketMetrics(served),
                FieldsAre(6, addressText(loopbackAddress), _, 0, SocketMetrics::Stream, 0, 0, 6, 2, 0));

    kns_SocketDestroy(client);
    EXPECT_EQ(receive(served), "failed");
    const char* text = nullptr;
    EXPECT_EQ(kns_ErrorString(&text), 10054u);
    EXPECT_STREQ(text, "CONNECTION CLOSED");

    // No signal ends the process.
    int sends = 0;
    for (; sends < 1000 && kns_SocketSend(served, room); ++sends)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_LT(sends, 1000);
}

TEST_F(Sockets, TakeDatagramsFromTheirPeerOnly)
{
    const Socket peer = bound(SocketKind::Datagram);
    const uint16_t peerPort = localEndpoint(peer)->port;
    kns_CreateModule(4, peerPort, defaultNeighbourPort);
    SocketDescriptor descriptor = towards(peerPort, KNS_DATAGRAM | KNS_NONBLOCKING);
    const int32_t id = kns_SocketCreate(descriptor);
    const Endpoint local{loopbackAddress, static_cast<uint16_t>(descriptor.localPort)};

    const Socket stranger = bound(SocketKind::Datagram);
    sendDatagram(stranger, Bytes{'n', 'o'}, local);
    EXPECT_EQ(receive(id), "");
    sendDatagram(peer, Bytes{'y', 'e', 's'}, local);
    EXPECT_EQ(receive(id), "yes");
    // Nor do the stranger's datagrams hold the peer's back.
    for (const char* text : {"no", "not", "none"})
        sendDatagram(stranger, Bytes(text, text + std::strlen(text)), local);
    sendDatagram(peer, Bytes{'y', 'e', 's'}, local);
    EXPECT_EQ(receive(id), "yes");
    EXPECT_TRUE(kns_SocketSend(id, Bytes{1}));
    EXPECT_TRUE(waitUntilReadable(peer, patienceMs));
    EXPECT_EQ(kns_SocketCreate(descriptor), -1) << "its local port is now taken";
}

TEST_F(Sockets, WaitForRoomAndNeverSendBehindHalfAMessage)
{
    constexpr size_t plenty = 2'000'000;
    kns_SetBufferSize(4096);
    setSocketOption(listener, SocketOption::ReceiveBuffer, 32768);
    const int32_t id = connectTo(port);
    const Socket server = accepted();
    const Bytes message(250);

    std::thread lateReader([server] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        Bytes room(65536);
        for (size_t total = 0; total < plenty && waitUntilReadable(server, patienceMs);)
            total += receiveBytes(server, room);
    });
    size_t sent = 0;
    while (sent < plenty && kns_SocketSend(id, message))
        sent += message.size();
    lateReader.join();
    ASSERT_EQ(sent, plenty);

    while (sent < 50 * plenty && kns_SocketSend(id, message))
        sent += message.size();
    for (Bytes room(65536); waitUntilReadable(server, 200);)
        receiveBytes(server, room);
    EXPECT_FALSE(kns_SocketSend(id, message));
}

TEST_F(Sockets, GiveUpOnAMessageThatThePeerTakesAFewBytesAtATime)
{
    kns_SetBufferSize(4096);
    setSocketOption(listener, SocketOption::ReceiveBuffer, 4096);
    const int32_t id = connectTo(port);
    const Socket server = accepted();
    const Bytes message(128 * 1024);

    // Whole, the message would take the peer some seconds.
    std::atomic<bool> senderGaveUp = false;
    size_t taken = 0;
    std::thread trickle([&] {
        for (Bytes room(256); !senderGaveUp && taken < message.size();) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            taken += std::max(receiveBytes(server, room), 0);
        }
    });
    EXPECT_FALSE(kns_SocketSend(id, message));
    senderGaveUp = true;
    trickle.join();
    EXPECT_LT(taken, message.size());
}

// On Windows the C library's errno knows nothing of a socket's failure.
TEST_F(Sockets, GiveTheSystemsReasonForAFailureAndReportTheFirstFailedSend)
{
    const uint16_t deaf = localEndpoint(bound(SocketKind::Stream))->port;
    const std::string refused = printedOnStandardError([deaf] { connectTo(deaf); });
    EXPECT_THAT(refused, StartsWith("-- ERROR -- \tKNS Connect... select() returns incorrect count: "));
    EXPECT_THAT(refused, HasSubstr("refused"));

    kns_SetBufferSize(4096);
    setSocketOption(listener, SocketOption::ReceiveBuffer, 4096);
    const int32_t id = connectTo(port);
    accepted(); // and never read
    const std::string noRoom = printedOnStandardError([id] {
        errno = 0;
        const Bytes message(250);
        for (int sends = 0; sends < 10'000 && kns_SocketSend(id, message); ++sends) {
        }
    });
    const std::string line = "-- ERROR -- \tKNS Send.... send(): sock " + std::to_string(id) + ", (" +
                             std::to_string(SYSTEM_WOULD_BLOCK) + "): ";
    EXPECT_THAT(noRoom, StartsWith(line));
    EXPECT_GT(noRoom.size(), line.size() + 1) << "with words";
    EXPECT_EQ(std::ranges::count(noRoom, '\n'), 1) << noRoom;
}

TEST(Addresses, AreFourDecimalBytes)
{
    EXPECT_EQ(parseAddress("1.20.0.255"), 0x011400FFu);
    for (const char* text : {"", "1.2.3", "1.2.3.", "1.2.3.256", "1.2.3.4.5", "1.2.3.-4", " 1.2.3.4"})
        EXPECT_EQ(parseAddress(text), std::nullopt) << text;
}

} // namespace
} // namespace kn
