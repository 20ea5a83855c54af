// The session manager: its published data, and locks.
#include "tests/standins/server/stage.h"
#include "tests/support/hex.h"

namespace test {
namespace {

using server::systemType;
using testing::ElementsAre;
using testing::ElementsAreArray;

// Tests what the session manager publishes about time and users, and who may lock an object. A
// test queues messages through its clients, lets pass() carry them to the server and back, then
// reads replicas and inboxes. The reference from subscribe() stays current, because later data is
// assigned to the same map entry. Locks builds one scene in its constructor, whose pass() brings
// in the world ids that request() looks up.
class SessionManager : public Stage {
protected:
    const DataBlock& subscribe(BareClient& client, std::string_view name)
    {
        const uint32_t oid = find(client, name);
        client.send(net_construct_data_object_read(0, {ReadMode::Subscribe, oid}));
        pass();
        EXPECT_FALSE(client.take(MessageType::Dou, net_process_dou_buf).empty());
        return client.held.at(oid).data();
    }
};

TEST_F(SessionManager, IsTheOnlySystemObjectThatClientsSee)
{
    BareClient& other = join();
    BareClient& client = join();
    client.want(realClass, systemType);
    other.create(1, at(0), systemType);
    pass();
    // The count of 1 shows that the filter does match something, so the absence of the other
    // client's object is not just an empty view.
    EXPECT_EQ(client.held.size(), 1U);
    EXPECT_FALSE(client.sees(other, 1));
}

TEST_F(SessionManager, PublishesTheHighWordOfTheTimeAsTheClockWraps)
{
    BareClient& client = join();
    const DataBlock& time = subscribe(client, "LVSM_TIME");
    EXPECT_THAT(time.view().subspan(4), ElementsAreArray(hex("0000000000 00000000 01000000")));
    const auto highWord = [&] { return platform::ByteReader(time.view()).u32le(); };
    // Stops 20 ms short of the wrap: from a stamp of 1000 this passes 65536 - 1000 - 20 = 64516
    // ms, up to 65516.
    pass(std::chrono::milliseconds(0x10000 - server::stamp() - 20));
    const uint32_t before = highWord();
    pass(20ms);
    EXPECT_EQ(highWord(), before + 1);
    // The shift leaves the low 16 bits 0, so this holds only at the very millisecond of the wrap.
    EXPECT_EQ(int64_t{highWord()} << 16, server::now().count());
}

TEST_F(SessionManager, CountsUsersByTheAreaOfTheirFilter)
{
    BareClient& watcher = join();
    watcher.want(realClass, 1 * 8 + 2);
    const DataBlock& first = subscribe(watcher, "LVSM_SAI0");
    const DataBlock& last = subscribe(watcher, "LVSM_SAI3");
    // An area takes 3 bytes, its number and a 16-bit count, low byte first. So 192 bytes hold 64
    // areas from 1 up, and 189 hold the last 63, up to 255.
    ASSERT_EQ(first.count, 192);
    ASSERT_EQ(last.count, 189);

    BareClient& mover = join();
    mover.want(realClass, 1 * 8);
    pass();
    EXPECT_THAT(first.view().first(6), ElementsAreArray(hex("01 0200  02 0000")));
    mover.inbox.clear();
    mover.want(realClass, 255 * 8 + 1);
    pass();
    EXPECT_EQ(first.items[1], 1);
    EXPECT_THAT(last.view().last(3), ElementsAreArray(hex("ff 0100")));
    const auto notice = std::get<EventContent>(mover.take(MessageType::Ocm, net_process_ocm_buf).at(0).content).state;
    EXPECT_EQ(notice.app, 4U);
    EXPECT_THAT(std::span(notice.orient).first(2), ElementsAre(255, 0));

    mover.want(anyClass, systemType);
    pass();
    EXPECT_EQ(last.items[187], 0);
}

// The owner has a net object, oids 1 to 3. Each client's oid 10 stands for its user.
class Locks : public Stage {
protected:
    Locks()
    {
        owner.create(1, at(0));
        owner.create(2, at(0), 0);
        owner.create(3, bytes({}), 0);
        owner.setChildren(1, ChildChange::RealList, {2});
        owner.setChildren(1, ChildChange::DtList, {3});
        for (BareClient& client : clients)
            client.create(10, at(0), 0);
        pass();
    }

    // Sender and user are separate so that a test can ask in another's name. The event carries
    // world ids, since oids differ between clients.
    void request(BareClient& sender, uint32_t kind, const BareClient& user)
    {
        EventState event{.timeout = 6, .orient_type = KN_ORIENT_8_BYTE, .app = kind};
        platform::ByteWriter out(event.orient);
        out.u32le(owner.worldIds.at(1));
        out.u32le(user.worldIds.at(10));
        sender.create(11, EventContent{event}, systemType);
        pass();
    }

    // The lock shows in the app word of the real child: the world id of the holder's user, or 0
    // when free.
    uint32_t controller() const { return rival.sees(owner, 2)->real().app; }

    static constexpr uint32_t unlock = 1;
    static constexpr uint32_t lock = 2;
    BareClient& owner = join();
    BareClient& taker = join();
    BareClient& rival = join();
};

TEST_F(Locks, OnlyTheHolderWritesAndReleases)
{
    request(taker, lock, taker);
    request(rival, lock, rival);
    request(rival, unlock, rival);
    request(rival, unlock, taker);
    EXPECT_EQ(controller(), taker.worldIds.at(10));
    // The empty state has an app word of 0, which would free the lock if the owner could write it.
    owner.update(2, appField, {});
    pass();
    EXPECT_EQ(controller(), taker.worldIds.at(10));

    owner.inbox.clear();
    taker.want(realClass, 1234); // it keeps sight of what it holds
    pass();
    for (BareClient* writer : {&taker, &rival}) {
        const uint8_t value = writer == &taker ? 5 : 6;
        // An update names the object by the writer's own oid for it, not by the owner's oid 1.
        writer->update(writer->sees(owner, 1)->id, locField, at(value));
        writer->send(net_construct_dou(0, {writer->sees(owner, 3)->id, bytes({value})}));
    }
    pass(1s);
    EXPECT_THAT(owner.take(MessageType::Oum, [](auto in) { return net_process_oum_buf(in, 0); }),
                ElementsAre(ObjectUpdate{1, locField, at(5)}));
    EXPECT_THAT(owner.take(MessageType::Dou, net_process_dou_buf), ElementsAre(DataUpdate{3, bytes({5})}));

    request(taker, unlock, taker);
    EXPECT_EQ(controller(), 0U);
    EXPECT_FALSE(taker.sees(owner, 1));
}

// The holder may change the state of what it holds, the app word among it, but not the place from which the owner sees.
TEST_F(Locks, LeaveTheOwnersSightToTheOwner)
{
    constexpr uint32_t near = 10;
    owner.create(12, RealState{.orient_type = KN_ORIENT_25_BYTE, .app = 0x0800'0000}); // its main object, at 0
    rival.update(10, locField, at(1000));
    owner.want(realClass, 0, near); // the type of what stands for each user
    pass();
    ASSERT_TRUE(owner.sees(taker, 10));
    ASSERT_FALSE(owner.sees(rival, 10));

    request(taker, lock, taker);
    ASSERT_EQ(controller(), taker.worldIds.at(10));
    // Makes the locked object look like the owner's main object, but at 1000. If the owner's sight
    // followed it, the rival's user at 1000 would come within the range of 10 and the taker's
    // would drop out.
    const uint8_t fields = locField | orientTypeField | appField;
    taker.update(taker.sees(owner, 1)->id, fields,
                 {.loc = {1000, 0, 0}, .orient_type = KN_ORIENT_25_BYTE, .app = 0x0800'0000});
    pass();
    pass();
    // The app word has come through, so the update was not simply dropped whole.
    EXPECT_EQ(rival.sees(owner, 1)->real().app, 0x0800'0000U);
    EXPECT_TRUE(owner.sees(taker, 10));
    EXPECT_FALSE(owner.sees(rival, 10));
}

TEST_F(Locks, EndWhenTheHolderLeaves)
{
    request(taker, lock, taker);
    ASSERT_NE(controller(), 0U);
    // catchUp() accepts the end of this connection in place of an answer to its ping.
    taker.send(net_construct_close(0));
    pass();
    EXPECT_EQ(controller(), 0U);
}

TEST_F(Locks, AreRefusedInAnothersNameOrWhereTheOwnerForbids)
{
    request(taker, lock, rival);
    EXPECT_EQ(controller(), 0U);
    owner.update(1, appField, {.app = 0x1000'0000});
    request(taker, lock, taker);
    EXPECT_EQ(controller(), 0U);
}

} // namespace
} // namespace test
