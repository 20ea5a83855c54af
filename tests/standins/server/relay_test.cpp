// What clients learn of each other's objects.
#include "tests/standins/server/stage.h"
#include "tests/support/fake_clock.h"

namespace test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Relay = Stage;

TEST_F(Relay, AnswersPingsWithItsClockAndTimeWithAnOffset)
{
    BareClient& client = join();
    for (size_t pings = 1; pings <= 10; ++pings) {
        // Moving the clock before each ping makes the expected stamp a new one, so an answer with
        // an old stamp would fail.
        clock::advance(80ms);
        client.send(net_construct_ping(0));
        until([&] { return client.inbox[MessageType::Ping].size() == pings; });
        EXPECT_EQ(client.inbox[MessageType::Ping].back().timestamp(), server::stamp());
    }
    // It was sent 40 ms ago, by a clock that is 100 ms behind.
    client.send(net_construct_time(static_cast<uint16_t>(server::stamp() - 140)));
    pass();
    // The stamp is 140 behind the server's: 100 for the clock and 40 for the journey. The expected
    // -60 is that difference plus 80, twice the time the message took.
    EXPECT_THAT(client.take(MessageType::TimeOffset, net_process_time_offset_buf), ElementsAre(-100 + 40));
}

TEST_F(Relay, FollowsAnObjectFromCreationToDeletion)
{
    BareClient& owner = join();
    BareClient& viewer = join();
    pass();
    pass(10ms);
    owner.create(3, at(1));
    pass(10ms);
    EXPECT_THAT(viewer.held, IsEmpty()); // its children may be on their way
    pass();
    // `sees` looks an object up by the owner's number for it. The viewer holds it under an id of
    // its own, which is kept in `oid` for the checks below.
    ASSERT_TRUE(viewer.sees(owner, 3));
    EXPECT_THAT(owner.held, IsEmpty());
    const uint32_t oid = viewer.sees(owner, 3)->id;

    const RealState state{.loc = {5, 6, 7}, .orient_type = KN_ORIENT_2_BYTE, .orient = {1, 2}, .app = 8};
    owner.send(net_construct_oum(1234, 3, allRealFields, state).value());
    owner.send(net_construct_dr_method(0, {3, 0xFF}));
    pass();
    EXPECT_EQ(viewer.held.at(oid).real(), state);
    // The owner sends all eight bits, and the viewer gets those in 0x78 alone.
    EXPECT_THAT(viewer.take(MessageType::DrMethod, net_process_dr_method_buf), ElementsAre(DrMethodUpdate{oid, 0x78}));

    // Somebody who joins late must be given the object as it is now, with the state and stamp of
    // the last update rather than those of its creation.
    BareClient& latecomer = join();
    pass();
    ASSERT_TRUE(latecomer.sees(owner, 3));
    EXPECT_EQ(latecomer.sees(owner, 3)->real(), state);
    EXPECT_EQ(latecomer.sees(owner, 3)->timestamp, 1234);

    owner.send(net_construct_odm(0, 3));
    pass();
    EXPECT_THAT(viewer.held, IsEmpty());
    // The owner asked for the deletion and is not told of it in return.
    EXPECT_THAT(owner.inbox[MessageType::Odm], IsEmpty());
}

// Object 1 lies exactly at the range of 10, which still counts, and object 2 lies at 11. Object 3
// has another type, object 4 another class, and object 5 is at no distance that compares as near.
TEST_F(Relay, FiltersByClassTypeAndRange)
{
    BareClient& owner = join();
    BareClient& viewer = join();
    viewer.create(1, at(100));
    viewer.want(realClass, plainType, 10);
    owner.create(1, at(110));
    owner.create(2, at(89));
    owner.create(3, at(100), 77);
    owner.create(4, bytes({}));
    owner.create(5, at(NAN));
    const auto seen = [&] {
        pass();
        std::vector<uint32_t> oids;
        for (const auto& [oid, id] : owner.worldIds) {
            if (viewer.sees(owner, oid))
                oids.push_back(oid);
        }
        return oids;
    };
    EXPECT_THAT(seen(), ElementsAre(1));
    // From 95, object 2 at 89 is 6 away and comes in, while object 1 at 110 is now 15 away and
    // goes.
    viewer.update(1, locField, at(95));
    EXPECT_THAT(seen(), ElementsAre(2));
    // Types may change while an object lives. The swap hides object 2 and shows object 3, which is
    // 5 away.
    owner.send(net_construct_uro_type(0, {2, 77}));
    owner.send(net_construct_uro_type(0, {3, plainType}));
    EXPECT_THAT(seen(), ElementsAre(3));
    // With any class wanted and no range given, the object without a location and the one at NAN
    // are shown too. Object 2 stays out because of its new type.
    viewer.want(anyClass, plainType);
    EXPECT_THAT(seen(), ElementsAre(1, 3, 4, 5));
}

// The session layer marks the head of its main object in the flags of the app word.
TEST_F(Relay, MeasuresRangeFromTheMainObjectAndWithoutOneFromTheOldest)
{
    BareClient& owner = join();
    BareClient& viewer = join();
    viewer.create(1, at(0));
    // Neither the first nor the last of the viewer's objects, so being seen 5 away from it can
    // only come from the mark. The other two are 105 and 95 away.
    viewer.create(2, RealState{.loc = {100, 0, 0}, .orient_type = KN_ORIENT_25_BYTE, .app = 0x0800'0000});
    viewer.create(3, at(200));
    viewer.want(realClass, plainType, 10);
    owner.create(1, at(105));
    pass();
    pass();
    EXPECT_TRUE(viewer.sees(owner, 1));

    // Without a marked object the range is measured from object 1, the oldest, at 0. Moving that
    // one to 110 brings the owner's object within 5 again.
    viewer.send(net_construct_odm(0, 2));
    pass();
    EXPECT_FALSE(viewer.sees(owner, 1));
    viewer.update(1, locField, at(110));
    pass();
    EXPECT_TRUE(viewer.sees(owner, 1));
}

// A host may mark a head of its own besides the one that the session layer marks, which it makes anew after deleting
// the old one.
TEST_F(Relay, MeasuresRangeFromTheHeadMarkedMostRecently)
{
    constexpr uint32_t main = 0x0800'0000;
    const auto head = [](float x, uint32_t app) {
        return RealState{.loc = {x, 0, 0}, .orient_type = KN_ORIENT_25_BYTE, .app = app};
    };
    BareClient& owner = join();
    BareClient& viewer = join();
    // The two heads are 200 apart and the owner has an object 5 away from each, so the object seen
    // tells which head is being used.
    viewer.create(1, head(100, main));
    viewer.create(2, head(300, main));
    viewer.want(realClass, plainType, 10);
    owner.create(1, at(105));
    owner.create(2, at(305));
    const auto seen = [&] {
        pass();
        pass();
        std::vector<uint32_t> oids;
        for (const uint32_t oid : {1, 2}) {
            if (viewer.sees(owner, oid))
                oids.push_back(oid);
        }
        return oids;
    };
    EXPECT_THAT(seen(), ElementsAre(2));
    viewer.update(1, appField, head(100, main + 7)); // still marked, so no new marking
    EXPECT_THAT(seen(), ElementsAre(2));
    // Losing its mark puts head 2 out of use, and head 1, still marked, takes over. Marking head 2
    // again makes it the most recent once more.
    viewer.update(2, appField, head(300, 7));
    EXPECT_THAT(seen(), ElementsAre(1));
    viewer.update(2, appField, head(300, main));
    EXPECT_THAT(seen(), ElementsAre(2));
}

TEST_F(Relay, AssemblesAFamilyInWhateverOrderItArrives)
{
    BareClient& owner = join();
    BareClient& viewer = join();
    // Must start sorted: `next_permutation` then goes through all 120 orders before it returns
    // false.
    std::vector<int> order{0, 1, 2, 3, 4};
    do {
        SCOPED_TRACE(testing::PrintToString(order));
        const std::function<void()> parts[] = {
            [&] { owner.create(1, at(0)); },
            [&] { owner.create(2, at(0), 77); }, // children go with their parent, whatever their type
            [&] { owner.create(3, bytes({7}), 77); },
            [&] { owner.setChildren(1, ChildChange::RealList, {2}); },
            [&] { owner.setChildren(1, ChildChange::DtList, {3}); },
        };
        // A pass after each part makes the relay deal with every incomplete family, including
        // lists that name a child not yet created.
        for (const int part : order) {
            parts[part]();
            pass();
        }
        ASSERT_EQ(viewer.held.size(), 3U);
        EXPECT_THAT(viewer.sees(owner, 1)->realChildren.view(), ElementsAre(viewer.sees(owner, 2)->id));
        EXPECT_THAT(viewer.sees(owner, 1)->dtChildren.view(), ElementsAre(viewer.sees(owner, 3)->id));
        // Clears the family away, so the next order begins with the same three oids unused.
        for (const uint32_t oid : {1, 2, 3})
            owner.send(net_construct_odm(0, oid));
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(Relay, FollowsChangesToSingleSlots)
{
    BareClient& owner = join();
    BareClient& viewer = join();
    owner.create(1, at(0));
    owner.create(2, bytes({}));
    owner.create(3, TextState{});
    // Slot 2 is filled before slot 0, and slot 1 never. The viewer's list holds the two children
    // in slot order, without a gap.
    owner.send(net_construct_child_update(0, {1, ChildChange::SetDtSlot, 2, {{3}, 1}}));
    owner.send(net_construct_child_update(0, {1, ChildChange::SetDtSlot, 0, {{2}, 1}}));
    pass();
    ASSERT_EQ(viewer.held.size(), 3U);
    const uint32_t text = viewer.sees(owner, 3)->id;
    EXPECT_THAT(viewer.sees(owner, 1)->dtChildren.view(), ElementsAre(viewer.sees(owner, 2)->id, text));

    // There is nothing in slot 9, and deleting it must change nothing. Deleting slot 0 also takes
    // object 2 from the viewer, as no parent holds it any longer.
    owner.send(net_construct_child_update(0, {1, ChildChange::DeleteDtSlot, 9, {}}));
    owner.send(net_construct_child_update(0, {1, ChildChange::DeleteDtSlot, 0, {}}));
    pass();
    EXPECT_THAT(viewer.sees(owner, 1)->dtChildren.view(), ElementsAre(text));
    EXPECT_FALSE(viewer.sees(owner, 2));
}

TEST_F(Relay, KeepsWithinAClientsOidsAndLetsEventsGiveWay)
{
    BareClient& owner = join();
    // Room for two objects from others. The event comes first and may take a place, but must give
    // it up when objects 1 and 2 need both.
    BareClient& viewer = join(2);
    viewer.want(anyClass, plainType);
    pass();
    owner.create(9, EventContent{{.timeout = 6}});
    for (const uint32_t oid : {1, 2, 3})
        owner.create(oid, at(0));
    pass();
    EXPECT_TRUE(viewer.sees(owner, 1) && viewer.sees(owner, 2));
    // Object 3 has been waiting for room, and the deletion of object 1 lets it in without being
    // sent again by its owner.
    owner.send(net_construct_odm(0, 1));
    pass();
    EXPECT_TRUE(viewer.sees(owner, 2) && viewer.sees(owner, 3));
}

TEST_F(Relay, ACreateOnAnOidInUseReplacesTheObject)
{
    BareClient& owner = join();
    BareClient& viewer = join();
    for (const float x : {1.0F, 2.0F}) {
        // The second round creates oid 1 again without deleting it. The viewer must be left with
        // one object, holding the new state.
        owner.create(1, at(x));
        pass();
        ASSERT_EQ(viewer.held.size(), 1U);
        EXPECT_EQ(viewer.sees(owner, 1)->real(), at(x));
    }
}

TEST_F(Relay, GivesEachNameToOneObjectAtATime)
{
    BareClient& first = join();
    BareClient& second = join();
    // Claims a name for the client's object 1 and returns the relay's verdict. `at(0)` throws if
    // no answer has come, so silence is not mistaken for a refusal.
    const auto claim = [&](BareClient& client, std::string_view name) {
        client.send(net_construct_name(0, {1, NameSelector::Check, textField<Name>(name)}));
        pass();
        return client.take(MessageType::NameResult, net_process_name_result_buf).at(0).result != 0;
    };
    first.create(1, bytes({5}));
    second.create(1, at(0));
    EXPECT_TRUE(claim(first, "door"));
    // Claiming a name again for the object that already has it succeeds.
    EXPECT_TRUE(claim(first, "door"));
    for (const char* refused : {"door", "", "LVSM_TIME"})
        EXPECT_FALSE(claim(second, refused)) << refused;

    // The owner gets its own number for the object, and others get one from their own numbering.
    // Part of a name finds nothing.
    EXPECT_EQ(find(first, "door"), 1U);
    EXPECT_EQ(find(second, "doo"), noOid);
    const uint32_t found = find(second, "door");
    pass();
    EXPECT_EQ(second.held.at(found).name, textField<Name>("door"));

    // Deleting the object frees its name for the other client, and the first client then learns
    // the new holder under its first remote oid.
    first.send(net_construct_odm(0, 1));
    EXPECT_TRUE(claim(second, "door"));
    pass();
    EXPECT_THAT(first.take(MessageType::Name, net_process_name_buf),
                ElementsAre(NameMessage{firstRemoteOid, NameSelector::Check, textField<Name>("door")}));
}

TEST_F(Relay, SendsDataWhenReadSubscribedOrAtRest)
{
    BareClient& owner = join();
    BareClient& viewer = join();
    viewer.want(anyClass, plainType);
    owner.create(1, bytes({0}));
    pass();
    const auto afterWriting = [&](std::optional<ReadMode> mode, std::vector<uint8_t> values,
                                  std::chrono::milliseconds time = 20ms) {
        if (mode)
            viewer.send(net_construct_data_object_read(0, {*mode, firstRemoteOid}));
        // The two clients use separate connections, so their messages have no order between them.
        // This pass has the read request dealt with before the writes begin.
        pass();
        for (const uint8_t value : values)
            owner.send(net_construct_dou(0, {1, bytes({value})}));
        pass(time);
        std::vector<int> heard;
        for (const DataUpdate& update : viewer.take(MessageType::Dou, net_process_dou_buf))
            heard.push_back(update.data.items[0]);
        return heard;
    };
    // Writes in quick succession are not passed on to a viewer that has not asked.
    EXPECT_THAT(afterWriting({}, {1, 2}), IsEmpty());
    // A single read returns the value held at that moment, 2, and not the 3 written after it.
    EXPECT_THAT(afterWriting(ReadMode::Once, {3}), ElementsAre(2));
    // Subscribing brings the current 3 and then each write. The second of rest afterwards repeats
    // nothing.
    EXPECT_THAT(afterWriting(ReadMode::Subscribe, {4, 5}, 1s), ElementsAre(3, 4, 5));
    // Without a subscription, 6 is skipped and 7 arrives once the object has been left alone for a
    // while. Subscribing again then brings nothing, as the viewer already has 7.
    EXPECT_THAT(afterWriting(ReadMode::Unsubscribe, {6, 7}, 1s), ElementsAre(7));
    EXPECT_THAT(afterWriting(ReadMode::Subscribe, {}, 1s), IsEmpty());
}

TEST_F(Relay, TextGoesToTheOwnerOrToEveryHolder)
{
    BareClient& owner = join();
    BareClient& writer = join();
    writer.want(anyClass, plainType);
    // The two objects differ in this value: with 0 a line goes to the owner alone, and with 1 to
    // every holder, the writer included. Each receiver gets its own number for the object.
    owner.create(1, TextState{0});
    owner.create(2, TextState{1});
    pass();
    const TextLine line = textField<TextLine>("hello");
    for (const uint32_t oid : {1, 2})
        writer.send(net_construct_text_write(0, {writer.sees(owner, oid)->id, 4, line}));
    pass();
    EXPECT_THAT(owner.take(MessageType::TextWrite, net_process_text_write_buf),
                ElementsAre(TextWrite{1, 4, line}, TextWrite{2, 4, line}));
    EXPECT_THAT(writer.take(MessageType::TextWrite, net_process_text_write_buf),
                ElementsAre(TextWrite{writer.sees(owner, 2)->id, 4, line}));
}

TEST_F(Relay, EventsReachThosePresentAndThenExpire)
{
    BareClient& owner = join();
    BareClient& viewer = join();
    viewer.want(anyClass, plainType);
    owner.create(1, at(0));
    pass();
    // The affected list names 19, which the owner never created, and 1. The viewer gets object 1
    // alone, under its own id.
    owner.create(2, EventContent{{.timeout = 6, .app = 3}, {{19, 1}, 2}});
    pass();
    ASSERT_TRUE(viewer.sees(owner, 2));
    const uint32_t oid = viewer.sees(owner, 2)->id;
    EXPECT_THAT(std::get<EventContent>(viewer.held.at(oid).content).affected.view(),
                ElementsAre(viewer.sees(owner, 1)->id));

    BareClient& latecomer = join();
    latecomer.want(eventClass, plainType);
    // Five seconds are within the timeout of 6, so the event still exists, but it began before the
    // latecomer joined and is not shown to it.
    pass(5s);
    EXPECT_THAT(latecomer.held, IsEmpty());

    // The update starts a new timeout of 2 and also makes the event known to the latecomer.
    owner.send(net_construct_eoum(0, {2, {.timeout = 2, .app = 7}}));
    owner.send(net_construct_eo_aol(0, {2, {}}));
    pass(1900ms);
    EXPECT_THAT(viewer.take(MessageType::Eoum, net_process_eoum_buf),
                ElementsAre(EventUpdate{oid, {.timeout = 2, .app = 7}}));
    EXPECT_THAT(viewer.take(MessageType::EoAol, net_process_eo_aol_buf), ElementsAre(AffectedUpdate{oid, {}}));
    EXPECT_TRUE(latecomer.sees(owner, 2));
    // Completes the two seconds since the update: the event was still there at 1.9. Unlike a
    // deletion of its own, the expiry is reported to the owner.
    pass(100ms);
    EXPECT_FALSE(viewer.sees(owner, 2));
    EXPECT_THAT(owner.take(MessageType::Odm, net_process_odm_buf), ElementsAre(2));
}

TEST_F(Relay, RoutesCallsToTheGameMasterAndOnlyItsResultsBack)
{
    BareClient& master = join();
    BareClient& caller = join();
    BareClient& impostor = join();
    const auto findMaster = [&] {
        pass();
        caller.send(net_construct_find_game_master(0, {{}, 5}));
        pass();
        const auto found = caller.take(MessageType::FoundGameMaster, net_process_found_game_master_buf).at(0);
        EXPECT_EQ(found.callNumber, 5U);
        return found.id;
    };
    EXPECT_EQ(findMaster(), 0);
    master.send(net_construct_game_master_mode(0, GameMasterMode::First));
    impostor.send(net_construct_game_master_mode(0, GameMasterMode::Second));
    // The argument is evaluated before anything is sent, and the passes inside `findMaster` give
    // both clients' mode messages time to take effect.
    caller.send(net_construct_call_game_master(0, {findMaster(), 7, bytes({1}), 6}));
    pass();
    const auto call = master.take(MessageType::FwdCallGameMaster, net_process_fwd_call_game_master_buf).at(0);
    EXPECT_EQ(call, (GameMasterCall{call.id, 7, bytes({1}), 6}));

    // The impostor answers with the right numbers and ahead of the master, and still its result
    // must not reach the caller.
    impostor.send(net_construct_game_master_result(0, {6, call.id, bytes({9})}));
    master.send(net_construct_game_master_result(0, {6, call.id, bytes({2})}));
    pass();
    EXPECT_THAT(caller.take(MessageType::FwdResultFromGameMaster, net_process_fwd_result_from_game_master_buf),
                ElementsAre(NumberedBlock{bytes({2}), 6}));
    master.send(net_construct_close(0));
    // Once the master's connection is closed the search finds nobody: the client in second mode
    // does not take its place.
    EXPECT_EQ(findMaster(), 0);
}

} // namespace
} // namespace test
