// Creating a session, logging in, keeping its time, and ending a connection.
#include "netlib/session/budgets.h"
#include "tests/netlib/session/fixture.h"
#include "tests/support/fake_heap.h"

namespace vev {
namespace {

TEST_F(Session, RefusesWhatItCannotBeMadeOf)
{
    const auto counted = budgetsFor({.sharedObjectCount = 5, .perUserObjectCount = 2, .maxUsers = 4, .maxEvents = 6});
    EXPECT_THAT(counted, Optional(FieldsAre(13, 45, 70)));
    EXPECT_THAT(budgetsFor({.objectCount = 10, .maxEvents = 100}), Optional(FieldsAre(27, 71, 38)));

    EXPECT_EQ(VEVConnect("127.0.0.1", 1, 0, 1, 0), -5);
    EXPECT_EQ(lastError(), "Can't connect to server without being initialized.\nSection VEVConnect.");
    EXPECT_EQ(VEVCreate(nullptr), -2);
    // Each changes one field in a fresh copy of the valid data, except the last, which replaces it
    // all. A refusal must leave the state at 0, so that no attempt affects the next.
    void (*const spoilers[])(VEVInitData&) = {
        [](VEVInitData& data) { data.scale = 0; },
        [](VEVInitData& data) { data.tcpBufferKB = 64; },
        [](VEVInitData& data) { data.tcpBufferKB = 1 << 22; },
        [](VEVInitData& data) { data.maxEvents = -1; },
        [](VEVInitData& data) { data.objectCount = 1250; },
        [](VEVInitData& data) { data.objectCount = 1u << 31; },
        [](VEVInitData& data) { data.maxUsers = UINT32_MAX; },
        [](VEVInitData& data) { data = {.scale = 1, .perUserObjectCount = 5}; }, // no users: a negative budget
    };
    for (const auto& spoil : spoilers) {
        VEVInitData spoiled = init;
        spoil(spoiled);
        EXPECT_EQ(VEVCreate(&spoiled), -2) << &spoil - spoilers;
        EXPECT_EQ(status().state, 0);
    }

    // A host name, a missing part or a trailing dot is refused, and 08 too, since a leading 0
    // means octal. Getting -4 and not -5 shows that the session exists by now, and then a null
    // pointer is accepted.
    for (const char* address : {static_cast<const char*>(nullptr), "", "1.2.3", "1.2.3.", "08.0.0.1", "localhost"})
        EXPECT_EQ(connect(area, 0, address), -4);
    EXPECT_EQ(VEVCreate(nullptr), VEV_OK);
    time = 5;
    EXPECT_EQ(VEVUpdate(&time), -9);
    EXPECT_EQ(time, 5u);
    EXPECT_EQ(create(me), VEV_OK);
    EXPECT_EQ(me.objectId, 0u);

    // Release is final: the data that were good before are refused from here on.
    VEVRelease();
    EXPECT_EQ(VEVCreate(&init), -2);
    EXPECT_EQ(lastError(), "kn_init failed.\nSection VEVCreate.");
}

// The peer plays the session manager, whose five objects have the oids from 150.
class Managed : public Session {
protected:
    static constexpr uint32_t timeOid = 150;
    // The first block is the session time. The others hold three bytes per area: 64 areas in each
    // of the first three and 63 in the last, 255 in all.
    std::array<Bytes, 5> content{hex("05000000 0000000000 09000000 01000000"), Bytes(192), Bytes(192), Bytes(192),
                                 Bytes(189)};

    Managed()
    {
        peer.script = [this](const Bytes& heard) {
            const Sent message{{heard}};
            for (const NameMessage& find : message.all(MessageType::Name, net_process_name_buf)) {
                // The sixth character tells the time object from the other four, whose digit picks
                // the oid: LVSM_SAI2 gives 150 + 1 + 2 = 153.
                const uint32_t oid = find.name[5] == 'T' ? timeOid : timeOid + 1 + find.name[8] - '0';
                answer(creation(oid, 2049, DataBlock{}, find.name.data()));
                answer(net_construct_name_result(0, {1, oid, NameSelector::Find}));
            }
            for (const DataRead& read : message.reads()) {
                if (read.oid >= timeOid)
                    answer(net_construct_dou(0, payload(read.oid, content.at(read.oid - timeOid))));
            }
            return false;
        };
    }

    void answer(const kn_netmsg& message) { peer.send({message.bytes().begin(), message.bytes().end()}); }
    // Sets an area's user count to 8, which is full. Areas count from 1: 65 is byte 1 of
    // content[2], and 255 is byte 62 * 3 + 1 = 187 of content[4].
    void fill(uint32_t fullArea) { content[1 + (fullArea - 1) / 64][(fullArea - 1) % 64 * 3 + 1] = 8; }
};

TEST_F(Managed, LogsIntoTheFirstAreaWithRoomAndMayTryAgain)
{
    for (const auto& [first, last] : {std::pair{0, 5}, {1, 256}, {5, 4}}) {
        EXPECT_EQ(connect(first, last), -5);
        EXPECT_EQ(lastError(), "VEVConnect Error!\nWrong parameter set.");
    }
    fill(64), fill(65), fill(255);
    EXPECT_EQ(connect(64, 65), -11);
    EXPECT_EQ(lastError(), "The number of users in this session is maxed out.\nPlease try again later.");
    EXPECT_EQ(status().state, 2);
    ASSERT_TRUE(peer.seesClientHangUp());
    sent();

    // One user fewer makes room in area 65, so the same call now passes over 64 and logs in there.
    content[2][1] = 7;
    ASSERT_EQ(connect(64, 65), VEV_OK);
    EXPECT_EQ(status().area, 65);
    const Sent login = sent();
    EXPECT_EQ(login.creates().at(0).type, 2049u);
    EXPECT_THAT(login.filters(), ElementsAre(ElementsAre(kn::FilterTemplate{5, 2049, FLT_MAX, 0}), SizeIs(8)));

    EXPECT_EQ(VEVSetSessionArea(1), -1) << "there is no main object";
    create(me);
    // Neither an overlong block nor one with a wild number reaches other areas.
    sayData(timeOid + 4, Bytes(189 - 3) + Bytes(14, 0xFF));
    sayData(timeOid + 3, Bytes(200, 0xFF));
    // 65536 cut to 16 bits would be 0, the block of areas 1 to 64, so area 1 must still be open
    // below.
    for (const char* name : {"LVSM_SAI4", "LVSM_SAI65535", "LVSM_SAI65536"}) {
        say(net_construct_name(0, {timeOid + 2, NameSelector::Check, textField<kn::Name>(name)}));
        sayData(timeOid + 2, Bytes(200, 0xFF));
    }
    update();
    // 192 was closed by its own block, and 255 by the last whole entry of the other, bytes 186 to
    // 188. 193 is open because the excess of the block before it does not run over.
    for (const auto& [wanted, result] :
         {std::pair{0, -1}, {256, -1}, {64, -11}, {192, -11}, {255, -11}, {193, 0}, {1, 0}})
        EXPECT_EQ(VEVSetSessionArea(wanted), result) << wanted;

    VEVDisconnect();
    ASSERT_TRUE(peer.seesClientHangUp());
    enter();
    EXPECT_EQ(VEVSetSessionArea(64), VEV_OK) << "a connection without a login may enter a full area";
}

TEST_F(Managed, WaitsForReadyDataAskingAgainEverySixSeconds)
{
    // Byte 13 begins the last word, after 4 + 5 + 4 bytes; while it is 0 the data are not ready.
    content[0][13] = 0;
    auto start = test::clock::elapsed();
    EXPECT_EQ(connect(1, 2), -5);
    EXPECT_EQ(lastError(), "Unable to request session data.\nSection VEVConnect.");
    EXPECT_THAT(test::clock::elapsed() - start, AllOf(Gt(35s), Lt(42s))) << "30 s, and the close";
    ASSERT_TRUE(peer.seesClientHangUp());
    const Sent failed = sent();
    // Five objects, each read five times in the 30 s.
    EXPECT_THAT(failed.reads(), SizeIs(25));
    EXPECT_THAT(failed.deletes(), ElementsAre(failed.creates().at(0).id));

    start = test::clock::elapsed();
    // The capture copies the old script before the assignment replaces it, so the new one can set
    // the ready byte and leave the answers to the manager.
    peer.script = [&, manager = peer.script](const Bytes& heard) {
        content[0][13] = test::clock::elapsed() - start > 3s;
        return manager(heard);
    };
    EXPECT_EQ(connect(1, 2), VEV_OK);

    VEVDisconnect();
    peer.script = [this](const Bytes& heard) {
        if (MessageType{heard[1]} == MessageType::FilterTemplate)
            answer(net_construct_close(0));
        return false;
    };
    EXPECT_EQ(connect(1, 2), -5);
    EXPECT_EQ(lastError(), "The connection was closed by the server during login negotiation.");
}

TEST_F(Managed, MovesTheSessionTimeOnAtRealWrapsOnly)
{
    peer.clock = 65000;
    ASSERT_EQ(connect(1, 1), VEV_OK);
    const auto timeAfter = [this](std::chrono::milliseconds wait, std::optional<uint16_t> correction = {}) {
        if (correction)
            say(net_construct_time(*correction));
        EXPECT_EQ(update(wait), VEV_OK);
        return time;
    };
    EXPECT_EQ(timeAfter(10ms, 65500), 0x50000u + 65500);
    EXPECT_EQ(timeAfter(10ms, 65490), 0x50000u + 65490);
    // 65490 + 50 = 65540 passes 65536, so the upper half goes from 5 to 6 and 4 remains. The
    // correction to 65530 takes the upper half back as well, and the wrap 16 ms later leads to 6
    // again, not 7.
    EXPECT_EQ(timeAfter(50ms), 0x60004u);
    EXPECT_EQ(timeAfter(1ms, 65530), 0x50000u + 65530);
    EXPECT_EQ(timeAfter(16ms), 0x6000Au);
    EXPECT_EQ(timeAfter(40s), 0x6000Au + 40000);

    sayData(timeOid, hex("07000000 0000000000 09000000 01000000")); // the server is first this time
    // The clock wraps during this wait, but the server's 7 already includes that wrap; adding it
    // again would put the time 0x10000 ahead.
    EXPECT_EQ(timeAfter(40s), 0x6000Au + 80000);
}

TEST_F(Managed, WorksAndLeaksNothingOverManyConnections)
{
    size_t blocks = 0;
    for (int round = 0; round < 80; ++round) { // more than there are local oids
        // Creating an object sets bits in the record's flags, so each round has to start from 0
        // again.
        me.flags = 0;
        enter(area);
        sayComplex();
        sayVoiceObject(110);
        // The oid alternates, so an event still addressed to last round's object would show.
        say(creation(120 + round % 2, 2049, RealState{}));
        look();
        ASSERT_EQ(voiceStatus(), (std::array{1u, 1u, 0u}));
        ASSERT_EQ(seen[other].userData, nullptr);
        ASSERT_EQ(VEVZelActivate(1), VEV_OK);
        ASSERT_EQ(speak(1), VEV_OK);
        ASSERT_EQ(VEVSendSystemEvent(3, "x", 1, nearType, 0), VEV_OK);
        {
            const Sent busy = sent();
            ASSERT_THAT(busy.creates(), SizeIs(2));
            ASSERT_THAT(busy.data(), SizeIs(1));
            ASSERT_THAT(busy.events().at(0).affected.items[0], 120 + round % 2);
        }
        VEVDisconnect();
        ASSERT_EQ(VEVDeleteNetObject(me.objectId), VEV_OK);
        ASSERT_TRUE(peer.seesClientHangUp());
        sent();
        // The first round sets the mark, since what is allocated once and kept is no leak. After
        // the last round the count must be exactly the same.
        if (round == 0)
            blocks = test::heap::liveBlocks();
    }
    EXPECT_EQ(test::heap::liveBlocks(), blocks);
}

} // namespace
} // namespace vev
