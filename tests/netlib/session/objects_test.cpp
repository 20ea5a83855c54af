// Net objects: building and changing this client's, and hearing of the others'.
#include "tests/netlib/session/fixture.h"
#include "tests/support/fake_heap.h"

#include <cmath>

namespace vev {
namespace {

TEST_F(Session, BuildsUpdatesAndDeletesAComplex)
{
    ASSERT_EQ(connect(), VEV_OK);
    sent();
    // Marks at the ends of what is sent: 0x11 must arrive at the front of the head's orientation,
    // 0x22 at the back of the child's.
    me.number = 7, me.flags = 0x0001, me.mainBlock[0] = 0x11, me.childBlock[23] = 0x22;
    ASSERT_EQ(create(me), VEV_OK);
    // The library adds 0x1800 to the host's flags. The head's state carries flags above number, so
    // 0x1801 and 7 give 0x18010007.
    EXPECT_EQ(me.flags, 0x1801);
    const Sent built = sent();
    // The head comes first, then chat and share, each followed by its data, and the child is the
    // fourth creation. A test further down depends on this order when the oids run out.
    EXPECT_THAT(built.types(), ElementsAre(Ocm, Ocm, Dou, Ocm, Dou, MessageType::ChildUpdate, Ocm,
                                           MessageType::ChildUpdate, Oum, Oum));
    EXPECT_EQ(std::get<RealState>(built.creates()[0].content),
              (RealState{.loc = {2.5, 0, 0}, .orient_type = 60, .orient = {0x11}, .app = 0x18010007}));
    EXPECT_EQ(std::get<RealState>(built.creates()[3].content).orient[23], 0x22);
    EXPECT_THAT(built.data(), ElementsAre(payload(myChat, hex("00 01")), payload(myShare, hex("00 02") + Bytes(32))));
    EXPECT_THAT(built.all(MessageType::ChildUpdate, net_process_child_update_msg_buf)[0].ids,
                (ChildList{{myShare, myChat}, 2}));

    VEVUpdateNetObject(&me, &me);
    EXPECT_THAT(sent().types(), IsEmpty()) << "the client does not know its world id yet";
    // Until the server has assigned the world id, an update sends nothing. Once it is known the
    // child gets it in its app field, which ties it to the head.
    say(net_construct_object_world_id(0, {myHead, myWorldId}));
    look();
    EXPECT_THAT(sent().updates<59>(),
                ElementsAre(ObjectUpdate{myChild, appField, {.orient_type = 59, .app = myWorldId}}));
    EXPECT_TRUE(seen[myHead].record.isLocal && seen[myHead].record.controlledByMe);

    // at(0) throws when nothing was sent, so each call also demands an update. The position goes
    // out even unchanged, the orientation only after mainBlock has changed.
    const auto fieldsSent = [this] {
        EXPECT_EQ(VEVUpdateNetObject(&me, &me), VEV_OK);
        return sent().updates().at(0);
    };
    EXPECT_EQ(fieldsSent().ival_names, locField);
    me.mainBlock[23] = 1;
    EXPECT_EQ(fieldsSent().ival_names, locField | orientField);
    // The record now lacks 0x1800, and yet 0x18420007 is sent: the host can change its own bits
    // but not take those away.
    me.flags = 0x0042;
    EXPECT_EQ(fieldsSent().state.app, 0x18420007u);
    me.childBlock[0] = 9;
    VEVUpdateNetObject(&me, &me);
    EXPECT_THAT(sent().updates<59>(), ElementsAre(_, Field(&ObjectUpdate::id, myChild)));

    // A second object is given no extra flags and stays when the first is deleted. The voice
    // object goes with the first, ahead of its parts, and the head goes last.
    LVObjectData second{.type = nearType};
    ASSERT_EQ(create(second), VEV_OK);
    EXPECT_EQ(second.flags, 0);
    VEVZelActivate(1);
    const uint32_t voiceOid = sent().creates().back().id;
    void* user = nullptr;
    EXPECT_EQ(VEVGetObjDataFromGlobalID(myWorldId, &user), VEV_OK);
    EXPECT_EQ(user, &me);
    EXPECT_EQ(VEVDeleteNetObject(myHead), VEV_OK);
    EXPECT_THAT(sent().deletes(), ElementsAre(voiceOid, myShare, myChat, myChild, myHead));
    EXPECT_EQ(VEVUpdateNetObject(&me, &me), -1);
    EXPECT_EQ(VEVGetObjDataFromLocalID(myHead, &user), -1);
    EXPECT_EQ(lastError(), "Unable to get kn_object pointer!.\nSection VEVGetObjDataFromLocalID.");
    EXPECT_EQ(user, nullptr);
}

TEST_F(Session, NamesObjectsAndFailsCleanly)
{
    enter();
    uint8_t granted = 1;
    // Answers a name request with whatever granted holds at that moment, hence the capture by
    // reference.
    peer.script = [&](const Bytes& heard) {
        if (MessageType{heard[1]} == MessageType::Name)
            peer.send(test::message(static_cast<uint8_t>(MessageType::NameResult), Bytes{granted, 0, 0, 0, 0, 0}));
        return false;
    };
    const auto createNamed = [this](LVObjectData& record) {
        // Creating a named object waits for the server's answer, so the peer has to serve for as
        // long as the call lasts.
        const auto serving = peer.serve();
        return create(record);
    };
    // A name that is not global carries the area as well: number 7 in area 3 gives _LVSO7_3.
    for (const auto& [global, name] : {std::pair{0u, "_LVSO7_3"}, {1u, "_LVSO7"}}) {
        LVObjectData named{.number = 7, .globalName = global, .flags = VEV_FLAG_NAMED, .type = nearType};
        ASSERT_EQ(createNamed(named), VEV_OK);
        EXPECT_STREQ(named.name, name);
        EXPECT_EQ(named.flags, 0x2100);
        EXPECT_THAT(sent().newTypes(), ElementsAre(TypeUpdate{named.objectId, nearType}));
    }
    granted = 0;
    LVObjectData late{.flags = VEV_FLAG_NAMED};
    EXPECT_EQ(createNamed(late), -100);
    EXPECT_EQ(lastError(), "Named object allready exists.");
    EXPECT_THAT(sent().deletes(), SizeIs(1));

    LVObjectData plain{.type = nearType};
    // A failed allocation must cost no oid. The loop then uses up what is left: of 71, 17
    // complexes take 68, and the last 3 go to a head, chat and share, so it is the fourth part,
    // the child, that fails.
    test::heap::failAfter(0);
    EXPECT_EQ(create(plain), -100);
    while (create(plain) == VEV_OK) {
    }
    EXPECT_EQ(lastError(), "Fatal: Creation of RealChild failed.\nSection VEVCreateNetObject.") << "71 = 17 * 4 + 3";

    // With no oid to be had, whatever the record's stale id names is left alone.
    sent();
    late.objectId = myHead;
    EXPECT_EQ(createNamed(late), -100);
    EXPECT_THAT(sent().types(), IsEmpty());
    // The text stops at 79 characters, which cuts off the function's name.
    EXPECT_EQ(lastError(), "Fatal: kn_new_named_object returned error (not KN_NAME_TAKEN).\nSection VEVCreat");
}

TEST_F(Session, FindsAShareBlockThatArrivesAfterItsObject)
{
    enter();
    say(creation(other, nearType, RealState{.orient_type = 60}));
    // This look meets the object without children, and that result must not stick: the block and
    // the child list come only afterwards.
    look();
    say(creation(otherShare, nearType, DataBlock::of(hex("00 02 2a") + Bytes(31))));
    say(net_construct_child_update(0, {other, ChildChange::DtList, 0, {{otherShare}, 1}}));
    look();
    uint32_t* values = nullptr;
    EXPECT_EQ(VEVGetShareBlock(other, &values), VEV_OK);
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(*reinterpret_cast<uint8_t*>(values), 0x2A);
}

TEST_F(Session, SendsChatAtOnceAndSharesWithTheNextUpdate)
{
    enter();
    EXPECT_EQ(VEVUpdateChat(myHead, "hi"), VEV_OK);
    // 300 characters go out as 197 and are read back as 127. The share set next stays behind until
    // the update below.
    EXPECT_EQ(VEVUpdateChat(myHead, std::string(300, 'a').c_str()), VEV_OK);
    EXPECT_EQ(VEVSetShare(myHead, 7, 0x01020304), VEV_OK);
    for (const uint32_t index : {8u, UINT32_MAX}) {
        EXPECT_EQ(VEVSetShare(myHead, index, 1), -402);
        EXPECT_EQ(lastError(), "Share index must be 0 to 7.\nSection VEVSetShare.");
    }
    EXPECT_THAT(sent().data(),
                ElementsAre(payload(myChat, hex("01 01 6869")), payload(myChat, hex("02 01") + Bytes(197, 'a'))));
    EXPECT_EQ(chatOf(myHead), std::string(127, 'a'));
    VEVUpdateNetObject(&me, &me);
    // Value 7 lies 7 * 4 = 28 bytes into the values, little endian.
    EXPECT_THAT(sent().data(), ElementsAre(payload(myShare, hex("00 02") + Bytes(28) + hex("04030201"))));
    // The upper two of these four bits count chat, the lower two the share. Two lines before one
    // update move the chat count by a single step.
    EXPECT_EQ(me.mainBlock[24], 0b0101);

    // An enumeration between a line and its update does not take the counter back. The counter wraps by itself.
    for (const int counters : {0b1001, 0b1101, 0b0001}) {
        VEVUpdateChat(myHead, "again");
        look();
        VEVUpdateNetObject(&me, &me);
        EXPECT_EQ(me.mainBlock[24], counters);
    }

    uint32_t* values = nullptr;
    // The child's oid exists but is only a part of a complex, and 70 names no object. Only
    // VEVUpdateChat tells the two apart by its code.
    for (const auto& [oid, chatCode] : {std::pair{myChild, -1}, {70u, -202}}) {
        EXPECT_EQ(VEVUpdateChat(oid, ""), chatCode);
        EXPECT_EQ(VEVGetChat(oid, me.name), -205);
        EXPECT_EQ(VEVSetShare(oid, 0, 1), -402);
        EXPECT_EQ(VEVGetShareBlock(oid, &values), -405);
        EXPECT_EQ(lastError(), "Fatal: ObjectCheck failed!\nSection VEVGetShareBlock.");
    }
}

TEST_F(Session, ReportsOthersAndFetchesWhatTheirCountersAnnounce)
{
    enter();
    // The app field holds flags 0x0801 and number 9. Positions are in hundredths from an origin of
    // 1000, 2000 and 3000: 249.6 is cut to 249 for x but rounded to 250 for y.
    sayComplex({.app = 0x08010009, .loc = {2.496f, 2.496f, 1}, .chat = "ok"});
    sayComplex({.head = 110, .type = 57, .app = VEV_FLAG_FORGET_CHAT << 16, .chat = "stale"});
    update();
    // A failed enumeration must not use up the news: the look after it still reports the others
    // with kind 1, as on first sight.
    test::heap::failAfter(0);
    EXPECT_EQ(enumerate(), -1);
    look();
    LVObjectData wanted{.objectId = otherWorldId,
                        .number = 9,
                        .area = 3,
                        .flags = 0x0801,
                        .x = 1249,
                        .y = 2250,
                        .z = 3100,
                        .mainBlock = {0xAA},
                        .childBlock = {0xBB}};
    // Compares all bytes of the record, so the members not set in wanted must be zero as well.
    EXPECT_EQ(std::memcmp(&seen[other].record, &wanted, sizeof wanted), 0);
    EXPECT_THAT(seen, ElementsAre(Key(myHead), Pair(other, FieldsAre(_, 0, 1, nullptr)), Key(110)));
    EXPECT_EQ(chatOf(other) + "," + chatOf(110), "ok,");
    uint32_t* values = nullptr;
    EXPECT_EQ(VEVGetShareBlock(other, &values), VEV_OK);
    EXPECT_EQ(*reinterpret_cast<uint8_t*>(values), 0x2A);

    look(250ms);
    EXPECT_THAT(seen[other], FieldsAre(_, 250, 2, &hostRecord));
    EXPECT_THAT(sent().reads(), IsEmpty());
    // The changed chat count makes the client fetch the chat, once. Coordinates that are no usable
    // number fall back to the origin.
    sayMove(1200, 0b0100, {NAN, INFINITY, -1e30f});
    look();
    EXPECT_THAT(sent().reads(), ElementsAre(DataRead{ReadMode::Once, otherChat}));
    EXPECT_EQ(seen[other].kind, 1u);
    EXPECT_TRUE(seen[other].record.x == 1000 && seen[other].record.y == 2000 && seen[other].record.z == 3000);
    sayData(otherChat, hex("00 01") + bytesOf("new"));
    look(40s);
    EXPECT_EQ(chatOf(other), "new");
    EXPECT_EQ(seen[other].age, 0u);

    // Another client's object is not this one's to change.
    wanted.objectId = other;
    sent();
    // Codes joined by | come to zero only if each is zero, so one check covers all three calls.
    EXPECT_EQ(VEVUpdateChat(other, "no") | VEVSetShare(other, 0, 1) | VEVUpdateNetObject(&wanted, nullptr), VEV_OK);
    EXPECT_THAT(sent().types(), IsEmpty());

    sayComplex({.head = 120, .type = 57});
    look();
    EXPECT_EQ(status().area, 7);
    // After a reset the next look treats each object as first seen, with the host's pointer
    // forgotten.
    EXPECT_EQ(VEVResetRemoteObjects(), -3);
    look();
    EXPECT_THAT(seen, Each(Pair(_, FieldsAre(_, 0, 1, nullptr))));

    // The slots still name oids that have passed to objects of the other class.
    remove(otherChat), remove(otherChild);
    // A state now stands where chat was, and a block of 0xFF where the child was. Neither may be
    // read as the other, so childBlock and controller come out as zero.
    say(creation(otherChat, nearType, RealState{}));
    say(creation(otherChild, nearType, DataBlock::of(Bytes(200, 0xFF))));
    sayMove(7, 0b1111);
    look();
    EXPECT_EQ(seen[other].record.childBlock[0], 0);
    EXPECT_EQ(uint32_t{seen[other].record.controller}, 0u);
}

TEST_F(Session, ReportsEachDeletionOnceAndNoGhosts)
{
    enter();
    sayComplex();
    sayComplex({.head = 110});
    look();
    // The oid is taken again before the client updates. The old object must be reported as deleted
    // with its host pointer, and the new one as new without it; 120, which comes and goes between
    // updates, appears nowhere.
    remove(other);
    say(creation(other, nearType, RealState{.orient_type = 60}));
    sayComplex({.head = 120});
    remove(120);
    update();
    enumerateDeleted();
    enumerateDeleted();
    enumerate();
    EXPECT_THAT(gone, ElementsAre(Pair(other, &hostRecord)));
    EXPECT_THAT(seen, ElementsAre(Key(myHead), Pair(other, FieldsAre(_, _, 1, nullptr)), Key(110)));

    // A deletion that the host does not ask about still frees its record.
    remove(110);
    update();
    // The update before this took in the removal; the next one frees the record, a single block.
    const size_t blocks = test::heap::liveBlocks();
    update();
    EXPECT_EQ(test::heap::liveBlocks(), blocks - 1);

    inCallback = [](uint32_t) { return false; };
    enumerate();
    EXPECT_THAT(seen, SizeIs(1));
}

// The sanitizers are the judges of most of this.
TEST_F(Session, SurvivesWhateverACallbackDoes)
{
    // Release has to stay last, because no session can be made after it.
    const std::function<void(uint32_t)> deeds[] = {
        VEVDeleteNetObject,
        [](uint32_t) { VEVResetRemoteObjects(); },
        [](uint32_t) { VEVDisconnect(); },
        [](uint32_t) { VEVRelease(); },
    };
    for (const auto& deed : deeds) {
        for (const bool whenDeleted : {false, true}) {
            if (&deed == &deeds[3] && !whenDeleted)
                continue; // there is only one release
            inCallback = [](uint32_t) { return true; };
            enter();
            sayComplex();
            sayComplex({.head = 110});
            sayVoiceObject(120);
            look();
            // Three deletions are waiting, so the enumeration has more to go through after the
            // deed in its first callback.
            remove(other), remove(120), remove(110);
            update();
            int calls = 0;
            // The comma runs the deed and then returns true, which asks the enumeration to go on.
            inCallback = [&](uint32_t oid) { return deed(oid), ++calls > 0; };
            whenDeleted ? enumerateDeleted() : void(enumerate());
            EXPECT_GT(calls, 0);
            // Replaces the callback before calls goes out of scope, since the old one holds a
            // reference to it.
            inCallback = [](uint32_t) { return true; };
            VEVDisconnect();
            VEVDeleteNetObject(me.objectId);
        }
    }
}

TEST_F(Session, TakesAndGivesUpALock)
{
    enter();
    sayComplex();
    // The lock events name this object of type 2049 as affected, so it has to be known first.
    say(creation(120, 2049, RealState{}));
    look();
    const auto request = [](uint32_t kind) {
        return EventContent{{.timeout = 6, .orient_type = 43, .orient = block("4c040000 0d0c0b0a"), .app = kind},
                            {{120}, 1}};
    };
    // The client's own object needs no lock, and one not held needs no release: these succeed
    // without a message.
    EXPECT_EQ(VEVLockObject(myHead) | VEVUnlockObject(myHead) | VEVUnlockObject(other), VEV_OK);
    EXPECT_EQ(VEVLockObject(other) | VEVLockObject(other), VEV_OK);
    EXPECT_THAT(sent().events(), ElementsAre(request(2)));
    // A request stands for 6 s: at 6000 ms it is not repeated, 1 ms later it is.
    look(6000ms);
    VEVLockObject(other);
    EXPECT_THAT(sent().events(), IsEmpty());
    look(1ms);
    VEVLockObject(other);
    EXPECT_THAT(sent().events(), SizeIs(1));

    sayController(myWorldId);
    look();
    // The second look shows that gaining the lock changes the interest once, not at each
    // enumeration.
    look();
    EXPECT_TRUE(seen[other].record.controlledByMe == 1);
    EXPECT_THAT(sent().interests(), ElementsAre(InterestChange{other, Interest::Express, 0}));
    EXPECT_EQ(VEVUnlockObject(other) | VEVUnlockObject(other), VEV_OK);
    const Sent release = sent();
    EXPECT_THAT(release.events(), ElementsAre(request(1)));
    EXPECT_THAT(release.interests(), ElementsAre(InterestChange{other, Interest::Express, 4}));

    sayController(77);
    look();
    EXPECT_TRUE(seen[other].record.controller == 77 && !seen[other].record.controlledByMe);
    VEVLockObject(other);
    EXPECT_THAT(sent().events(), IsEmpty());

    // After this null, the calls that gave VEV_OK for this same object above return -1.
    VEVUpdateNetObject(&me, nullptr);
    EXPECT_EQ(VEVLockObject(myHead), -1);
    EXPECT_EQ(VEVUnlockObject(myHead), -1);
}

} // namespace
} // namespace vev
