// A world for tests: world-server and hosts of the delivered network libraries, each in a process of its own.
#pragma once

#include "lvnet.h"
#include "platform/processes.h"

#include <gmock/gmock.h>

#include <array>
#include <functional>
#include <list>
#include <map>
#include <sstream>

namespace test {

using namespace std::chrono_literals;

// A net object's state as a host sees it.
struct Looks {
    uint32_t x;
    int mainLook;
    int childLook;
    std::array<uint32_t, VEV_SHARE_VALUES> shared;
    std::string chat;

    bool operator==(const Looks&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Looks& looks);

struct Seen {
    uint32_t worldId;
    uint32_t controller;
    bool mine;
    Looks looks;
};

// An event or a voice frame: a run of bytes that count up from the first, which is -1 if they did not.
struct ByteRun {
    uint32_t size;
    int first;

    bool operator==(const ByteRun&) const = default;
};

// The strings of one host; puppet_host.cpp has the commands. A host that dies or hangs throws.
struct Puppet {
    explicit Puppet(const std::vector<std::string>& command);

    // Sends a command without waiting for it.
    template <typename... Words>
    void start(const Words&... words)
    {
        std::ostringstream line;
        ((line << words << ' '), ...);
        process.writeLine(line.str().substr(0, line.str().size() - 1));
    }

    // The result of the oldest command under way.
    int finish();

    template <typename... Words>
    int call(const Words&... words)
    {
        start(words...);
        return finish();
    }

    template <typename... Words>
    void must(const Words&... words)
    {
        if (const int result = call(words...); result != VEV_OK)
            throw std::runtime_error(testing::PrintToString(std::tuple{words...}) + " gave " + std::to_string(result));
    }

    bool sees(uint32_t number, const Looks& looks) const
    {
        return seen.contains(number) && seen.at(number).looks == looks;
    }

    bool controls(uint32_t number) const { return seen.contains(number) && seen.at(number).mine; }

    platform::ChildProcess process;
    bool connected = false;

    // As of the last look.
    std::map<uint32_t, Seen> seen; // by number
    bool seenTwice = false;        // some number
    uint32_t area = 0;
    uint32_t time = 0;

    // All so far.
    std::vector<uint32_t> gone;
    std::vector<ByteRun> events;
    std::map<uint32_t, std::vector<ByteRun>> voices; // by the sender's world id
    size_t udpUnits = 0;
};

// Whether the worlds of this process have a network of their own; the first call tries to give them one.
bool ownNetwork();

class World : public testing::Test {
public:
    enum class Udp { Offered, Withheld };

protected:
    // The guest is the Windows host if NETSPEECH_GUEST and NETSPEECH_GUEST_LAUNCHER name one, and otherwise like the
    // rest.
    enum class Host { Guest, Native, Level112, Level10 };

    explicit World(Udp udp = Udp::Offered);
    ~World() override;

    // A host with a session.
    Puppet& start(Host host, uint32_t maxUsers = 8);

    // Connects it to area 1 and gives it a main object of that number, under its control. The first to enter takes the
    // one UDP port that clients have.
    Puppet& enter(Puppet& puppet, uint32_t number, uint32_t x = 0);

    // Every connected host runs a frame and reports what it sees.
    void look();

    // Looks until the condition holds. Throws if it never does.
    void until(const std::function<bool()>& condition, const std::string& what);

    platform::ChildProcess server;
    uint16_t port;
    std::list<Puppet> puppets;
};

#define UNTIL(...) until([&] { return (__VA_ARGS__); }, #__VA_ARGS__)

constexpr uint32_t nearType = VEV_TYPE(1, VEV_KIND_NEAR);
constexpr uint32_t farType = VEV_TYPE(1, VEV_KIND_FAR);

} // namespace test
