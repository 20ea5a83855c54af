// The engine's costs: per object as its table grows, and per message against the bare socket calls.
//
// The engine starts once in a process, so every measurement is taken in a child of its own.
#include "bench/ratios.h"
#include "netlib/engine/engine.h"
#include "netlib/engine/sockets/socket_table.h"
#include "netlib/engine/transport/channels.h"
#include "platform/sockets.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using namespace kn;
using namespace platform;

namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

constexpr uint32_t patienceMs = 10'000;
constexpr int rounds = 300;
constexpr int messagesPerRound = 100; // few enough for the socket buffers
constexpr uint32_t ownOid = 1;
constexpr uint32_t remoteOid = 2;
constexpr uint8_t movingFields = locField | orientField | appField;
const RealState moving{.vel = {1, 2, 3}, .orient_type = KN_ORIENT_25_BYTE};

void check(bool holds)
{
    if (!holds)
        _exit(EXIT_FAILURE);
}

template <typename Work>
double secondsFor(Work work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The best of many rounds, each with steps before and after it that do not count.
template <typename Work>
double fastestOf(
    Work work, void (*before)() = [] {}, void (*after)() = [] {})
{
    double fastest = 1;
    for (int round = 0; round < rounds; ++round) {
        before();
        fastest = std::min(fastest, secondsFor(work));
        after();
    }
    return fastest;
}

// Gives the seconds for one item.
using Measure = double (*)(uint32_t argument);

void inChild(benchmark::State& state, Measure measure, uint32_t argument)
{
    for (auto _ : state) {
        std::array<int, 2> pipeEnds{};
        std::fflush(stdout);
        if (pipe(pipeEnds.data()) != 0)
            return state.SkipWithError("no pipe");
        const pid_t child = fork();
        double seconds = 0;
        if (child == 0) {
            check(std::freopen("/dev/null", "w", stdout) != nullptr);
            seconds = measure(argument);
            _exit(write(pipeEnds[1], &seconds, sizeof seconds) > 0 ? EXIT_SUCCESS : EXIT_FAILURE);
        }
        close(pipeEnds[1]);
        const bool measured = read(pipeEnds[0], &seconds, sizeof seconds) == sizeof seconds;
        close(pipeEnds[0]);
        waitpid(child, nullptr, 0);
        if (!measured)
            return state.SkipWithError("the measurement failed");
        state.SetIterationTime(seconds);
    }
}

// The bare loops use the engine's own socket.
struct {
    Socket server = noSocket;
    Socket client = noSocket;
    Endpoint serverAddress;
    bool udp = false;
    uint8_t sequence = 0;
} ends;

Socket bound(SocketKind kind)
{
    const Socket socket = openSocket(kind);
    check(bindSocket(socket, {loopbackAddress}));
    return socket;
}

void answerPings(Socket listener)
{
    constexpr size_t announcementSize = 15;
    constexpr int pings = 10;
    Endpoint client;
    ends.server = acceptConnection(listener, client);
    setSocketOption(ends.server, SocketOption::NoDelay, 1);
    Bytes room(announcementSize);
    check(receiveBytes(ends.server, room) == announcementSize);
    for (int ping = 0; ping < pings; ++ping) {
        check(receiveBytes(ends.server, room) == headerSize);
        sendBytes(ends.server, std::span(room).first(headerSize));
    }
}

void connectEngine()
{
    const Socket listener = bound(SocketKind::Stream);
    check(listenOnSocket(listener, 1));
    std::jthread server(answerPings, listener);
    check(kn_open_connection({{127, 0, 0, 1}, localEndpoint(listener)->port}, 0) == KN_OK);
}

double startUp(uint32_t objects)
{
    return secondsFor([objects] { check(kn_init(objects, 0, 0) == KN_OK); }) / objects;
}

void fillTable()
{
    for (uint32_t oid = noOid; kn_new_object(realClass, 0, oid) == KN_OK;)
        kn_update_real_object(oid, moving);
}

double createAndDelete(uint32_t objects)
{
    check(kn_init(objects, 0, 0) == KN_OK);
    const auto cycle = [objects] {
        fillTable();
        for (uint32_t oid = 1; oid <= objects; ++oid)
            check(kn_delete_object(oid) == KN_OK);
    };
    return fastestOf(cycle) / objects;
}

// Less the cost of an empty frame, which would flatter the larger table.
double frame(uint32_t objects)
{
    check(kn_init(objects, 0, 0) == KN_OK);
    connectEngine();
    const double empty = fastestOf(kn_update_frame);
    fillTable();
    return (fastestOf(kn_update_frame) - empty) / objects;
}

void tellEngine(const kn_netmsg& message)
{
    sendBytes(ends.server, message.bytes());
    check(kns_SocketWait(tcpSocket(), patienceMs));
    kn_update_frame();
}

// One moving object of the client's and one of the server's, over TCP alone or with UDP.
void setUpTraffic(bool udp)
{
    check(kn_init(1, 1, 0) == KN_OK);
    connectEngine();
    fillTable();
    check(kn_activate(ownOid) == KN_OK);
    tellEngine(net_construct_ocm(0, {.id = remoteOid, .owner = 1, .content = moving}));
    ends.udp = udp;
    if (udp) {
        const Socket datagrams = bound(SocketKind::Datagram);
        ends.serverAddress = *localEndpoint(datagrams);
        tellEngine(net_construct_udp_port_num(0, ends.serverAddress.port));
        check(udpSocket() != noSocketId);
        ends.server = datagrams;
    }
    ends.client = socketRecord(udp ? udpSocket() : tcpSocket())->descriptor.fd;
    setNonBlocking(ends.server);
}

// With a byte in front for the sequence number.
Bytes updateUnit()
{
    const kn_netmsg message = *net_construct_oum(0, remoteOid, movingFields, moving);
    Bytes unit(1 + message.length());
    std::copy_n(message.buffer.begin(), message.length(), unit.begin() + 1);
    return unit;
}

void emptyServer()
{
    std::array<uint8_t, 8192> room;
    while (receiveBytes(ends.server, room) > 0) {
    }
}

void queueUpdates()
{
    Bytes unit = updateUnit();
    for (int i = 0; i < messagesPerRound; ++i) {
        unit[0] = ends.sequence++;
        check((ends.udp ? sendDatagram(ends.server, unit, {loopbackAddress, clientUdpPort})
                        : sendBytes(ends.server, std::span(unit).subspan(1))) > 0);
    }
    // Until all of them have crossed over.
    std::this_thread::sleep_for(std::chrono::microseconds(300));
}

template <typename SendOne>
double secondsPerSend(SendOne sendOne)
{
    const auto burst = [&sendOne] {
        for (int i = 0; i < messagesPerRound; ++i)
            sendOne();
    };
    return fastestOf(burst, emptyServer) / messagesPerRound;
}

double sendUpdate(uint32_t udp)
{
    setUpTraffic(udp != 0);
    return secondsPerSend([] { check(kn_update_real_object_fields(ownOid, moving, movingFields) == KN_OK); });
}

double sendBare(uint32_t udp)
{
    setUpTraffic(udp != 0);
    return secondsPerSend([unit = updateUnit()] {
        check((ends.udp ? sendDatagram(ends.client, unit, ends.serverAddress)
                        : sendBytes(ends.client, std::span(unit).subspan(1))) > 0);
    });
}

// The frame's own cost is included, shared among the messages of a round.
double receiveUpdate(uint32_t udp)
{
    setUpTraffic(udp != 0);
    const auto noneLeft = [] { check(!waitUntilReadable(ends.client, 0)); };
    return fastestOf(kn_update_frame, queueUpdates, noneLeft) / messagesPerRound;
}

double receiveBare(uint32_t udp)
{
    setUpTraffic(udp != 0);
    const auto drain = [] {
        std::array<uint8_t, maxMessageSize> room;
        Endpoint from;
        int count = 0;
        while (ends.udp ? receiveDatagram(ends.client, room, from) > 0
                        : receiveBytes(ends.client, std::span(room).first(headerSize)) > 0 &&
                              receiveBytes(ends.client, std::span(room).subspan(headerSize, room[0] - headerSize)) > 0)
            ++count;
        check(count == messagesPerRound);
    };
    return fastestOf(drain, queueUpdates) / messagesPerRound;
}

void add(const std::string& name, Measure measure, uint32_t argument)
{
    benchmark::RegisterBenchmark(name.c_str(), inChild, measure, argument)->UseManualTime()->Iterations(1);
}

} // namespace

int main(int argc, char** argv)
{
    bench::initialize(argc, argv);
    std::vector<bench::Ratio> ratios;
    for (const auto& [what, measure] : {std::pair<const char*, Measure>{"start-up", startUp},
                                        {"create and delete", createAndDelete},
                                        {"frame", frame}}) {
        const std::string name = what;
        add(name + " 500", measure, 500);
        add(name + " 9000", measure, 9000);
        ratios.push_back({name + ": cost per object at 9,000 objects over that at 500", name + " 9000", name + " 500",
                          bench::Ratio::AtMost, 2});
    }
    const auto compare = [&ratios](const std::string& name, auto engine, auto bare, bool udp) {
        add(name, engine, udp);
        add(name + ", bare", bare, udp);
        ratios.push_back(
            {name + ": the engine over the bare socket calls", name, name + ", bare", bench::Ratio::AtMost, 1.3});
    };
    compare("TCP send", sendUpdate, sendBare, false);
    compare("UDP send", sendUpdate, sendBare, true);
    compare("TCP receive", receiveUpdate, receiveBare, false);
    compare("UDP receive", receiveUpdate, receiveBare, true);
    return bench::runAndCompare(ratios);
}
