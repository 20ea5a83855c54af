// The frame: its lists, deletions, the watch on the server, and dead reckoning.
#include "platform/thread.h"
#include "tests/netlib/engine/fixture.h"
#include "tests/support/fake_heap.h"

namespace kn {
namespace {

using Frame = Connected;

TEST_F(Frame, ListsTheObjectsByClassNewestFirst)
{
    newObject(dataClass);
    deliver(createText(11) + createReal(12) + createEvent(13) + createData(14) + createReal(15));
    EXPECT_THAT(listed(realClass), ElementsAre(15, 12));
    EXPECT_THAT(listed(dataClass), ElementsAre(14, 1));
    EXPECT_THAT(listed(anyClass), ElementsAre(15, 12, 13, 11, 14, 1));
    EXPECT_THAT(oidsOf(kn_get_new_object_list()), ElementsAre(11, 12, 13, 14, 15));

    std::array<uint32_t, 4> counts{};
    EXPECT_EQ(kn_get_object_counts(counts[0], counts[1], counts[2], counts[3]), 6U);
    EXPECT_THAT(counts, ElementsAre(2, 1, 1, 2));
    std::span<const kn_frame_entry> entries;
    EXPECT_EQ(kn_get_object_list(0, entries), KN_BAD_PARAMETER);
    EXPECT_EQ(kn_get_object_list(6, entries), KN_BAD_PARAMETER);

    frame();
    EXPECT_THAT(oidsOf(kn_get_new_object_list()), IsEmpty());
}

TEST_F(Frame, ReportsEachDeletionOnceAndReleasesItAFrameLater)
{
    const auto own = static_cast<uint8_t>(activeObjectOf(eventClass));
    deliver(createReal(11) + createReal(12));
    object(12).hdr.client_data = 77;

    deliver(deletion(11) + deletion(11) + deletion(own) + deletion(12) + createData(12));
    const auto deleted = kn_get_deleted_object_list();
    ASSERT_THAT(oidsOf(deleted), ElementsAre(11, own, 12));
    EXPECT_EQ(deleted[0].object, &object(11));
    EXPECT_EQ(deleted[2].object->hdr.client_data, 77U);
    EXPECT_TRUE(deleted[2].object->is(realClass));
    EXPECT_EQ(object(12).hdr.client_data, 0U);

    frame();
    EXPECT_THAT(oidsOf(kn_get_deleted_object_list()), IsEmpty());
    EXPECT_THAT(listed(anyClass), ElementsAre(12));
    EXPECT_THAT(sent(), IsEmpty());

    // However often an oid changes hands, the object that the caller knew is reported and the last one lives.
    object(12).hdr.client_data = 78;
    Bytes churn;
    for (uint32_t i = 0; i < 3 * remoteOids; ++i)
        churn = churn + deletion(12) + createText(12);
    deliver(churn);
    ASSERT_THAT(oidsOf(kn_get_deleted_object_list()), ElementsAre(12));
    EXPECT_EQ(kn_get_deleted_object_list()[0].object->hdr.client_data, 78U);
    frame();
    EXPECT_THAT(listed(textClass), ElementsAre(12));
}

TEST_F(Frame, ListsEachNewObjectOnceWithTheRecordThatHoldsItNow)
{
    const auto expectOnlyNew = [](uint8_t objectClass) {
        const auto created = kn_get_new_object_list();
        ASSERT_EQ(created.size(), 1U);
        EXPECT_EQ(created[0].object, &object(11));
        EXPECT_EQ(created[0].objectClass, objectClass);
    };
    // The event goes without a report, and its record holds the text.
    deliver(createReal(11));
    deliver(deletion(11) + createEvent(11) + deletion(11) + createText(11));
    expectOnlyNew(textClass);
    EXPECT_TRUE(kn_get_deleted_object_list()[0].object->is(realClass));
    frame();

    // Each event is deleted by the callback, and its record taken by the next object on the oid.
    deliver(deletion(11));
    frame();
    kn_register_event_callback([](uint32_t oid, const kn_event_part*, uintptr_t) { kn_delete_object(oid); }, 0);
    deliver(createEvent(11) + createEvent(11) + createReal(11));
    expectOnlyNew(realClass);
}

TEST_F(Frame, KeepsDeletionsStraightBetweenFrames)
{
    // The caller deletes what the server has deleted, and its next object gets that oid.
    for (uint32_t i = 0; i < localOids; ++i)
        activeObjectOf(eventClass);
    deliver(createReal(11) + deletion(3));
    EXPECT_EQ(kn_delete_object(3), KN_OK);
    ASSERT_EQ(newObject(realClass), 3U);
    EXPECT_TRUE(kn_get_deleted_object_list()[0].object->is(eventClass));

    // A deletion arrives while a name is being checked.
    peer.send(deletion(11) + message(25, "01 01000000 00"));
    EXPECT_EQ(kn_name_object("first", 1), KN_OK);
    EXPECT_THAT(oidsOf(kn_get_deleted_object_list()), ElementsAre(3));

    frame();
    EXPECT_THAT(oidsOf(kn_get_deleted_object_list()), ElementsAre(11));
    frame();
    EXPECT_THAT(listed(realClass), ElementsAre(3));
}

TEST_F(Frame, ProbesASilentServerAndThenReportsItLost)
{
    frame();
    const struct {
        std::chrono::milliseconds after;
        uint16_t timeSent; // 0: none
        bool dropped;
    } steps[] = {
        {5000ms, 0, false}, {1ms, 6001, false}, {3999ms, 0, false},  {1ms, 10'001, false},
        {1ms, 0, true},     {4999ms, 0, true},  {1ms, 15'002, true},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(frame(step.after), step.dropped ? KN_ERROR : KN_OK) << kn_get_time();
        EXPECT_EQ(sent(), step.timeSent != 0 ? Messages{message(23, "", step.timeSent)} : Messages{}) << kn_get_time();
    }
    EXPECT_THAT(frameErrors(), ElementsAre(kn_error_entry{KN_CONNECTION_DROPPED, 0}));

    // Any message is a sign of life; the keepalive goes out all the same, 30 s after the last Time.
    for (int second = 0; second <= 30; ++second) {
        EXPECT_EQ(deliver(message(15, "")), KN_OK);
        test::clock::advance(1s);
    }
    EXPECT_THAT(sent(), IsEmpty());
    frame();
    EXPECT_THAT(sent(), ElementsAre(message(23, "", 46'002)));

    // A new connection starts with a clean slate.
    frame(10s);
    frame();
    ASSERT_EQ(frame(), KN_ERROR);
    ASSERT_EQ(open(), KN_OK);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(frame(), KN_OK);
}

TEST_F(Frame, DeadReckonsAcrossTheWrapOfTheClock)
{
    deliver(message(23, "", 65'000));
    const RealState moving{
        .vel = {1, 0, -2}, .acc = {1, 0, 0}, .orient_type = KN_ORIENT_1_BYTE, .orient = {10}, .orient_derivative = {3}};
    const auto real = [&](uint8_t method, uint32_t parent) {
        const uint32_t oid = newObject(realClass);
        kn_set_dr_method(oid, method);
        kn_update_real_object(oid, moving);
        object(oid).real.parent_id = parent;
        return &object(oid);
    };
    const struct {
        kn_object* object;
        Vector3 loc;
        uint8_t orient;
        uint16_t timestamp;
    } expected[] = {
        {real(0, 0), {}, 10, 65'000},
        {real(DR_VELOCITY, 0), {2, 0, -4}, 10, 1464},
        {real(DR_ACCELERATION, 0), {6, 0, -4}, 10, 1464}, // the velocity first
        {real(DR_ORIENTATION, 0), {}, 16, 1464},
        {real(DR_VELOCITY, 1), {}, 10, 65'000},
        {real(DR_VELOCITY | DR_ORIENTATION, 1), {}, 16, 1464},
    };
    const uint32_t event = newObject(eventClass);
    kn_update_event_object(event, {.loc = {1, 1, 1}, .vel = {0, 4, 0}});

    EXPECT_EQ(frame(2s), KN_OK);
    for (const auto& row : expected) {
        SCOPED_TRACE(row.object->hdr.oid);
        EXPECT_EQ(row.object->real.loc, row.loc);
        EXPECT_EQ(row.object->real.orient[0], row.orient);
        EXPECT_EQ(row.object->hdr.timestamp, row.timestamp);
    }
    EXPECT_EQ(object(event).event.loc, (Vector3{1, 9, 1}));

    // A step of over a minute is reported, and taken.
    kn_set_dr_method(3, 0);
    kn_set_dr_method(6, 0);
    kn_set_dr_method(event, 0);
    EXPECT_EQ(frame(61s), KN_ERROR);
    EXPECT_THAT(frameErrors(), ElementsAre(kn_error_entry{-29, 4}, kn_error_entry{-29, 4}, kn_error_entry{-29, 2}));
    EXPECT_EQ(object(2).real.loc[0], 63);
}

TEST_F(Frame, CallsTheCustomFunctionOrReportsItsLack)
{
    Bytes objects;
    for (uint8_t oid = 11; oid <= 30; ++oid)
        objects = objects + create(oid, 3, 0x43, "00");
    peer.send(objects);
    EXPECT_EQ(frame(250ms), KN_ERROR);
    ASSERT_EQ(frameErrors().size(), 19U);
    EXPECT_EQ(frameErrors().back(), (kn_error_entry{KN_NO_CUSTOM_DR_FUNCTION, 12}));
    EXPECT_EQ(object(11).hdr.timestamp, 1000);

    static int priorityInside;
    kn_set_custom_dr_function(
        [](kn_object* moved, uint16_t frameTime, float dt, uintptr_t user) {
            moved->hdr.client_data = frameTime + static_cast<uintptr_t>(dt * 10) + user;
            priorityInside = platform::threadPriority();
        },
        20'000);
    const int priority = platform::threadPriority();
    const bool mayRaise = platform::setThreadPriority(platform::highestThreadPriority());
    platform::setThreadPriority(priority);

    EXPECT_EQ(frame(250ms), KN_OK);
    EXPECT_EQ(object(11).hdr.client_data, 21'505U);
    EXPECT_EQ(object(11).hdr.timestamp, 1500);
    EXPECT_EQ(priorityInside, mayRaise ? platform::highestThreadPriority() : priority);
    EXPECT_EQ(platform::threadPriority(), priority);
}

TEST_F(Frame, AndItsMessagesAllocateNothing)
{
    const Bytes traffic = createReal(11) + createText(12) + message(26, "0c000000 00" + zeros(80)) + createData(13) +
                          message(27, "0d000000 01000000 bb") + deletion(11) + createEvent(11) + deletion(12);
    peer.send(traffic);
    const size_t allocations = test::heap::allocations();
    kn_update_frame();
    uint32_t oid = noOid;
    kn_new_object(realClass, 0, oid);
    kn_activate(oid);
    kn_update_real_object(oid, {});
    kn_delete_object(oid);
    kn_update_frame();
    EXPECT_EQ(test::heap::allocations(), allocations);
    EXPECT_THAT(listed(anyClass), ElementsAre(11, 13));
}

} // namespace
} // namespace kn
