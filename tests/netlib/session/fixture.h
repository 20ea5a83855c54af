// A session of any level on a fake clock, with a scripted peer for its server. A process has one session, once, so each
// test needs a process of its own, as CTest gives it.
#pragma once

#include "netlib/engine/wire/messages.h"
#include "tests/support/scripted_peer.h"

#include <gmock/gmock.h>
#include <lvnet.h>

#include <cfloat>
#include <cstring>
#include <map>

namespace vev {

using namespace kn;
using namespace std::chrono_literals;
using namespace testing;
using test::Bytes;
using test::hex;
using test::operator+;
using platform::ByteReader;
using enum MessageType;

constexpr uint32_t area = 3;
constexpr uint16_t voiceType = 24;
constexpr uint16_t nearType = 25;
// On the wire its low byte comes first, which makes it the "07 05" that sayVoiceObject sends by
// default.
constexpr uint16_t codec = 0x0507;
constexpr uint32_t myWorldId = 0x0A0B0C0D;

// A complex of the server's has four oids in a row, from its head's. An object's world id is 1000 more than its oid.
constexpr uint32_t other = 100;
constexpr uint32_t otherShare = 101;
constexpr uint32_t otherChat = 102;
constexpr uint32_t otherChild = 103;
constexpr uint32_t otherWorldId = 1100;

// The first complex of a session gets the first oids.
constexpr uint32_t myHead = 1;
// The chat child comes before the share here, the other way round from the server's complexes,
// where the share is head + 1 and the chat head + 2.
constexpr uint32_t myChat = 2;
constexpr uint32_t myShare = 3;
constexpr uint32_t myChild = 4;

inline Bytes bytesOf(std::string_view text)
{
    return {text.begin(), text.end()};
}

inline std::string lastError()
{
    char text[VEV_ERROR_TEXT_SIZE];
    // The returned string is a copy, so it outlives the local buffer and later calls that change
    // the error text.
    return VEVGetLastNetError(text);
}

inline VEVStatusBlock status()
{
    VEVStatusBlock block{};
    VEVStatus(&block);
    return block;
}

inline std::string chatOf(uint32_t oid)
{
    std::vector<char> text(VEV_CHAT_SIZE);
    EXPECT_EQ(VEVGetChat(oid, text.data()), VEV_OK);
    return text.data();
}

// The VEV_VOICE_ constants are the indices into these words.
inline std::array<uint32_t, 3> voiceStatus()
{
    std::array<uint32_t, 3> words{};
    VEVZelStatus(words.data());
    return words;
}

// The length is passed on as given, even beyond the frame's data, so that tests can offer lengths
// that must be refused. Only the real array is filled.
inline int32_t speak(uint16_t length)
{
    ZelFrame frame{.length = length};
    std::memset(frame.data, 0x77, sizeof frame.data);
    return VEVZelDataSend(&frame);
}

// The record serves as both pointer arguments. Its objectId is set afterwards, and enter() relies
// on that.
inline int32_t create(LVObjectData& record)
{
#if LVNET_LEVEL > 10
    return VEVCreateNetObject(&record, &record, 0);
#else
    return VEVCreateNetObject(&record, &record);
#endif
}

// What the client has sent, decoded.
struct Sent {
    // Each is a whole message with its header, whose second byte is the type.
    std::vector<Bytes> messages;

    std::vector<MessageType> types() const
    {
        std::vector<MessageType> found;
        for (const Bytes& message : messages)
            found.push_back(MessageType{message[1]});
        return found;
    }

    // The decoder decides the type of the values and gets the message without its header. A
    // message of the wanted type that does not decode throws from value(), so it fails the test
    // instead of being left out.
    template <typename Value>
    std::vector<Value> all(MessageType type, std::optional<Value> (*decode)(ByteReader)) const
    {
        std::vector<Value> values;
        for (const Bytes& message : messages) {
            if (MessageType{message[1]} == type)
                values.push_back(decode(ByteReader(std::span(message).subspan(headerSize))).value());
        }
        return values;
    }

    auto creates() const { return all(Ocm, net_process_ocm_buf); }
    auto deletes() const { return all(Odm, net_process_odm_buf); }
    auto data() const { return all(Dou, net_process_dou_buf); }
    auto reads() const { return all(DataObjectRead, net_process_data_object_read_buf); }
    auto newTypes() const { return all(UroType, net_process_uro_type_buf); }
    auto interests() const { return all(ExpressSuppress, net_process_express_suppress_buf); }

    // An update is decoded against the orientation type that the receiver holds. It is a template
    // parameter because the lambda must not capture anything: only then can the plus turn it into
    // the function pointer that all() takes.
    template <uint8_t heldType = KN_ORIENT_25_BYTE>
    auto updates() const
    {
        return all(
            Oum, +[](ByteReader in) { return net_process_oum_buf(in, heldType); });
    }

    auto filters() const
    {
        // FilterTemplate is both a message type and a struct here, hence the qualified names. Each
        // message becomes a vector of its own.
        std::vector<std::vector<kn::FilterTemplate>> sets;
        for (const FilterTemplates& set : all(MessageType::FilterTemplate, net_process_filter_template_buf))
            sets.emplace_back(set.begin(), set.end());
        return sets;
    }

    std::vector<EventContent> events() const
    {
        // Events go out as object creations, so they are picked out by the content that the
        // creation holds.
        std::vector<EventContent> found;
        for (const ObjectCreate& object : creates()) {
            if (const auto* event = std::get_if<EventContent>(&object.content))
                found.push_back(*event);
        }
        return found;
    }
};

inline DataUpdate payload(uint32_t oid, const Bytes& bytes)
{
    return {oid, DataBlock::of(bytes)};
}

// Bytes that the digits do not give are zero, and the digits must not give more than the block
// holds.
inline OrientationBlock block(std::string_view digits)
{
    OrientationBlock bytes{};
    std::ranges::copy(hex(digits), bytes.begin());
    return bytes;
}

// One object as an enumeration showed it. The record is a copy, and userData is the value from
// before the callback put in its own.
struct Seen {
    LVObjectData record;
    uint32_t age;
    uint32_t kind;
    void* userData;
};

struct Frame {
    uint32_t sender;
    Bytes data;

    bool operator==(const Frame&) const = default;
};

struct RemoteComplex {
    uint32_t head = other;
    uint32_t type = nearType;
    uint32_t app = 0;
    Vector3 loc{};
    std::string chat;
};

class Session : public Test {
protected:
    // 71 local oids, and room for 27 events.
    VEVInitData init{100, 1000, 2000, 3000, 0, 0, 10, 8, 100, VEV_DEFAULT_TCP_BUFFER_KB, 2, codec};
    test::ScriptedPeer peer;
    // Positions are sent relative to the origin in init and divided by its scale: x becomes (1250
    // - 1000) / 100 = 2.5, y and z become 0.
    LVObjectData me{.type = nearType, .x = 1250, .y = 2000, .z = 3000};
    uint32_t time = 0;

    // Static because the library's callbacks are plain functions without a pointer to the fixture.
    // Only seen is emptied by the fixture, at each enumeration; the others grow until a test
    // clears them.
    static inline std::map<uint32_t, Seen> seen;
    static inline std::vector<std::pair<uint32_t, void*>> gone;
    static inline std::vector<Bytes> events;
    static inline std::vector<Frame> frames;

    // Runs in every callback but the event callback. False ends an enumeration.
    static inline std::function<bool(uint32_t oid)> inCallback = [](uint32_t) { return true; };

    // The callbacks are registered before VEVCreate, which is left to connect(). They copy the
    // data out, so nothing recorded points into the library's memory.
    Session()
    {
#if LVNET_LEVEL > 10
        init.filterRangeA = 5000;
        init.filterRangeB = 200;
#endif
        VEVRegisterEventCB([](const void* data, int32_t size) {
            events.emplace_back(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        });
        VEVZelRegisterCB([](const ZelFrame* frame) {
            frames.push_back({frame->sender, {frame->data, frame->data + frame->length}});
            inCallback(noOid);
        });
    }

    ~Session() override
    {
        VEVRelease();
    }

    // Creates the session as well, so changes to init must be made before this call. The last area
    // counts only above level 10.
    int32_t connect(uint32_t first = area, [[maybe_unused]] uint32_t last = 0, const char* address = "127.0.0.1")
    {
        EXPECT_EQ(VEVCreate(&init), VEV_OK);
        // Held in a local so that the peer goes on serving until VEVConnect has returned.
        const auto serving = peer.serve();
#if LVNET_LEVEL > 10
        return VEVConnect(address, peer.port(), 7, first, last);
#else
        return VEVConnect(address, peer.port(), 7, first);
#endif
    }

    // Connected, and in control of a main object.
    void enter(uint32_t last = 0)
    {
        // A failed assertion leaves only this function, not the test that called it.
        ASSERT_EQ(connect(area, last), VEV_OK);
        ASSERT_EQ(create(me), VEV_OK);
        // The server names the new object's world id, which later stands as the sender in the
        // session's voice frames. It takes effect in the look that follows, and the last call
        // drops all traffic up to here, so that a test sees only its own.
        say(net_construct_object_world_id(0, {me.objectId, myWorldId}));
        look();
        sent();
    }

    Sent sent()
    {
        // Takes the messages away: a second call gives only what was sent since the first.
        return {peer.heard().tcp};
    }

    // For the next update.
    void say(const kn_netmsg& message)
    {
        // Messages are kept in order and reach the client together in one update, so a test can
        // let a removal and a creation arrive at once.
        waiting_.insert(waiting_.end(), message.bytes().begin(), message.bytes().end());
    }
    void sayData(uint32_t oid, const Bytes& bytes)
    {
        say(net_construct_dou(0, payload(oid, bytes)));
    }
    void remove(uint32_t oid)
    {
        say(net_construct_odm(0, oid));
    }

    // The world id is derived from the oid, so 110 gets 1110. The name flag is set only when there
    // is a name.
    static kn_netmsg creation(uint32_t oid, uint32_t type, const ClassContent& content, std::string_view name = "")
    {
        const uint8_t named = name.empty() ? 0 : HAS_NAME;
        return net_construct_ocm(
            0, {oid, 9, type, 0, 1000 + oid, named, test::peerTime, textField<kn::Name>(name), content});
    }

    void sayComplex(const RemoteComplex& complex = {})
    {
        // The four objects come first and the two child updates that tie them to the head last,
        // since those refer to the others by oid.
        const uint32_t head = complex.head;
        say(creation(head, complex.type,
                     RealState{.loc = complex.loc, .orient_type = 60, .orient = {0xAA}, .app = complex.app}));
        say(creation(head + 1, complex.type, DataBlock::of(hex("00 02 2a") + Bytes(31))));
        say(creation(head + 2, complex.type, DataBlock::of(hex("00 01") + bytesOf(complex.chat))));
        say(creation(head + 3, complex.type, RealState{.orient_type = 59, .orient = {0xBB}}));
        say(net_construct_child_update(0, {head, ChildChange::DtList, 0, {{head + 1, head + 2}, 2}}));
        say(net_construct_child_update(0, {head, ChildChange::RealList, 0, {{head + 3}, 1}}));
    }

    void sayMove(uint16_t stamp, uint8_t counters = 0, Vector3 loc = {})
    {
        RealState state{.loc = loc, .orient_type = 60};
        // Type 60 has 25 bytes of orientation, so index 24 is the last one and goes out with the
        // move.
        state.orient[24] = counters;
        say(*net_construct_oum(stamp, other, locField | orientField, state));
    }

    void sayController(uint32_t worldId)
    {
        say(*net_construct_oum(0, otherChild, appField, {.app = worldId}));
    }

    void sayVoiceObject(uint32_t oid, uint32_t sender = otherWorldId, std::string_view codecBytes = "07 05")
    {
        // Type 37 holds two bytes, the codec, and app names the speaker by world id, not by oid.
        say(creation(oid, voiceType, RealState{.orient_type = 37, .orient = block(codecBytes), .app = sender}));
    }

    // Every update brings a sign of life, at the least.
    int32_t update(std::chrono::milliseconds after = 10ms)
    {
        // The bytes are sent before the clock moves and the client updates, so they belong to this
        // very update. The exchange empties the queue, so nothing is said twice.
        peer.send(std::exchange(waiting_, {}) + test::message(static_cast<uint8_t>(FirstReserved), ""));
        test::clock::advance(after);
        return VEVUpdate(&time);
    }

    static int32_t enumerate()
    {
        seen.clear();
        return VEVEnumRemoteObjects([](uint32_t oid, LVObjectData* record, uint32_t age, uint32_t kind, void** user) {
            // Recorded before the user data is set: an object shows null the first time and
            // &hostRecord from then on. A test's inCallback runs last, and when it returns false
            // the enumeration ends early.
            seen[oid] = {*record, age, kind, *user};
            if (*user == nullptr)
                *user = &hostRecord;
            return int{inCallback(oid)};
        });
    }

    static void enumerateDeleted()
    {
        VEVEnumDeletedObjects([](uint32_t oid, void* user) {
            // Deletions add up over the whole test, unlike seen, which holds the last enumeration
            // only.
            gone.emplace_back(oid, user);
            return int{inCallback(oid)};
        });
    }

    // A host's whole frame.
    void look(std::chrono::milliseconds after = 10ms)
    {
        // The order is that of a host: first take in the messages, then list the objects, then
        // collect the deleted ones. Some effects need a second look, as the enumerations act on
        // what the update brought.
        ASSERT_EQ(update(after), VEV_OK);
        ASSERT_EQ(enumerate(), VEV_OK);
        enumerateDeleted();
    }

    // The user data that the enumeration gives every new object.
    static inline LVObjectData hostRecord{};

private:
    Bytes waiting_;
};

} // namespace vev
