// What the server's messages do to the objects, and which ones do nothing.
#include "tests/netlib/engine/fixture.h"

#include <cmath>

namespace kn {
namespace {

using Receiving = Connected;

TEST_F(Receiving, AssemblesMessagesCutAtEveryByte)
{
    deliver(createData(11));
    // The first message claims a length below the header's, and the second has the type that stands for a header.
    const Bytes head = hex("00 63 0000  04 2e 0000");
    // The two bare headers and the 14-byte data message make 22 bytes, so the cuts from 1 to 21
    // cover each place inside them.
    for (uint8_t cut = 1; cut < 22; ++cut) {
        // The second data byte is the cut itself, so each round can tell its own message from the
        // one before: it must be absent after the first part and present after the second.
        const Bytes bytes = head + message(27, hex("0b000000 02000000 55") + Bytes{cut});
        deliver(Bytes(bytes.begin(), bytes.begin() + cut));
        EXPECT_NE(object(11).data.data[1], cut);
        deliver(Bytes(bytes.begin() + cut, bytes.end()));
        EXPECT_EQ(object(11).data.data[1], cut);
    }
    // Twelve frames of one byte each. The world id comes low byte first.
    for (const uint8_t byte : message(19, "0b000000 44332211"))
        deliver({byte});
    EXPECT_EQ(object(11).hdr.world_id, 0x11223344U);
}

TEST_F(Receiving, FillsAndUpdatesARealObject)
{
    // The status b4 brings parts that the fixture's creates with status 03 lack: the 20-byte name
    // before the location, and the third vector and two orientation derivative bytes at the end.
    deliver(message(12, "0b000000 09000000 01 07000000 01000000 63000000 b4 e803" // no IN_USE, no ACTIVE
                        "6f726200 00000000 00000000 00000000 00000000"
                        "0000803f 00000040 00004040  00000000 00000000 00000000  25 0102  efbeadde"
                        "00000000 00000000 00008040  0304"));
    const kn_object& orb = object(11);
    EXPECT_EQ(orb.hdr.owner, 9U);
    EXPECT_EQ(orb.hdr.type, 7U);
    EXPECT_EQ(orb.hdr.world_id, 99U);
    // The receiver adds the two low bits itself: b4 becomes b7.
    EXPECT_EQ(orb.hdr.status, 0xb7);
    EXPECT_STREQ(orb.hdr.name.data(), "orb");
    EXPECT_EQ(orb.hdr.net_timestamp, 1000);
    EXPECT_EQ(RealState{orb.real}, (RealState{{1, 2, 3}, {}, {0, 0, 4}, KN_ORIENT_2_BYTE, {1, 2}, {3, 4}, 0xdeadbeef}));

    deliver(message(20, "0b000000 0c") + message(38, "0b000000 08000000"));
    // Message 20 replaces the dead reckoning bits and keeps the others: b7 loses 30 and gains 08,
    // which makes 8f.
    EXPECT_EQ(orb.hdr.status, 0x8f);
    EXPECT_EQ(orb.hdr.type, 8U);
    deliver(message(20, "0b000000 00"));

    // The flags say which parts follow: 08 is the orientation and 10 the app value, so 18 brings
    // both. No orientation type comes along, so the two bytes are read by the type the object
    // already has.
    deliver(message(13, "0b000000 18 0506 01000000", 900));
    EXPECT_EQ(orb.real.orient, (OrientationBlock{5, 6}));
    EXPECT_EQ(orb.real.app, 1U);
    // An update without a location leaves net_timestamp alone; the next one, which has a location,
    // moves it from 1000 to 900.
    EXPECT_EQ(orb.hdr.net_timestamp, 1000);

    // Flags 0d are 01 for the location, 04 for a new orientation type and 08 for the orientation.
    // Type 27 has four bytes, so the type must be taken over before the orientation is read.
    deliver(message(13, "0b000000 0d 00008040 00000000 00000000 27 0708090a", 900));
    EXPECT_EQ(orb.real.loc, (Vector3{4, 0, 0}));
    EXPECT_EQ(orb.real.orient, (OrientationBlock{7, 8, 9, 10}));
    EXPECT_EQ(orb.hdr.timestamp, 900);
    EXPECT_EQ(orb.hdr.net_timestamp, 900);

    // Not a number, infinity, and an integer derivative that overflows.
    peer.send(message(13, "0b000000 4e 0000c07f 0000807f ffff7f7f 09 ffffff7f ffffff7f") + message(20, "0b000000 38"));
    // Fifty seconds of dead reckoning with these values may spoil the location but must not fail
    // the frame or upset the object's bookkeeping.
    EXPECT_EQ(frame(50s), KN_OK);
    EXPECT_TRUE(std::isnan(orb.real.loc[0]));
}

TEST_F(Receiving, TellsTheCallbackOfEventsOnly)
{
    // The callback is a plain function pointer and cannot capture, so the vector has to be static.
    static Oids apps;
    kn_register_event_callback([](uint32_t oid, const kn_event_part* event,
                                  uintptr_t user) { apps.push_back(oid + event->app + static_cast<uint32_t>(user)); },
                               100);
    deliver(createReal(12) + createEvent(11) + message(40, "0b000000 03 07000000 00000000 ffffffff") +
            message(39, "0b000000 06000000 0000803f" + zeros(20) + "25 0102 03000000", 990));
    // The create gives 11 + 0 + 100 = 111 and the update 11 + 3 + 100 = 114. The real object and
    // the affected list cause no call.
    EXPECT_THAT(apps, ElementsAre(111, 114));

    const kn_object& event = object(11);
    EXPECT_EQ(EventState{event.event}, (EventState{6, {1, 0, 0}, {}, KN_ORIENT_2_BYTE, {1, 2}, 3}));
    // The event update carries no affected list, so the one from message 40 remains. Its oids are
    // stored unchecked: 0 and the highest number are both kept.
    EXPECT_EQ(event.event.num_objects_affected, 3);
    EXPECT_THAT(event.event.affected, ElementsAre(7, 0, UINT32_MAX, 0, 0));
    EXPECT_EQ(event.hdr.timestamp, 990);
    EXPECT_EQ(event.hdr.net_timestamp, 1000);

    // A callback may delete the very object it is told of, so the engine must not use the record
    // after the call.
    kn_register_event_callback([](uint32_t oid, const kn_event_part*, uintptr_t) { kn_delete_object(oid); }, 0);
    deliver(createEvent(13));
    EXPECT_THAT(listed(eventClass), ElementsAre(11));
}

TEST_F(Receiving, KeepsChildrenAndParentsInStep)
{
    deliver(createReal(11) + createReal(12) + createReal(13) + createReal(14) + createText(15) + createData(16));
    // The first byte picks the action: 00 sets a real child's slot, 01 removes one, 04 replaces
    // the list, and 02, 03 and 05 do the same for dt children. Setting slot 1 first fills slot 0
    // with 0, and removing a slot moves the later ones down. A replaced or removed child loses its
    // parent_id, but emptying the whole list with 04 00 leaves 13 and 14 pointing at 11.
    const struct {
        const char* change;
        Oids real, dt, parentsOf12To14;
    } steps[] = {
        {"00 0c000000 01", {0, 12}, {}, {11, 0, 0}},
        {"00 0d000000 01", {0, 13}, {}, {0, 11, 0}},
        {"01 00", {13}, {}, {0, 11, 0}}, // a slot that was never set
        {"04 03 0c000000 0d000000 0e000000", {12, 13, 14}, {}, {11, 11, 11}},
        {"01 00", {13, 14}, {}, {0, 11, 11}},
        {"04 00", {}, {}, {0, 11, 11}},
        {"05 04 0f000000 10000000 0f000000 10000000", {}, {15, 16, 15, 16}, {0, 11, 11}},
        {"02 10000000 00", {}, {16, 16, 15, 16}, {0, 11, 11}},
        {"03 01", {}, {16, 15, 16}, {0, 11, 11}},
        {"00 0c000000 00", {12}, {16, 15, 16}, {11, 11, 11}},
    };
    const kn_real_part& parent = object(11).real;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.change);
        deliver(message(29, std::string("0b000000") + step.change));
        EXPECT_EQ(Oids(parent.real_children.data(), parent.real_children.data() + parent.num_real_children), step.real);
        EXPECT_EQ(Oids(parent.dt_children.data(), parent.dt_children.data() + parent.num_dt_children), step.dt);
        EXPECT_EQ((Oids{object(12).real.parent_id, object(13).real.parent_id, object(14).real.parent_id}),
                  step.parentsOf12To14);
    }

    // The child's oid has passed to a data object, whose bytes are no parent_id.
    deliver(deletion(12) + create(12, 4, 0x03, "c8000000" + std::string(400, 'f')) + message(29, "0b000000 01 00"));
    EXPECT_THAT(object(12).data.data, testing::Each(0xff));
}

Bytes snapshot()
{
    Bytes bytes;
    for (const kn_object* held = newestObject(); held != nullptr; held = olderObject(*held)) {
        // Copying whole records, newest first, makes a change to any field show, as well as an
        // added, missing or reordered object.
        const auto* start = reinterpret_cast<const uint8_t*>(held);
        bytes.insert(bytes.end(), start, start + sizeof *held);
    }
    return bytes;
}

TEST_F(Receiving, DropsWholeWhatIsMalformedOrDoesNotFit)
{
    // One object of each class, and a second real one as a valid child. Oid 16 is left free; oids
    // up to 10 are local and 71 is the first beyond the table.
    deliver(createReal(11) + createEvent(12) + createText(13) + createData(14) + createReal(15));
    const Bytes before = snapshot();
    // A complete event body, so that only the class of the target is wrong.
    const std::string event = "06000000" + zeros(24) + "24 01 03000000";
    // Several of these start well: the cut update has a whole location, and one list a good first
    // child. They must be checked to the end before anything is stored. The world id's oid is
    // 0001000b, which would pass for 11 if cut to 16 bits.
    const std::pair<const char*, Bytes> hostile[] = {
        {"create in the local range", createReal(10)},
        {"create beyond the table", createReal(71)},
        {"create on an oid in use", createData(11)},
        {"create of class 5", create(16, 5, 0x03, "00")},
        {"create cut short", create(16, 4, 0x03, "02000000 aa")},
        {"update of another class", message(13, "0e000000 10 01000000")},
        {"update cut short", message(13, "0b000000 11 0000803f 0000803f 0000803f 01")},
        {"update to orientation type 72", message(13, "0b000000 14 48 01000000")},
        {"delete of a free oid", deletion(16)},
        {"delete beyond the table", deletion(71)},
        {"world id beyond the table", message(19, "0b000100 01000000")},
        {"world id of a free oid", message(19, "10000000 01000000")},
        {"dead reckoning of data", message(20, "0e000000 40")},
        {"name beyond the table", message(24, "ffffffff 00 41" + zeros(19))},
        {"type of a free oid", message(38, "01000000 01000000")},
        {"text for a real object", message(26, "0b000000 00 41" + zeros(79))},
        {"data for a text object", message(27, "0d000000 01000000 ff")},
        {"201 bytes of data", message(27, "0e000000 c9000000" + zeros(201))},
        {"event update of a real object", message(39, "0b000000" + event)},
        {"affected list of data", message(40, "0e000000 01 01000000")},
        {"six affected", message(40, "0c000000 06" + zeros(24))},
        {"children of an event", message(29, "0c000000 00 0f000000 00")},
        {"a free child after a good one", message(29, "0b000000 04 02 0f000000 10000000")},
        {"a child beyond the table", message(29, "0b000000 05 01 47000000")},
        {"data as a real child", message(29, "0b000000 00 0e000000 00")},
        {"an event as a dt child", message(29, "0b000000 02 0c000000 00")},
        {"slot 3", message(29, "0b000000 00 0f000000 03")},
        {"delete of an empty real slot", message(29, "0b000000 01 00")},
        {"delete of an empty dt slot", message(29, "0b000000 03 00")},
        {"a message for a server", message(30, "00 0e000000")},
        {"a resend of what was never sent", message(45, "07")},
    };
    for (const auto& [what, bytes] : hostile) {
        // A dropped message does not fail the frame. The reason shows only in the result of
        // kn_parse_message, as at the end of this test.
        EXPECT_EQ(deliver(bytes), KN_OK) << what;
        EXPECT_TRUE(snapshot() == before) << what;
        EXPECT_TRUE(kn_get_deleted_object_list().empty() && kn_get_new_object_list().empty()) << what;
    }
    EXPECT_THAT(sent(), IsEmpty());
    EXPECT_EQ(kn_parse_message(deletion(71)), KN_BAD_OID);
}

} // namespace
} // namespace kn
