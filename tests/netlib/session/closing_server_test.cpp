// Compiled for each level, over real sockets and on the real clock: a server that takes the connection and closes it
// again is found gone at once, not after the 20 s that the client waits for a silent server's clock.
#include "platform/sockets.h"
#include "tests/netlib/session/level_connect.h"

#include <gmock/gmock.h>

#include <chrono>
#include <thread>

namespace vev {
namespace {

using namespace std::chrono_literals;
using namespace platform;

// How much of the client the server hears before it closes: nothing, or its announcement and first ping, which it
// answers.
enum class Hears { Nothing, FirstPing };

bool receiveAll(Socket stream, std::span<uint8_t> room)
{
    for (size_t got = 0; got < room.size();) {
        const int32_t count = receiveBytes(stream, room.subspan(got));
        if (count <= 0)
            return false;
        got += static_cast<size_t>(count);
    }
    return true;
}

void serveOnce(Socket listener, Hears hears)
{
    constexpr size_t announcementSize = 15;
    constexpr size_t pingSize = 4;
    Endpoint client;
    const Socket stream = acceptConnection(listener, client);
    std::array<uint8_t, announcementSize + pingSize> heard{};
    if (hears == Hears::FirstPing && receiveAll(stream, heard))
        sendBytes(stream, std::span(heard).last(pingSize));
    closeSocket(stream);
}

TEST(ClosingServer, IsFoundGoneAtOnceWhetherOrNotItAnsweredAPing)
{
    ASSERT_TRUE(startSockets());
    VEVInitData init{.scale = 1, .objectCount = 4, .maxUsers = 4, .maxEvents = 8, .tcpBufferKB = 8};
    ASSERT_EQ(VEVCreate(&init), VEV_OK);

    for (const Hears hears : {Hears::Nothing, Hears::FirstPing}) {
        const Socket listener = openSocket(SocketKind::Stream);
        ASSERT_TRUE(bindSocket(listener, {loopbackAddress}) && listenOnSocket(listener, 1));
        std::thread server(serveOnce, listener, hears);

        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(connectTo("127.0.0.1", localEndpoint(listener)->port), noServer);
        const auto waited = std::chrono::steady_clock::now() - start;
        server.join();
        closeSocket(listener);

        // Half a second of it is the pause for the server to take the announcement in; the rest allows for a loaded
        // machine.
        EXPECT_LT(waited, 5s) << (hears == Hears::Nothing ? "closed at once" : "closed after a ping");
        char text[VEV_ERROR_TEXT_SIZE];
        EXPECT_STREQ(VEVGetLastNetError(text), "Unable to connect to Lumivale server!");
        VEVStatusBlock status{};
        EXPECT_EQ(VEVStatus(&status), VEV_STATE_CREATED);
    }
    EXPECT_EQ(VEVRelease(), VEV_OK);
    stopSockets();
}

} // namespace
} // namespace vev
