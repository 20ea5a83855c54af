// Clients that leave, lie, babble or stop reading.
#include "tests/standins/server/stage.h"
#include "tests/support/fake_clock.h"
#include "tests/support/hex.h"

#include <random>

namespace test {
namespace {

using testing::IsEmpty;
using Untrusted = Stage;

// Runs a server against bare clients and checks, mostly through a well-behaved viewer, what the
// rest of the world sees when one client leaves or misbehaves. A test joins its clients, hands
// over messages with send(), create() and the like, and lets them take effect with pass() or
// until(). Only then does it look at the held objects and the inboxes, so a check placed before
// the pass would see the old state.
TEST_F(Untrusted, ADepartedClientsObjectsGoWithIt)
{
    BareClient& viewer = join();
    // The third departure removes the client at the back of the list, so the one that leaves must
    // be the last that joined. It destroys that client, which is why the loop does not touch the
    // reference after depart().
    const std::function<void(BareClient&)> departures[] = {
        [](BareClient& client) { client.send(net_construct_close(0)); },
        [](BareClient& client) { client.sendBytes(hex("03 16 0000")); },
        [&](BareClient&) { clients.pop_back(); },
        [&](BareClient& client) {
            // Silence alone is tolerated for a while: after the first 60 s the viewer must still
            // hold the object. It may go during the second 60 s or later, as until() waits on.
            client.reading = false;
            pass(60s);
            EXPECT_EQ(viewer.held.size(), 1U);
            pass(60s);
        },
    };
    for (const auto& depart : departures) {
        BareClient& client = join();
        client.create(1, at(0));
        pass();
        // The until() of the round before has emptied the viewer, so this one object is the new
        // client's and not a leftover.
        ASSERT_EQ(viewer.held.size(), 1U);
        depart(client);
        until([&] { return viewer.held.empty(); });
    }
}

TEST_F(Untrusted, AClientMustFirstAnnounceBudgetsWithinTheDataModel)
{
    // Three bad openings: an object without any announcement, and two announcements that ask for
    // too much. In 32 bits 0xFFFFFFFF + 2 wraps to 1, so a limit checked on the plain sum would
    // accept the last one.
    for (const kn_netmsg& first : {createMessage(1, at(0)), net_construct_cmt(0, {1, 5000, 5000, 0}),
                                   net_construct_cmt(0, {1, 0xFFFFFFFF, 2, 0})}) {
        BareClient& client = connect();
        client.send(first);
        until([&] { return client.ended; });
        EXPECT_EQ(client.inbox[MessageType::Close].size(), 1U);
    }
}

TEST_F(Untrusted, NobodyChangesWhatIsNotTheirs)
{
    BareClient& owner = join();
    BareClient& meddler = join();
    BareClient& viewer = join();
    viewer.want(anyClass, plainType);
    owner.create(1, at(1));
    pass();
    // Each client knows an object by an oid of its own, so the owner's 1 has to be translated into
    // the meddler's number. The same goes for the two lookups of LVSM_TIME below.
    const uint32_t oid = meddler.sees(owner, 1)->id;
    const uint32_t time = find(meddler, "LVSM_TIME");
    const uint32_t viewersTime = find(viewer, "LVSM_TIME");
    // From here on, whatever reaches the viewer was caused by the meddling or belongs to the
    // exceptions erased at the end.
    viewer.inbox.clear();

    meddler.update(oid, locField, at(2));
    meddler.send(net_construct_uro_type(0, {oid, 5}));
    meddler.send(net_construct_dr_method(0, {oid, DR_CUSTOM}));
    meddler.send(net_construct_name(0, {oid, NameSelector::Check, textField<Name>("mine")}));
    meddler.send(net_construct_odm(0, oid));
    meddler.create(oid, at(3));
    meddler.create(9999, at(3));
    meddler.create(1, at(0), 77);
    meddler.setChildren(1, ChildChange::RealList, {oid, 1});
    meddler.setChildren(oid, ChildChange::RealList, {1});
    meddler.create(2, EventContent{{.timeout = 6, .app = 4}}); // the server's word on the area
    meddler.send(net_construct_dou(0, {time, bytes({1})}));
    pass();
    // Asks for the time object again, so that the count checked below is the server's present one.
    // The meddler tried to write a single byte, and 17 shows that this did not take hold.
    viewer.send(net_construct_data_object_read(0, {ReadMode::Once, viewersTime}));
    pass();

    EXPECT_EQ(viewer.held.at(viewersTime).data().count, 17);
    viewer.inbox.erase(MessageType::Dou);
    viewer.inbox.erase(MessageType::Ping);
    viewer.inbox.erase(MessageType::UdpPort);
    EXPECT_THAT(viewer.inbox, IsEmpty());
}

// Sound messages about a few oids, with bytes changed here and there. The bare clients check all that comes back.
TEST_F(Untrusted, BabbleHarmsNobody)
{
    BareClient& viewer = join();
    viewer.want(anyClass, plainType);
    BareClient* babblers[] = {&join(), &join()};
    // The fixed seed makes a failing run repeatable.
    std::mt19937 random(1);
    const auto below = [&](size_t limit) { return static_cast<uint32_t>(random() % limit); };
    // Gives 1 to 6, or in one case of four firstRemoteOid to firstRemoteOid + 5. So small a range
    // makes the messages hit the same objects again and again.
    const auto oid = [&] { return 1 + below(6) + (below(4) == 0 ? firstRemoteOid - 1 : 0); };
    const auto message = [&] {
        const ClassContent contents[] = {at(0), at(1), EventContent{{.timeout = 1}, {{oid()}, 1}}, TextState{1},
                                         bytes({1})};
        const kn_netmsg choices[] = {
            createMessage(oid(), contents[below(5)]),
            net_construct_odm(0, oid()),
            net_construct_oum(0, oid(), allRealFields, at(2)).value(),
            net_construct_dou(0, {oid(), bytes({1, 2})}),
            net_construct_eoum(0, {oid(), {.timeout = 1}}),
            net_construct_eo_aol(0, {oid(), {{oid()}, 1}}),
            net_construct_child_update(0, {oid(), static_cast<ChildChange>(below(6)), 1, {{oid(), oid()}, 2}}),
            net_construct_name(0, {oid(), static_cast<NameSelector>(below(2)), {static_cast<char>('a' + below(3))}}),
            net_construct_data_object_read(0, {static_cast<ReadMode>(below(3)), oid()}),
            net_construct_text_write(0, {oid()}),
            net_construct_resend_udp(0, static_cast<uint8_t>(random())),
        };
        kn_netmsg chosen = choices[below(std::size(choices))];
        // One message in three gets a random byte after its first two. The index ends at length -
        // 1, and the length must exceed 2, or below() would divide by zero.
        if (below(3) == 0)
            chosen.buffer[2 + below(chosen.length() - 2)] = static_cast<uint8_t>(random());
        if (below(10) == 0)
            chosen.buffer[1] = static_cast<uint8_t>(24 + below(30));
        if (below(10) == 0)
            chosen.buffer[0] = static_cast<uint8_t>(headerSize + below(chosen.length() - 3));
        return chosen;
    };
    for (int round = 0; round < 1000; ++round) {
        for (int i = 0; i < 30; ++i)
            babblers[below(2)]->send(message());
        pass();
    }
    // Guards against an empty success: if the server dropped nearly everything, the checks below
    // would pass without having tested much.
    EXPECT_GT(viewer.inbox[MessageType::Ocm].size(), 500U);
    for (BareClient* babbler : babblers) {
        EXPECT_FALSE(babbler->ended);
        babbler->send(net_construct_close(0));
    }
    pass(2s);
    EXPECT_THAT(viewer.held, IsEmpty());
}

TEST_F(Untrusted, AClientThatStopsReadingHoldsNobodyUpAndCatchesUpLater)
{
    BareClient& owner = join();
    BareClient& viewer = join();
    BareClient& sleeper = join();
    owner.create(1, at(0));
    pass();
    sleeper.reading = false;

    // Twice what the system and the server together would hold for it.
    constexpr int updates = 120'000;
    // The app field serves as a serial number, which tells at the end which update arrived last.
    RealState state{.orient_type = KN_ORIENT_36_BYTE};
    while (state.app < updates) {
        for (int i = 0; i < 1000; ++i, ++state.app)
            owner.update(1, allRealFields, state);
        pass();
        // The exchange empties the inbox, so each batch is counted by itself. All 1000 must arrive
        // although the sleeper has stopped reading.
        ASSERT_EQ(std::exchange(viewer.inbox[MessageType::Oum], {}).size(), 1000U);
    }
    sleeper.reading = true;
    pass(1s);
    // The counter rises after each update, so the last one sent carries 119,999. The sleeper must
    // end on that state without having received all 120,000 updates.
    EXPECT_EQ(sleeper.sees(owner, 1)->real().app, updates - 1U);
    EXPECT_LT(sleeper.inbox[MessageType::Oum].size(), size_t{updates});
}

TEST_F(Untrusted, AClientThatAsksWithoutReadingIsGivenUp)
{
    BareClient& viewer = join();
    BareClient& glutton = join();
    glutton.create(1, at(0));
    glutton.create(2, DataBlock{.count = maxDataSize});
    pass();
    // Only one of the glutton's two objects shows here, so an empty viewer later means that the
    // server has dropped the glutton.
    ASSERT_EQ(viewer.held.size(), 1U);
    glutton.reading = false;
    // Each small request asks for a block of maxDataSize bytes, so the unread answers pile up far
    // faster than the requests.
    for (int i = 0; i < 100'000; ++i)
        glutton.send(net_construct_data_object_read(0, {ReadMode::Once, 2}));
    until([&] { return viewer.held.empty(); });
}

} // namespace
} // namespace test
