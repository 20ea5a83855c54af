// A host of the network library that does what its standard input says, one command to a line.
//
// Each command is answered with any number of lines about what was seen or heard, and then "done" and the library's
// result. They start with "@" to tell them from what the library prints. Net objects go by their numbers.
#include "lvnet.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

namespace {

// Turns lines of text into calls of the network library and prints what comes of them. main reads
// a line, obey picks the call, and the library's callbacks print their lines before main closes
// the answer with "@done". The map known ties the numbers used in commands to the library's ids,
// for objects made here by make and for remote ones met in onSeen, so a command can name either
// kind. A "look" is a "frame" that also reports the objects, the area and the time.
struct Known {
    uint32_t oid;
    LVObjectData record;
};

// The library is given pointers to the records in here, so entries must stay where they are. A
// std::map does not move them when others are added, and nothing is erased, so onGone can still
// read the number of an object that has left.
std::map<uint32_t, Known> known;
// Set anew for each command by obey. It silences objects, area and time only; events, voice and
// departures are printed in any frame, since they are told once.
bool reporting = false;

// Blocks and frames are runs of bytes that count up, so that one number stands for all of them.
void fill(uint8_t* bytes, size_t size, uint32_t first)
{
    // The cast wraps the count: four bytes from 254 on are 254, 255, 0, 1, which runStart accepts
    // as a run.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(first + i);
}

// The first byte of a run, or -1 if it is none.
int runStart(const uint8_t* bytes, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        if (bytes[i] != static_cast<uint8_t>(bytes[0] + i))
            return -1;
    }
    // An empty run counts as starting with 0, and the bytes are not touched, so an empty event
    // prints "0 0".
    return size == 0 ? 0 : bytes[0];
}

void report(uint32_t oid, const LVObjectData& record)
{
    // The run check of mainBlock leaves out its last byte, although place fills it.
    std::printf("@object %u %u %u %u %u %u %u %d %d", record.number, record.objectId, record.controller,
                record.controlledByMe, record.x, record.y, record.z,
                runStart(record.mainBlock, sizeof record.mainBlock - 1),
                runStart(record.childBlock, sizeof record.childBlock));
    uint32_t* shared = nullptr;
    // Zeros stand in when there is no share block, so the line has the same number of fields
    // either way.
    uint32_t values[VEV_SHARE_VALUES]{};
    if (VEVGetShareBlock(oid, &shared) == VEV_OK && shared != nullptr)
        std::memcpy(values, reinterpret_cast<const char*>(shared), sizeof values);
    for (const uint32_t value : values)
        std::printf(" %u", value);
    char chat[VEV_CHAT_SIZE];
    VEVGetChat(oid, chat);
    // The chat comes last because it may contain spaces.
    std::printf(" %s\n", chat);
}

int onSeen(uint32_t oid, LVObjectData* record, uint32_t, uint32_t, void** userData)
{
    // Local objects keep the record that make set up. For a remote one the copy is refreshed in
    // every frame, so that a later "move" starts from its latest state, and its address becomes
    // the user data that onGone reads.
    if (record->isLocal == 0) {
        Known& object = known[record->number];
        object = {oid, *record};
        *userData = &object.record;
    }
    if (reporting)
        report(oid, *record);
    return 1;
}

int onGone(uint32_t, void* userData)
{
    if (const auto* record = static_cast<const LVObjectData*>(userData))
        std::printf("@gone %u\n", record->number);
    return 1;
}

void onEvent(const void* payload, int32_t size)
{
    std::printf("@event %d %d\n", size, runStart(static_cast<const uint8_t*>(payload), size));
}

void onVoice(const ZelFrame* frame)
{
    std::printf("@voice %u %u %d\n", frame->sender, frame->length, runStart(frame->data, frame->length));
}

int32_t create(uint32_t maxUsers)
{
    VEVInitData init{.scale = 4,
                     .sharedObjectCount = 24,
                     .perUserObjectCount = 2,
                     .maxUsers = maxUsers,
                     .maxEvents = 8,
                     .tcpBufferKB = VEV_DEFAULT_TCP_BUFFER_KB,
                     .maxVoiceStreams = 2,
                     .voiceCodecId = 7};
#if LVNET_LEVEL > 10
    init.filterRangeA = init.filterRangeB = 10000;
#endif
    // The callbacks are registered whatever the outcome, but the answer is the result of VEVCreate
    // alone.
    const int32_t result = VEVCreate(&init);
    VEVRegisterEventCB(onEvent);
    VEVZelRegisterCB(onVoice);
    return result;
}

int32_t connect(uint32_t port, uint32_t area, [[maybe_unused]] uint32_t maxArea)
{
#if LVNET_LEVEL > 10
    return VEVConnect("127.0.0.1", port, 1, area, maxArea);
#else
    const uint32_t ranges[] = {10000, 10000};
    const int32_t result = VEVConnect("127.0.0.1", port, 1, area);
    // At this level the ranges are set by a call of their own once connected; if it fails, the
    // whole "connect" reports that.
    return result != VEV_OK ? result : VEVSetFilterRange(ranges);
#endif
}

int32_t frame()
{
    uint32_t time = 0;
    const int32_t result = VEVUpdate(&time);
    // Departures come before sightings. If a number leaves and returns in one frame, "@gone" is
    // printed first, from the old record, before onSeen overwrites it.
    VEVEnumDeletedObjects(onGone);
    VEVEnumRemoteObjects(onSeen);
    if (reporting) {
        VEVStatusBlock status{};
        VEVStatus(&status);
#if LVNET_LEVEL > 10
        std::printf("@area %u\n", status.area);
#endif
        std::printf("@time %u\n", time);
    }
    return result;
}

void place(LVObjectData& record, uint32_t x, uint32_t mainLook, uint32_t childLook)
{
    record.x = x;
    // The three coordinates differ, so a mix-up of axes would show in the report.
    record.y = x + 1;
    record.z = x + 2;
    fill(record.mainBlock, sizeof record.mainBlock, mainLook);
    fill(record.childBlock, sizeof record.childBlock, childLook);
}

int32_t make(uint32_t number, uint32_t type, uint32_t flags, uint32_t x)
{
    Known& object = known[number];
    object.record = {.number = static_cast<uint16_t>(number),
                     .flags = static_cast<uint16_t>(flags),
                     .type = static_cast<uint16_t>(type)};
    place(object.record, x, 0, 0);
#if LVNET_LEVEL > 10
    const int32_t result = VEVCreateNetObject(&object.record, &object.record, 0);
#else
    const int32_t result = VEVCreateNetObject(&object.record, &object.record);
#endif
    // The fresh record starts with an objectId of 0, and the id is read back from it after the
    // call.
    object.oid = object.record.objectId;
    return result;
}

int32_t move(Known& object, uint32_t x, uint32_t mainLook, uint32_t childLook)
{
    // A record copied in onSeen carries the objectId that came with it, so the id for calls is put
    // in its place before the update.
    object.record.objectId = object.oid;
    place(object.record, x, mainLook, childLook);
    return VEVUpdateNetObject(&object.record, &object.record);
}

int32_t sendRun(const std::string& verb, uint32_t size, uint32_t first, uint32_t type, uint32_t receiver)
{
    // The frame also serves as the buffer for events, so size must fit run.data for both verbs.
    ZelFrame run{.length = static_cast<uint16_t>(size)};
    fill(run.data, size, first);
    if (verb == "speak")
        return VEVZelDataSend(&run);
    return VEVSendSystemEvent(VEV_EVENT_HOST, run.data, size, type, receiver != 0 ? known.at(receiver).oid : 0);
}

int32_t obey(const std::string& line)
{
    std::istringstream in(line);
    std::string verb;
    uint32_t a = 0, b = 0, c = 0, d = 0;
    in >> verb >> a >> b >> c >> d;
    reporting = verb == "look";

    if (verb == "create")
        return create(a);
    if (verb == "connect")
        return connect(a, b, c);
    if (verb == "disconnect")
        return VEVDisconnect();
    if (verb == "frame" || verb == "look")
        return frame();
    if (verb == "area")
        return VEVSetSessionArea(a);
    if (verb == "make")
        return make(a, b, c, d);
    // at() throws for a number not yet made or seen, which ends the process instead of adding an
    // empty entry.
    if (verb == "move")
        return move(known.at(a), b, c, d);
    if (verb == "delete")
        return VEVDeleteNetObject(known.at(a).oid);
    // Takes everything after the first colon, so the text may hold spaces and further colons.
    if (verb == "chat")
        return VEVUpdateChat(known.at(a).oid, line.substr(line.find(':') + 1).c_str());
    if (verb == "share")
        return VEVSetShare(known.at(a).oid, b, c);
    if (verb == "lock")
        return VEVLockObject(known.at(a).oid);
    if (verb == "unlock")
        return VEVUnlockObject(known.at(a).oid);
    if (verb == "voice")
        return VEVZelActivate(a);
    if (verb == "streams") {
        uint32_t status[VEV_VOICE_STATUS_WORDS];
        return static_cast<int32_t>(VEVZelStatus(status)[VEV_VOICE_OPEN_STREAMS]);
    }
    if (verb == "speak" || verb == "event")
        return sendRun(verb, a, b, c, d);
    // A mistyped verb ends the host at once, so a test cannot pass over it.
    std::abort();
}

} // namespace

int main()
{
    for (std::string line; std::getline(std::cin, line) && line != "quit";) {
        std::printf("@done %d\n", obey(line));
        // Output to a pipe is buffered in blocks; without the flush the tester would wait for an
        // answer that is still in here.
        std::fflush(stdout);
    }
    // The result becomes the exit code, which is 0 after a clean release.
    return VEVRelease();
}
