// Logins that are refused and a server that dies. Both take their time, so they leave the UDP port to other tests.
#include "tests/world/world.h"

#include "platform/scope_guard.h"

#include <fstream>
#include <thread>

namespace test {
namespace {

class Parting : public World {
protected:
    Parting() : World(Udp::Withheld) {}

    // Into area 3 or 4.
    void logIn(Puppet& puppet, uint32_t expectedArea)
    {
        puppet.must("connect", port, 3, 4);
        puppet.connected = true;
        look();
        EXPECT_EQ(puppet.area, expectedArea);
    }
};

TEST_F(Parting, ASecondServerRefusesBadArgumentsAndAPortInUse)
{
    const std::pair<std::vector<std::string>, int> cases[] = {
        {{"--help"}, 0},
        {{}, 2},
        {{"--port"}, 2},
        {{"--port", "65536"}, 2},
        {{"--port", "0", "--address", "somewhere"}, 2},
        {{"--port", std::to_string(port)}, 1},
    };
    for (auto [command, exitCode] : cases) {
        command.insert(command.begin(), TEST_BIN_DIR "/world-server");
        EXPECT_EQ(platform::ChildProcess(command).wait(), exitCode) << testing::PrintToString(command);
    }
    // The first listens on 127.0.0.1 alone, so the port is free on any other address.
    platform::ChildProcess other(
        {TEST_BIN_DIR "/world-server", "--port", std::to_string(port), "--address", "127.0.0.2"});
    EXPECT_EQ(other.readLine(60s), std::to_string(port));
}

TEST_F(Parting, ALoginTakesTheFirstAreaWithRoomOrIsRefusedUntilThereIsOne)
{
    constexpr uint32_t maxUsers = 1;
    Puppet& first = start(Host::Native, maxUsers);
    Puppet& second = start(Host::Native, maxUsers);
    Puppet& guest = start(Host::Guest, maxUsers);
    logIn(first, 3);
    logIn(second, 4);
    EXPECT_EQ(guest.call("connect", port, 3, 4), VEVERR_AREA_FULL);

    second.process.kill();
    second.connected = false;
    logIn(guest, 4);
    guest.must("make", 1, VEV_TYPE(4, VEV_KIND_NEAR), 0, 0);
    EXPECT_EQ(guest.call("area", 3), VEVERR_AREA_FULL);

    first.process.kill();
    first.connected = false;
    UNTIL(guest.call("area", 3) == VEV_OK);
}

// Linux binds a client socket to any port of its range, and so now and then to the very port that it connects to on
// this machine. With a range of one port it does so every time.
TEST_F(Parting, AHostThatMeetsItselfFindsNoServer)
{
    if (!ownNetwork())
        GTEST_SKIP() << "the range of client ports is the machine's";
    const std::pair<Host, int> levels[] = {
        {Host::Native, VEVERR_NO_SERVER}, {Host::Level112, VEVERR_NO_SERVER}, {Host::Level10, VEVERR_CONNECT}};
    std::vector<Puppet*> hosts;
    for (const auto& [host, refused] : levels)
        hosts.push_back(&start(host));

    constexpr const char* range = "/proc/sys/net/ipv4/ip_local_port_range";
    std::string saved;
    std::getline(std::ifstream(range), saved);
    const platform::ScopeGuard restore([&] { std::ofstream(range) << saved; });
    // A socket that has met itself holds its port for a while after it is closed, so each host of each run has a port
    // of its own.
    static uint32_t nobody = 40001;
    for (size_t i = 0; i < hosts.size(); ++i, nobody += 2) {
        nobody += nobody == port ? 2 : 0;
        ASSERT_TRUE(std::ofstream(range) << nobody << ' ' << nobody << std::flush);
        EXPECT_EQ(hosts[i]->call("connect", nobody, 1, 0), levels[i].second) << "level " << i;
        EXPECT_EQ(hosts[i]->call("frame"), VEVERR_NOT_CONNECTED) << "level " << i;
    }
}

TEST_F(Parting, HostsOutliveTheServerAndEndCleanly)
{
    Puppet& guest = enter(start(Host::Guest), 1);
    Puppet& peer = enter(start(Host::Native), 2);
    UNTIL(guest.seen.size() == 2 && peer.seen.size() == 2);
    server.kill();

    // They go on sending into the void until they notice.
    const auto deadline = std::chrono::steady_clock::now() + 90s;
    while ((guest.connected || peer.connected) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(100ms);
        guest.call("move", 1, 4, 0, 0);
        for (Puppet& puppet : puppets)
            puppet.start("frame");
        for (Puppet& puppet : puppets) {
            const int result = puppet.finish();
            if (puppet.connected && result == VEVERR_CONNECTION_LOST)
                puppet.connected = false;
            else
                EXPECT_EQ(result, puppet.connected ? VEV_OK : VEVERR_NOT_CONNECTED);
        }
    }
    for (Puppet& puppet : puppets) {
        ASSERT_FALSE(puppet.connected);
        EXPECT_EQ(puppet.call("connect", port, 1, 0), VEVERR_NO_SERVER);
        puppet.start("quit");
        EXPECT_EQ(puppet.process.wait(), 0);
    }
}

} // namespace
} // namespace test
