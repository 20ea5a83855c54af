// An engine on a fake clock, with a scripted peer for its server. The engine starts once in a process, so each test
// needs a process of its own, as CTest gives it.
#pragma once

#include "netlib/engine/engine.h"
#include "tests/support/engine_checks.h"
#include "tests/support/fake_clock.h"
#include "tests/support/scripted_peer.h"

#include <gmock/gmock.h>

namespace kn {

using namespace std::chrono_literals;
using test::Bytes;
using test::hex;
using test::message;
using test::operator+;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using Messages = std::vector<Bytes>;
using Oids = std::vector<uint32_t>;

// Remote oids are 11 (0b) to 70 (46).
constexpr uint32_t localOids = 10;
constexpr uint32_t remoteOids = 60;
constexpr uint32_t stringBuffers = 21;

template <typename Action>
std::string printedBy(Action action)
{
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}

inline std::string zeros(size_t bytes)
{
    return std::string(2 * bytes, '0');
}

// A create message up to its class part: owner 9, type 7, world id 0x100 + oid, timestamp 1000.
inline Bytes create(uint8_t oid, uint8_t objectClass, uint8_t status, const std::string& rest)
{
    return message(12, Bytes{oid, 0, 0, 0, 9, 0, 0, 0, objectClass} + hex("07000000 01000000") +
                           Bytes{oid, 1, 0, 0, status} + hex("e803" + rest));
}

// At rest at the origin, with one byte of orientation.
inline Bytes createReal(uint8_t oid)
{
    return create(oid, 1, 0x03, zeros(24) + "24 00 00000000");
}

inline Bytes createEvent(uint8_t oid)
{
    return create(oid, 2, 0x03, zeros(28) + "24" + zeros(41));
}

inline Bytes createText(uint8_t oid)
{
    return create(oid, 3, 0x03, "00");
}

inline Bytes createData(uint8_t oid)
{
    return create(oid, 4, 0x03, "01000000 aa");
}

inline Bytes deletion(uint8_t oid)
{
    return message(14, Bytes{oid, 0, 0, 0});
}

inline Oids oidsOf(std::span<const kn_frame_entry> entries)
{
    Oids oids;
    for (const kn_frame_entry& entry : entries)
        oids.push_back(entry.oid);
    return oids;
}

inline Oids listed(uint8_t list)
{
    std::span<const kn_frame_entry> entries;
    kn_get_object_list(list, entries);
    return oidsOf(entries);
}

inline std::vector<kn_error_entry> frameErrors()
{
    return {kn_get_error_list().begin(), kn_get_error_list().end()};
}

inline kn_object& object(uint32_t oid)
{
    kn_object* record = nullptr;
    if (kn_get_object(oid, record) != KN_OK)
        throw std::runtime_error("no object " + std::to_string(oid));
    return *record;
}

inline uint32_t newObject(uint8_t objectClass)
{
    uint32_t oid = noOid;
    EXPECT_EQ(kn_new_object(objectClass, 7, oid), KN_OK);
    return oid;
}

class Started : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(kn_init(localOids, remoteOids, stringBuffers), KN_OK); }

    void TearDown() override
    {
        EXPECT_EQ(test::findInconsistency(), "");
        kn_exit();
    }

    int32_t open()
    {
        const auto serving = peer.serve();
        return kn_open_connection({{127, 0, 0, 1}, peer.port()}, 0x0307);
    }

    // Runs the frame that receives these bytes.
    int32_t deliver(const Bytes& bytes)
    {
        peer.send(bytes);
        return frame();
    }

    int32_t frame(std::chrono::milliseconds after = 0ms)
    {
        test::clock::advance(after);
        const int32_t result = kn_update_frame();
        EXPECT_EQ(test::findInconsistencyAfterFrame(), "");
        return result;
    }

    // An object of this client whose announcement the peer has already heard.
    uint32_t activeObjectOf(uint8_t objectClass)
    {
        const uint32_t oid = newObject(objectClass);
        EXPECT_EQ(kn_activate(oid), KN_OK);
        peer.heard();
        return oid;
    }

    Messages sent() { return peer.heard().tcp; }

    test::ScriptedPeer peer;
};

// Checks the result of a call, and all that it has sent over TCP.
#define EXPECT_SENDS(call, expectedResult, ...)                                                                        \
    EXPECT_EQ(call, expectedResult);                                                                                   \
    EXPECT_EQ(sent(), (Messages{__VA_ARGS__}))

// The clock stands at 1000, which is also the stamp that message() gives by default.
class Connected : public Started {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Started::SetUp());
        ASSERT_EQ(open(), KN_OK);
        peer.heard();
    }
};

} // namespace kn
