// Starting the processes of a world, and reading what they report.
#include "tests/world/world.h"

#include <csignal>
#include <cstdio>
#include <thread>

namespace test {
namespace {

// The longest wait for one line, not for a whole command: every line that arrives starts it anew.
constexpr auto patience = 90s;

// AddressSanitizer keeps freed memory for a while, which would look like growth.
const std::vector<std::string> settings{"ASAN_OPTIONS=quarantine_size_mb=1"};

std::vector<std::string> windowsGuest()
{
    const char* launcher = std::getenv("NETSPEECH_GUEST_LAUNCHER");
    const char* guest = std::getenv("NETSPEECH_GUEST");
    if (launcher == nullptr || guest == nullptr)
        return {};
    return {launcher, guest};
}

// ownNetwork comes first because a child inherits the network its parent is in. Port 0 leaves the
// choice of a free port to the system, and the World constructor reads it from the server's first
// line.
platform::ChildProcess startServer(bool udp)
{
    ownNetwork();
    std::vector<std::string> command{TEST_BIN_DIR "/world-server", "--port", "0"};
    if (!udp)
        command.emplace_back("--tcp-only");
    return platform::ChildProcess(command, settings);
}

Seen readSeen(std::istream& in)
{
    Seen seen{};
    Looks& looks = seen.looks;
    uint32_t y = 0;
    uint32_t z = 0;
    in >> seen.worldId >> seen.controller >> seen.mine >> looks.x >> y >> z >> looks.mainLook >> looks.childLook;
    // The coordinates must count up, as in 1000, 1001, 1002. Otherwise x becomes the largest
    // value, so that a mixed-up position does not pass for the expected one.
    if (y != looks.x + 1 || z != looks.x + 2)
        looks.x = UINT32_MAX;
    for (uint32_t& value : looks.shared)
        in >> value;
    // Skips the space before the chat, then takes the rest whole, as it may contain spaces, but
    // without a carriage return at its end.
    std::getline(in.ignore(), looks.chat, '\r');
    return seen;
}

ByteRun readRun(std::istream& in)
{
    ByteRun run{};
    in >> run.size >> run.first;
    return run;
}

std::string describeViews(const std::list<Puppet>& puppets)
{
    std::ostringstream text;
    for (const Puppet& puppet : puppets) {
        text << "\na host sees:";
        for (const auto& [number, object] : puppet.seen)
            text << "\n    " << number << ", controlled by " << object.controller << ", " << object.looks;
    }
    return text.str();
}

} // namespace

// A process enters a network of its own once, as the first world starts, and the worlds after it share that network.
// Where the system refuses, or a Windows guest would be left outside because Wine's own server process makes its
// sockets, the worlds run on the machine's loopback network, which other programs share: a program that holds the
// clients' UDP port then leaves the hosts to TCP alone.
bool ownNetwork()
{
    static const bool isolated = [] {
        const bool entered = windowsGuest().empty() && platform::isolateNetwork();
        if (!entered)
            std::fprintf(stderr, "The worlds share the machine's network.\n");
        return entered;
    }();
    return isolated;
}

std::ostream& operator<<(std::ostream& out, const Looks& looks)
{
    return out << "at " << looks.x << ", looks " << looks.mainLook << " and " << looks.childLook << ", shares "
               << testing::PrintToString(looks.shared) << ", says \"" << looks.chat << '"';
}

Puppet::Puppet(const std::vector<std::string>& command) : process(command, settings) {}

// A result is matched to its command by order alone, so each start needs one finish. Reports that
// arrive before the done line are sorted into the fields on the way; lines without @ are only
// checked for UDP traffic.
int Puppet::finish()
{
    while (const auto line = process.readLine(patience)) {
        udpUnits += line->starts_with("udp receive");
        if (!line->starts_with('@'))
            continue;
        std::istringstream in(line->substr(1));
        std::string kind;
        in >> kind;
        if (kind == "event") {
            events.push_back(readRun(in));
            continue;
        }
        // Wide enough for both a negative result and any uint32_t number.
        int64_t value = 0;
        in >> value;
        const auto number = static_cast<uint32_t>(value);
        if (kind == "done")
            return static_cast<int>(value);
        // emplace keeps the first report of a number and returns false for a second, which sets
        // seenTwice until the next look.
        if (kind == "object")
            seenTwice |= !seen.emplace(number, readSeen(in)).second;
        else if (kind == "gone")
            gone.push_back(number);
        else if (kind == "voice")
            voices[number].push_back(readRun(in));
        else
            (kind == "area" ? area : time) = number;
    }
    throw std::runtime_error("a host has died or hangs");
}

// The server is declared before port, so it has been started when its first line is read; value()
// throws if none comes.
World::World(Udp udp)
    : server(startServer(udp == Udp::Offered)),
      port(static_cast<uint16_t>(std::stoi(server.readLine(patience).value())))
{
}

World::~World()
{
    EXPECT_EQ(server.kill(), -SIGKILL) << "the server had ended by itself";
}

Puppet& World::start(Host host, uint32_t maxUsers)
{
    const char* level = host == Host::Level10 ? "10" : host == Host::Level112 ? "112" : "114";
    std::vector<std::string> command{std::string(PUPPET_DIR "/puppet") + level};
    if (host == Host::Guest && !windowsGuest().empty())
        command = windowsGuest();
    // A list never moves its elements, so the references handed out stay valid as more hosts
    // start.
    Puppet& puppet = puppets.emplace_back(command);
    puppet.must("create", maxUsers);
    return puppet;
}

Puppet& World::enter(Puppet& puppet, uint32_t number, uint32_t x)
{
    puppet.must("connect", port, 1, 0);
    // look passes over hosts that are not connected, so without this the wait below would end in
    // vain.
    puppet.connected = true;
    puppet.must("make", number, nearType, 0, x);
    UNTIL(puppet.controls(number));
    return puppet;
}

// All hosts get the command before any result is awaited, so they work at the same time. No other
// command may be under way, since finish would take its result instead.
void World::look()
{
    for (Puppet& puppet : puppets) {
        puppet.seen.clear();
        puppet.seenTwice = false;
        if (puppet.connected)
            puppet.start("look");
    }
    for (Puppet& puppet : puppets) {
        if (puppet.connected && puppet.finish() != VEV_OK)
            throw std::runtime_error("a host has lost its connection");
    }
}

void World::until(const std::function<bool()>& condition, const std::string& what)
{
    const auto deadline = std::chrono::steady_clock::now() + 40s;
    // Looks before the first check, so that the condition never judges an old view. The deadline
    // is only tested between looks; a host that hangs within one is caught by patience.
    for (look(); !condition(); look()) {
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("waited in vain for " + what + describeViews(puppets));
        std::this_thread::sleep_for(10ms);
    }
}

} // namespace test
