// The engine against a hostile server, with a caller that uses its objects, and meddles with them in its callbacks.
#include "fuzz/hostile_server.h"
#include "netlib/engine/engine.h"
#include "netlib/engine/transport/channels.h"
#include "tests/support/engine_checks.h"
#include "tests/support/fake_sockets.h"

#include <cstdio>
#include <cstdlib>

using namespace kn;
using fuzz::oidChoices;
using platform::ByteReader;

namespace {

// Few, so that the input soon meets the same object twice and the ends of the table.
constexpr uint32_t localOids = 6;
constexpr uint32_t remoteOids = 8;
// With the 6 local oids this makes 14 in all, while act() draws oids from 0 to 15, so some draws
// fall outside the table.
constexpr uint32_t stringBuffers = 22;

// What the callbacks do: the oid that they delete, and whether they close the connection.
uint32_t victim;
// Toggled by the last of the actions, and set back to false in tidyUp() so that it does not leak
// into the next input.
bool callbacksClose;

// Static because onGameMasterFound() hands over its address together with a callback for the
// result, so it must outlive that function.
std::array<uint8_t, maxDataSize> gameMasterResult;

// Runs inside the engine's own callbacks, so an object or the whole connection can vanish while
// the engine is still at work on it.
void meddle()
{
    kn_delete_object(victim);
    if (callbacksClose)
        kn_close_connection();
}

void onData(uint32_t, uint32_t size, const uint8_t* data, uintptr_t)
{
    // Written back before meddle(), which may delete the object or close the connection that the
    // data came with.
    kn_update_data_object(1, {data, size});
    meddle();
}

void onFound(uint8_t, uint32_t oid, uintptr_t)
{
    kn_read_data_object_duo(oid, onData, 0);
}

void onGameMasterFound(uint16_t id, uint32_t callNumber, uintptr_t)
{
    kn_call_game_master(
        id, 0, {}, gameMasterResult.data(), [](uint32_t, uint32_t, void*, uint32_t, uintptr_t) { meddle(); },
        callNumber, 0);
}

void onGameMasterCall(uint16_t caller, uint32_t, uint32_t size, const void* data, uint32_t callNumber, uintptr_t)
{
    // Echoes the arguments, so a size chosen by the server goes straight into the path that
    // returns results.
    kn_return_game_master_result(caller, {static_cast<const uint8_t*>(data), size}, callNumber);
}

void readLine(uint32_t oid)
{
    uint8_t attr = 0;
    std::string_view text;
    // The text is a view and not a copy, and it goes back into the very object it was read from.
    if (kn_update_text_object_read_string(oid, attr, text) == KN_OK)
        kn_update_text_object_write_string(oid, attr, text);
}

void findName(uint8_t letter)
{
    const char name = static_cast<char>(letter);
    uint8_t objectClass = 0;
    uint32_t type = 0;
    uint32_t oid = noOid;
    kn_find_named_object({&name, 1}, objectClass, type, oid, onFound, 0);
}

using Action = void (*)(uint32_t oid, uint8_t value);

// act() picks an entry by its index modulo the size of the table, so adding, removing or moving an
// entry changes what a saved input does.
constexpr Action actions[] = {
    [](uint32_t oid, uint8_t value) { kn_new_object(value % anyClass, 0, oid); },
    [](uint32_t oid, uint8_t) { kn_activate(oid); },
    [](uint32_t oid, uint8_t) { kn_deactivate(oid); },
    [](uint32_t oid, uint8_t) { kn_delete_object(oid); },
    [](uint32_t oid, uint8_t) { kn_name_object("name", oid); },
    [](uint32_t, uint8_t value) { findName(value); },
    [](uint32_t oid, uint8_t value) { kn_set_dr_method(oid, value); },
    [](uint32_t oid, uint8_t value) { kn_update_real_object_fields(oid, {}, value); },
    [](uint32_t oid, uint8_t value) { kn_update_event_object(oid, {.orient_type = value}); },
    [](uint32_t oid, uint8_t value) {
        // One byte gives two numbers from 0 to 15: 83 gives 83 % 16 = 3 and 83 / 16 = 5.
        kn_update_real_object_real_child_num(oid, value % oidChoices, value / oidChoices);
    },
    [](uint32_t oid, uint8_t value) { kn_update_real_object_delete_real_child_num(oid, value); },
    [](uint32_t oid, uint8_t) { kn_read_data_object_d(oid, onData, 0); },
    [](uint32_t oid, uint8_t) { kn_read_data_object_duo(oid, onData, 0); },
    [](uint32_t oid, uint8_t value) { kn_suppress_object(oid, value); },
    [](uint32_t oid, uint8_t) { readLine(oid); },
    [](uint32_t oid, uint8_t) { kn_print_object(oid); },
    [](uint32_t, uint8_t value) { kn_set_protocol(Protocol{value}); },
    [](uint32_t oid, uint8_t) { victim = oid; },
    [](uint32_t, uint8_t) { callbacksClose = !callbacksClose; },
};

// Takes three bytes, for the action, the oid and the value. With 19 actions, the bytes 20, 18, 7
// call entry 1, kn_activate, on oid 2, and the 7 goes unused.
void act(ByteReader& input)
{
    const Action action = actions[input.u8() % std::size(actions)];
    const uint32_t oid = input.u8() % oidChoices;
    action(oid, input.u8());
}

void runFrame()
{
    if (!isConnected())
        return;
    kn_update_frame();
    // Comes on top of the findInconsistency() that the hostile server calls after this returns.
    if (const std::string finding = test::findInconsistencyAfterFrame(); !finding.empty()) {
        std::fprintf(stderr, "inconsistent after a frame: %s\n", finding.c_str());
        std::abort();
    }
}

// Also runs in the middle of an input, for the Reconnect step, when objects of the earlier
// connection may still hold oids.
void connect()
{
    kn_open_connection({{127, 0, 0, 1}, 2000}, 0);
    kn_find_game_master({}, onGameMasterFound, 1, 0);
    kn_register_game_master(true, false, onGameMasterCall, 0);
    // Something for the server's messages to hit from the start.
    for (const uint8_t objectClass : {dataClass, realClass, realClass, eventClass, textClass}) {
        // The first connection takes five of the six local oids. A later one may find the table
        // full, and then goes on with fewer objects.
        if (uint32_t oid = noOid; kn_new_object(objectClass, 0, oid) == KN_OK)
            kn_activate(oid);
    }
    kn_read_data_object_duo(1, onData, 0);
}

// The engine starts only once, so each input has to leave it empty.
void tidyUp()
{
    // The callbacks are disarmed first, as the last frame below can still run them.
    victim = noOid;
    callbacksClose = false;
    kn_update_frame();
    kn_close_connection();
    // Taking every oid first puts the free list back in order, so that an input meets the same objects each time.
    for (uint32_t oid = noOid; kn_new_object(realClass, 0, oid) == KN_OK;) {
    }
    // Every local oid is taken by now, whether by the input or by the loop above, so deleting them
    // in rising order frees them in the same order each time.
    for (uint32_t oid = 1; oid <= localOids; ++oid)
        kn_delete_object(oid);
    if (newestObject() != nullptr || test::sockets::openCount() != 0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kn_init(localOids, remoteOids, stringBuffers);
    std::atexit([] { kn_exit(); });
    // Registered once for the whole process. tidyUp() leaves it in place, so it serves every
    // input.
    kn_register_event_callback([](uint32_t, const kn_event_part*, uintptr_t) { meddle(); }, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ByteReader input({data, size});
    fuzz::playHostileServer(input, {.connect = connect, .runFrame = runFrame, .act = act});
    tidyUp();
    return 0;
}
