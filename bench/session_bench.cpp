// What a host's frame costs for each net object as the world grows, and that it allocates nothing.
//
// The server is a queue in memory, so that the system's socket calls do not flatter the larger world.
#include "bench/ratios.h"
#include "netlib/engine/wire/messages.h"
#include "tests/support/fake_heap.h"
#include "tests/support/fake_sockets.h"

#include <benchmark/benchmark.h>
#include <lvnet.h>

#include <chrono>

using namespace kn;

namespace {

// Fills a world with remote objects by queueing server messages in memory, then times the host's
// calls of one frame at 100 and at 2,000 objects. The toolkit and its world are created once in
// main() and outlive each benchmark, so populate() grows or shrinks what the last one left.
// hostFrame() is the timed part, and it counts the reported objects to prove that the whole world
// was visited.
constexpr uint32_t largeWorld = 2000;
constexpr uint32_t smallWorld = 100;
constexpr uint32_t oidsPerObject = 4;
constexpr uint32_t firstHead = 100; // beyond the local oids
constexpr uint32_t type = VEV_TYPE(1, VEV_KIND_FAR);

// The number of objects announced and not deleted again. It has to survive between benchmarks,
// since interleaved repetitions switch between the two sizes.
uint32_t population = 0;
uint32_t reported = 0;

void say(const kn_netmsg& message)
{
    test::sockets::queueStream(message.bytes());
}

// Each object takes four consecutive oids, its head and three parts: index 0 has 100 to 103, index
// 1 has 104 to 107.
uint32_t headOf(uint32_t index)
{
    return firstHead + oidsPerObject * index;
}

void announce(uint32_t head)
{
    const ClassContent parts[] = {RealState{.orient_type = KN_ORIENT_25_BYTE}, DataBlock{{0, 2}, 34},
                                  DataBlock{{0, 1, 'h', 'i'}, 4}, RealState{.orient_type = KN_ORIENT_24_BYTE}};
    for (uint32_t oid = head; const ClassContent& part : parts) {
        // Just the head gets the custom status; the three parts that follow it get the other.
        const uint8_t status = oid == head ? DR_CUSTOM : DR_VELOCITY;
        say(net_construct_ocm(
            0, {.id = oid, .owner = 1, .type = type, .world_id = oid, .status = status, .content = part}));
        ++oid;
    }
    // The children are linked after all four oids are announced, so that these messages refer to
    // oids already sent: for head 100, 101 and 102 go to one list and 103 to the other.
    say(net_construct_child_update(0, {head, ChildChange::DtList, 0, {{head + 1, head + 2}, 2}}));
    say(net_construct_child_update(0, {head, ChildChange::RealList, 0, {{head + 3}, 1}}));
}

bool hostFrame()
{
    uint32_t time = 0;
    // The callback below captures nothing, so it counts in this variable, which has to start at
    // zero in each frame.
    reported = 0;
    return VEVUpdate(&time) == VEV_OK && VEVEnumDeletedObjects([](uint32_t, void*) { return 1; }) == VEV_OK &&
           VEVEnumRemoteObjects(
               [](uint32_t, LVObjectData*, uint32_t, uint32_t, void**) { return int{++reported > 0}; }) == VEV_OK &&
           reported == population;
}

void populate(uint32_t objects)
{
    for (; population < objects; ++population)
        announce(headOf(population));
    // Going from 2,000 objects to 100 deletes oids 500 to 8099, parts included. After growth the
    // range is empty.
    for (uint32_t oid = headOf(objects); oid < headOf(population); ++oid)
        say(net_construct_odm(0, oid));
    population = objects;
    // These untimed frames let the toolkit work through the queued messages before measuring
    // starts.
    hostFrame();
    hostFrame();
}

// A tenth of the objects move in each frame.
void frames(benchmark::State& state, uint32_t objects)
{
    populate(objects);
    uint16_t stamp = 0;
    for (auto _ : state) {
        ++stamp;
        // Stamp 1 moves objects 1, 11, 21 and so on, stamp 2 moves 2, 12, 22, so that ten frames
        // in a row reach every object.
        for (uint32_t index = stamp % 10; index < objects; index += 10)
            say(*net_construct_oum(stamp, headOf(index), locField, {.orient_type = KN_ORIENT_25_BYTE}));

        // Read after the messages are queued, so that the harness's own allocations do not count
        // against the frame.
        const size_t allocations = test::heap::allocations();
        const auto start = std::chrono::steady_clock::now();
        const bool complete = hostFrame();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!complete || test::heap::allocations() != allocations)
            return state.SkipWithError(complete ? "a frame has allocated" : "a frame has failed");
    }
    // Items are objects times frames, which makes the reported cost one object's share of a frame.
    state.SetItemsProcessed(state.iterations() * objects);
}

} // namespace

int main(int argc, char** argv)
{
    bench::initialize(argc, argv);
    // Set before connecting, so that pings sent from then on are answered by queueing the same
    // bytes back.
    test::sockets::onSend = [](std::span<const uint8_t> message, bool) {
        if (MessageType{message[1]} == MessageType::Ping)
            test::sockets::queueStream(message);
        return true;
    };
    const VEVInitData init{.scale = 1, .perUserObjectCount = 1, .maxUsers = 1100};
    if (VEVCreate(&init) != VEV_OK || VEVConnect("127.0.0.1", 2000, 0, 1, 0) != VEV_OK)
        return EXIT_FAILURE;

    // Manual time takes the durations given to SetIterationTime(), which leaves out the building
    // of the messages.
    benchmark::RegisterBenchmark("100 net objects", frames, smallWorld)->UseManualTime();
    benchmark::RegisterBenchmark("2000 net objects", frames, largeWorld)->UseManualTime();
    return bench::runAndCompare({{"update and both enumerations: cost per net object at 2,000 over that at 100",
                                  "2000 net objects", "100 net objects", bench::Ratio::AtMost, 2}});
}
