// The session layer against a hostile server, with a host that uses all of it, and meddles in its callbacks.
#include "fuzz/hostile_server.h"
#include "netlib/engine/engine.h"
#include "netlib/engine/wire/messages.h"
#include "netlib/session/complex.h"
#include "tests/support/fake_sockets.h"

#include <cstdlib>
#include <cstring>
#include <string>

using namespace kn;
using platform::ByteReader;

namespace {

// These make 19 local oids and 20 remote ones.
constexpr VEVInitData init{.scale = 3, .objectCount = 2, .maxUsers = 2, .maxVoiceStreams = 2};
// LLVMFuzzerInitialize() compares this with the session's own count, so a change to init that is
// not matched here aborts at the start.
constexpr uint32_t localOids = 19;
// Oids are drawn from 0 to 40, which reaches past the 39 that exist. LLVMFuzzerInitialize() checks
// that this stays above maxOid().
constexpr uint8_t oidChoices = 41;
constexpr uint32_t area = 1;

LVObjectData hostRecord; // the user data of every object

// Count has to stay last, as the action that sets meddling takes its value modulo it.
enum class Meddling { None, Delete, Reset, Disconnect, SendEvent, Count };
Meddling meddling;

// Called from the host's callbacks, so the session sees objects, or its connection, disappear
// while it is still enumerating or delivering. The 1 is handed back to the enumerations as their
// callback's result.
int meddle(uint32_t oid)
{
    if (meddling == Meddling::Delete)
        VEVDeleteNetObject(oid);
    else if (meddling == Meddling::Reset)
        VEVResetRemoteObjects();
    else if (meddling == Meddling::Disconnect)
        VEVDisconnect();
    else if (meddling == Meddling::SendEvent)
        VEVSendSystemEvent(VEV_EVENT_HOST, nullptr, 0, 0, oid);
    return 1;
}

void require(bool holds)
{
    if (!holds)
        std::abort();
}

int onSeen(uint32_t oid, LVObjectData*, uint32_t, uint32_t, void** userData)
{
    *userData = &hostRecord;
    char chat[VEV_CHAT_SIZE];
    VEVGetChat(oid, chat);
    uint32_t* values = nullptr;
    // Sends the values directly from the pointer that the session gave out. This has to come
    // before meddle(), which may delete the object they belong to.
    if (VEVGetShareBlock(oid, &values) == VEV_OK && values != nullptr)
        VEVSendSystemEvent(VEV_EVENT_HOST, static_cast<void*>(values), VEV_SHARE_VALUES * sizeof *values, 0, 0);
    return meddle(oid);
}

void onEvent(const void* payload, int32_t size)
{
    // The bounds are checked before the copy, which relies on them.
    require(size >= 0 && size <= VEV_MAX_EVENT_SIZE);
    std::memcpy(&hostRecord.x, payload, size);
    // This is oid 20, the head of the other client's complex that connect() sets up.
    meddle(localOids + 1);
}

void onVoice(const ZelFrame* frame)
{
    require(frame->length <= VEV_MAX_FRAME_SIZE);
    // Sends the frame back from inside the callback that delivers it, and only then meddles with
    // its sender.
    VEVZelDataSend(frame);
    meddle(frame->sender);
}

uint32_t openStreams()
{
    uint32_t status[VEV_VOICE_STATUS_WORDS];
    return VEVZelStatus(status)[VEV_VOICE_OPEN_STREAMS];
}

// The host's usual frame: an update and then both enumerations, whose callbacks may meddle. The
// counts are taken last, so they cover what the meddling left behind.
void runFrame()
{
    uint32_t time = 0;
    VEVUpdate(&time);
    VEVEnumRemoteObjects(onSeen);
    VEVEnumDeletedObjects([](uint32_t oid, void*) { return meddle(oid); });

    uint32_t marked = 0;
    for (const kn_object* object = newestObject(); object != nullptr; object = olderObject(*object))
        marked += object->hdr.client_data == vev::voiceMark;
    // Each object marked as a voice must have a stream to itself, and there are never more streams
    // than the two that init allows. A stream without a marked object is accepted, hence <= and
    // not ==.
    require(marked <= openStreams() && openStreams() <= init.maxVoiceStreams);
}

// ---- What a server might say that makes sense to a session. An object's world id is its oid. ----

void say(const kn_netmsg& message)
{
    // Only queues the message; the client meets it when it next reads the stream.
    test::sockets::queueStream(message.bytes());
}

void sayObject(uint32_t oid, uint32_t type, const ClassContent& content)
{
    say(net_construct_ocm(0, {.id = oid, .owner = 1, .type = type, .world_id = oid, .content = content}));
}

// Uses four oids in a row: head 20 has its share block at 21, its chat at 22 and its child at 23.
// A head near the end of the table, such as 38, makes the later ones run past it.
void sayComplex(uint32_t head, uint8_t value)
{
    constexpr uint32_t type = VEV_TYPE(area, VEV_KIND_NEAR);
    // The value goes into the upper half of the word: 3 gives 0x30000.
    sayObject(head, type, RealState{.orient_type = vev::headOrientation, .app = uint32_t{value} << 16});
    sayObject(head + 1, type, DataBlock{{0, vev::shareKind}, vev::sharePayloadSize});
    sayObject(head + 2, type, DataBlock{{0, vev::chatKind, 'a'}, 3});
    // The factor 1u makes the result unsigned; an int would be a narrowing conversion, which
    // braces do not allow.
    sayObject(head + 3, type, RealState{.orient_type = vev::childOrientation, .app = value % oidChoices * 1u});
    // The lists come after the objects they name, so that the client already knows the children.
    say(net_construct_child_update(0, {head, ChildChange::DtList, 0, {{head + 1, head + 2}, 2}}));
    say(net_construct_child_update(0, {head, ChildChange::RealList, 0, {{head + 3}, 1}}));
}

void sayPayload(uint32_t oid, uint8_t value, uint8_t kind)
{
    // Adding 1 lets the count reach maxDataSize itself. A count of 0 leaves even the kind byte
    // outside the payload.
    DataBlock payload{.count = static_cast<uint8_t>(value % (maxDataSize + 1))};
    // Gives 1 to 128 and so never a zero, which means that text filled this way has no terminator
    // of its own.
    payload.items.fill(value / 2 + 1);
    payload.items[vev::kindByte] = kind;
    say(net_construct_dou(0, {oid, payload}));
}

void sayMove(uint32_t oid, uint8_t value)
{
    RealState state{.orient_type = vev::headOrientation};
    state.orient.fill(value);
    // Repeats the byte four times as the bits of a float: 0 gives 0.0, 0x3F about 0.75, 0x7F about
    // 3.4e38 and 0xFF a NaN.
    state.loc.fill(std::bit_cast<float>(value * 0x01010101u));
    say(*net_construct_oum(value, oid, locField | orientField, state));
}

void sayManagerObject(uint32_t oid, uint8_t value)
{
    // Squaring crowds the numbers towards 0: values 0 to 9 all give 0, 10 gives 1 and 199 gives
    // 400. The values from 200 up give the other name.
    const std::string name = value < 200 ? "LVSM_SAI" + std::to_string(value * value / 99) : "LVSM_TIME";
    sayObject(oid, VEV_TYPE_SYSTEM, DataBlock{});
    say(net_construct_name(0, {oid, NameSelector::Check, textField<Name>(name)}));
    // Answers a search by name with this oid, so the object has to be announced first, and its
    // payload follows once it can be found.
    say(net_construct_name_result(0, {1, oid, NameSelector::Find}));
    sayPayload(oid, 1, 0);
}

void createObject(uint8_t value)
{
    // The value 1 asks for a named object, and it is the type as well.
    LVObjectData record{.flags = static_cast<uint16_t>(value == 1 ? VEV_FLAG_NAMED : 0), .type = value};
    VEVCreateNetObject(&record, &hostRecord, 0);
}

void updateObject(uint32_t oid, uint8_t value)
{
    LVObjectData record{.objectId = oid, .flags = value, .childBlock = {value}};
    // The value 1 passes no user data, to cover the null case.
    VEVUpdateNetObject(&record, value != 1 ? &hostRecord : nullptr);
}

void lookUp(uint32_t id)
{
    void* userData = nullptr;
    VEVGetObjDataFromLocalID(id, &userData);
    // The host hands out no other pointer than hostRecord, so anything else here would be the
    // session's own or a stale one.
    require(userData == nullptr || userData == &hostRecord);
    VEVGetObjDataFromGlobalID(id, &userData);
}

void speak(uint8_t length)
{
    // Any length from 0 to 255 is passed on without a check, since judging it is left to the
    // session.
    const ZelFrame frame{.length = length};
    VEVZelDataSend(&frame);
}

using Action = void (*)(uint32_t oid, uint8_t value);

// Mixes what the server says, which waits in the stream until it is read, with calls that the host
// makes at once. The order is part of what a saved input means.
constexpr Action actions[] = {
    sayComplex,
    sayMove,
    sayManagerObject,
    [](uint32_t oid, uint8_t value) { sayPayload(oid, value, vev::chatKind); },
    [](uint32_t oid, uint8_t value) { sayPayload(oid, value, vev::voiceKind); },
    [](uint32_t oid, uint8_t value) { sayObject(oid, VEV_TYPE(area, 0), RealState{.app = value % oidChoices * 1u}); },
    [](uint32_t oid, uint8_t value) { sayObject(oid, 0, EventContent{{.orient_type = value, .app = VEV_EVENT_HOST}}); },
    [](uint32_t oid, uint8_t) { sayObject(oid, VEV_TYPE_SYSTEM, RealState{}); },
    [](uint32_t oid, uint8_t) { say(net_construct_odm(0, oid)); },
    [](uint32_t, uint8_t value) { createObject(value); },
    updateObject,
    [](uint32_t oid, uint8_t) { VEVDeleteNetObject(oid); },
    [](uint32_t oid, uint8_t value) { VEVUpdateChat(oid, std::string(value, 'a').c_str()); },
    [](uint32_t oid, uint8_t value) { VEVSetShare(oid, value % (VEV_SHARE_VALUES + 2), value); },
    [](uint32_t oid, uint8_t) { VEVLockObject(oid); },
    [](uint32_t oid, uint8_t) { VEVUnlockObject(oid); },
    [](uint32_t oid, uint8_t) { lookUp(oid); },
    [](uint32_t oid, uint8_t value) { VEVSendSystemEvent(VEV_EVENT_HOST, &hostRecord, value / 4, value, oid); },
    [](uint32_t, uint8_t value) { VEVZelActivate(value % 2); },
    [](uint32_t, uint8_t value) { speak(value); },
    [](uint32_t, uint8_t value) { VEVSetSessionArea(value + area); },
    [](uint32_t, uint8_t) { VEVResetRemoteObjects(); },
    [](uint32_t oid, uint8_t value) { VEVConnect("127.0.0.1", 2000, 0, oid, value); },
    [](uint32_t, uint8_t value) { meddling = static_cast<Meddling>(value % static_cast<int>(Meddling::Count)); },
    [](uint32_t, uint8_t) { // a frame that the host does not follow up
        // Without the enumerations, changes from several updates can pile up before the host asks
        // for them.
        uint32_t time = 0;
        VEVUpdate(&time);
    },
};

// With 25 actions, the bytes 50, 45, 9 call entry 0, sayComplex, with head 45 % 41 = 4 and value
// 9.
void act(ByteReader& input)
{
    const Action action = actions[input.u8() % std::size(actions)];
    const uint32_t oid = input.u8() % oidChoices;
    action(oid, input.u8());
}

// With a main object, another client's and its voice, for the server's messages to hit from the start.
void connect()
{
    // The Reconnect step gets here with a session that may still be connected.
    VEVDisconnect();
    VEVConnect("127.0.0.1", 2000, 0, area, 0);
    createObject(VEV_TYPE(area, VEV_KIND_NEAR));
    // Reads the main object's oid from the session, so it has to follow createObject().
    say(net_construct_object_world_id(0, {vev::session.main.oid, 1}));
    sayComplex(localOids + 1, 0);
    // Oid 24 is the first one free after the complex at 20 to 23, and its app field names the
    // head, 20.
    sayObject(localOids + 5, VEV_TYPE(area, VEV_KIND_VOICE), RealState{.app = localOids + 1});
    // Makes the client take in the queued messages before the input's first step.
    runFrame();
}

// The session starts only once, so each input has to leave it empty, with its free oids in order.
void tidyUp()
{
    // Must come before the last frame, whose callbacks would otherwise still delete, reset or
    // disconnect.
    meddling = Meddling::None;
    hostRecord = {};
    runFrame();
    VEVDisconnect();
    kn_close_connection(); // which a failed VEVConnect may have left open
    // Takes whatever local oids are still free, so that the loop below can release all of them in
    // rising order.
    for (uint32_t oid = noOid; kn_new_object(dataClass, 0, oid) == KN_OK;) {
    }
    for (uint32_t oid = 1; oid <= localOids; ++oid) {
        // The session's record goes first, because kn_delete_object() is a call to the engine and
        // not to the session.
        if (const Lookup object = objectInUse(oid))
            vev::detachRecord(*object);
        kn_delete_object(oid);
    }
    // What is left over here would change how the next input runs, so it counts as a failure of
    // this one.
    require(newestObject() == nullptr && openStreams() == 0 && test::sockets::openCount() == 0);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // VEVCreate() has to come first in the condition, as the oid limits are read from what it sets
    // up.
    require(VEVCreate(&init) == VEV_OK && maxLocalOid() == localOids && maxOid() < oidChoices);
    std::atexit([] { VEVRelease(); });
    VEVRegisterEventCB(onEvent);
    VEVZelRegisterCB(onVoice);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ByteReader input({data, size});
    // Passes its own oidChoices, since the default of 16 would not reach the remote oids, which
    // start at 20.
    fuzz::playHostileServer(input, {.connect = connect, .runFrame = runFrame, .act = act, .oids = oidChoices});
    tidyUp();
    return 0;
}
