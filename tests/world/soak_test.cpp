// Thirty-two busy hosts, one of them on a bad line. NETSPEECH_SOAK_SECONDS=60 makes the short run the full one.
#include "tests/world/bad_line.h"
#include "tests/world/world.h"

#include <iostream>

namespace test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t hostCount = 32;
// With hostCount below 100 no two hosts share a number: host 7 has object 7 and prop 107, host 1
// has props 101 to 2401.
constexpr uint32_t propNumbers = 100; // a host's main object has its number, and its props multiples of this more
constexpr uint32_t busiestHostsProps = 24;
constexpr auto framePeriod = 50ms;

class Soak : public World {
protected:
    Soak()
    {
        // Started first, so it heads the list and gets number 1, which act keeps busiest. A list
        // leaves this reference valid while more hosts are added.
        Puppet& unlucky = start(Host::Guest, hostCount);
        unlucky.must("connect", line.port(), 1, 0);
        unlucky.connected = true;
        UNTIL(line.carriesUdp()); // before another host can take the port
        // These connects are only sent here and their results read below, so the hosts connect
        // side by side.
        while (puppets.size() < hostCount)
            start(Host::Native, hostCount).start("connect", port, 1, 0);
        uint32_t number = 0;
        for (Puppet& puppet : puppets) {
            // must has already read the result of the unlucky host's connect; another finish would
            // wait for one that never comes.
            if (&puppet != &unlucky && puppet.finish() != VEV_OK)
                throw std::runtime_error("a host could not connect");
            puppet.connected = true;
            puppet.must("make", ++number, nearType, 0, 0);
            truth[number] = {};
        }
        // A lost datagram is only missed when another follows it, so there has to be traffic.
        number = 0;
        for (Puppet& puppet : puppets) {
            ++number;
            // The comma sends an event in every pass before the check, so its effect can show in
            // the next look at the earliest.
            UNTIL(puppet.must("event", 1, 0, VEV_TYPE_SYSTEM, 0), puppet.controls(number));
        }
    }

    uint32_t below(uint32_t limit) { return static_cast<uint32_t>(random() % limit); }

    void toggleProp(Puppet& puppet, uint32_t prop)
    {
        if (truth.erase(prop) != 0)
            return puppet.must("delete", prop);
        truth[prop] = {.x = below(4000)};
        puppet.must("make", prop, farType, 0, truth[prop].x);
    }

    // The host on the bad line is much the busiest.
    void act(Puppet& puppet, uint32_t number)
    {
        Looks& looks = truth[number];
        // Host 1 acts in every busy round, the others in 8 of 150 on average, as a draw of 8 or
        // more matches no case.
        switch (below(number == 1 ? 8 : 150)) {
        case 0:
            looks.chat = "chat " + std::to_string(random());
            return puppet.must("chat", number, ":" + looks.chat);
        case 1: {
            const uint32_t index = below(VEV_SHARE_VALUES);
            looks.shared[index] = below(UINT32_MAX);
            return puppet.must("share", number, index, looks.shared[index]);
        }
        // Nothing to send here: the new look goes out with the move that follows in round.
        case 2:
            looks.mainLook = static_cast<int>(below(256));
            return;
        case 3:
            looks.childLook = static_cast<int>(below(256));
            return;
        case 4:
        case 5:
        case 6:
            return toggleProp(puppet, number + propNumbers * (1 + below(number == 1 ? busiestHostsProps : 1)));
        case 7:
            return puppet.must("event", 8, below(256), farType, 0);
        }
    }

    // Everybody moves and runs a frame.
    void round(bool busy)
    {
        const auto next = Clock::now() + framePeriod;
        uint32_t number = 0;
        for (Puppet& puppet : puppets) {
            // Still valid after act, which may add or erase props: map nodes stay where they are,
            // and a prop never has a main object's number.
            Looks& looks = truth[++number];
            // Has to come before the two starts, as must reads the oldest result and would
            // otherwise take that of the move.
            if (busy)
                act(puppet, number);
            looks.x = below(4000);
            puppet.start("move", number, looks.x, looks.mainLook, looks.childLook);
            puppet.start("frame");
        }
        for (Puppet& puppet : puppets) {
            ASSERT_EQ(puppet.finish(), VEV_OK);
            ASSERT_EQ(puppet.finish(), VEV_OK);
        }
        std::this_thread::sleep_until(next);
    }

    void run(Clock::duration time, bool busy)
    {
        // A failed ASSERT only leaves round, perhaps with results unread, so the loop has to check
        // for failure itself.
        for (const auto end = Clock::now() + time; Clock::now() < end && !HasFailure();)
            round(busy);
    }

    // The first difference between any host's view and the truth, or nothing.
    std::string difference() const
    {
        std::ostringstream text;
        uint32_t host = 0;
        for (const Puppet& puppet : puppets) {
            ++host;
            for (const auto& [number, looks] : truth) {
                if (puppet.sees(number, looks))
                    continue;
                text << "host " << host << ": object " << number << " should be " << looks;
                if (puppet.seen.contains(number))
                    text << " but is " << puppet.seen.at(number).looks;
                return text.str();
            }
            // All of truth was found in this view, so a different size means that it holds
            // something more.
            if (puppet.seen.size() != truth.size() || puppet.seenTwice)
                return "host " + std::to_string(host) + " sees a ghost";
        }
        return {};
    }

    // The server's, then each host's.
    std::vector<int64_t> kilobytes() const
    {
        std::vector<int64_t> sizes{static_cast<int64_t>(server.residentKilobytes())};
        for (const Puppet& puppet : puppets)
            sizes.push_back(static_cast<int64_t>(puppet.process.residentKilobytes()));
        return sizes;
    }

    // Made after the base class has read the server's port, and before the constructor's body
    // connects through it.
    BadLine line{port};
    std::map<uint32_t, Looks> truth; // by number
    std::mt19937 random{1};
};

TEST_F(Soak, ViewsConvergeAndMemoryStaysLevel)
{
    const char* setting = std::getenv("NETSPEECH_SOAK_SECONDS");
    const std::chrono::milliseconds time = std::chrono::seconds(setting != nullptr ? std::stoi(setting) : 9);
    run(time / 3, true);
    // Taken after a third of the time, so that growth during the warm-up does not count.
    const auto before = kilobytes();
    run(time - time / 3, true);
    const auto after = kilobytes();

    line.mend();
    run(1s, false);
    const auto deadline = Clock::now() + 20s;
    // The condition gives up after 20 s, before until would throw at 40 s, so that the check below
    // reports the difference.
    until([&] { return difference().empty() || Clock::now() > deadline; }, "the views to converge");
    EXPECT_EQ(difference(), "");

    EXPECT_GT(line.up.lost, 0);
    EXPECT_GT(line.down.lost, 0);
    int64_t hostGrowth = 0;
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_GT(before[i], 0);
        EXPECT_LE(after[i] - before[i], GROWTH_ALLOWED_KB) << "process " << i;
        // Index 0 is the server and is left out; a host that shrank counts as 0.
        hostGrowth = i == 0 ? 0 : std::max(hostGrowth, after[i] - before[i]);
    }
    std::cout << "datagrams lost/passed: up " << line.up.lost << '/' << line.up.passed << ", down " << line.down.lost
              << '/' << line.down.passed << "; growth: server " << after[0] - before[0] << " KB, hosts at most "
              << hostGrowth << " KB\n";
}

} // namespace
} // namespace test
