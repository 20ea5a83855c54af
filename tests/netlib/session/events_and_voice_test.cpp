// System events and voice streams.
#include "tests/netlib/session/fixture.h"

namespace vev {
namespace {

TEST_F(Session, SendsAndReceivesEventsOfEverySize)
{
    enter();
    const Bytes data(37, 0x55);
    // An event's data travels in the orientation block, so 36 bytes is the most it can carry and
    // 37 are refused.
    EXPECT_EQ(VEVSendSystemEvent(3, data.data(), 37, nearType, 0), -1);
    EXPECT_EQ(VEVSendSystemEvent(3, data.data(), 36, nearType, myHead), VEV_OK);
    EXPECT_EQ(VEVSendSystemEvent(9, nullptr, 0, nearType, 0), VEV_OK);
    // The orientation type carries the length: 36 bytes give 35 + 36 = 71, and no data gives 35.
    // The event for myHead takes that object's place, the one for receiver 0 keeps the default.
    EventContent full{{.timeout = 6, .loc = {2.5, 0, 0}, .orient_type = 71, .app = 3}};
    full.state.orient.fill(0x55);
    EXPECT_THAT(sent().events(), ElementsAre(full, EventContent{{.timeout = 6, .orient_type = 35, .app = 9}}));

    uint32_t oid = other;
    // Of these five only the first two reach the callback: type 37 means 2 bytes and 35 means
    // none. Types below 35 are no event length, and the last has 2 instead of 3 as its app.
    for (const auto& [type, kind] : {std::pair<uint8_t, uint32_t>{37, 3}, {35, 3}, {34, 3}, {0, 3}, {37, 2}})
        say(creation(oid++, nearType, EventContent{{.orient_type = type, .orient = {1, 2}, .app = kind}}));
    update();
    EXPECT_THAT(events, ElementsAre(Bytes{1, 2}, Bytes{}));

    // Sends go on when what was taken for the session manager has left.
    say(creation(120, 2049, RealState{}));
    look();
    remove(120);
    look();
    look();
    EXPECT_EQ(VEVSendSystemEvent(3, nullptr, 0, nearType, 0), VEV_OK);
}

TEST_F(Session, KeepsItsEventsWithinTheCapAndRecyclesThem)
{
    enter();
    const auto flood = [this] {
        // Sends beyond the cap still return VEV_OK, so only the creations that the peer hears tell
        // how many events really went out.
        for (int i = 0; i < 30; ++i)
            EXPECT_EQ(VEVSendSystemEvent(3, nullptr, 0, nearType, 0), VEV_OK);
        std::vector<uint32_t> oids;
        for (const ObjectCreate& event : sent().creates())
            oids.push_back(event.id);
        return oids;
    };
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(VEVSendSystemEvent(3, nullptr, 0, nearType, 150), -1) << "no such receiver, and no place lost";
    const auto first = flood();
    ASSERT_THAT(first, SizeIs(27));
    // An event's place comes back 1500 ms after it was sent: at 1499 ms nothing goes out, and 1 ms
    // later the same 27 oids are used again.
    look(1499ms);
    EXPECT_THAT(flood(), IsEmpty());
    look(1ms);
    EXPECT_THAT(flood(), UnorderedElementsAreArray(first));

    // The server's deletion of an event still in use frees its place early. The other 26 are only
    // 10 ms old, so the flood gets exactly one through.
    remove(first[0]);
    look();
    enumerateDeleted();
    EXPECT_THAT(flood(), SizeIs(1));

    // One that the server deletes while it waits in the buffer is not used again.
    look(2s);
    remove(first[1]);
    look();
    EXPECT_THAT(flood(), AllOf(SizeIs(27), Not(Contains(first[1]))));

    // Leaving the area deletes the 27 events still out and frees their places at once, without the
    // 1500 ms.
    look();
    VEVSetSessionArea(4);
    EXPECT_THAT(sent().deletes(), SizeIs(27));
    EXPECT_THAT(flood(), SizeIs(27));
}

TEST_F(Session, SendsVoiceThroughItsChatChild)
{
    enter();
    // Before activation a frame is accepted but goes nowhere, so a host may speak without checking
    // the state first.
    EXPECT_EQ(speak(2), VEV_OK);
    EXPECT_THAT(sent().types(), IsEmpty());
    VEVZelActivate(1);
    EXPECT_EQ(speak(2), VEV_OK);
    // The length must be refused before any data is read, as the frame does not hold that many
    // bytes.
    for (const uint16_t tooLong : {uint16_t{194}, uint16_t{UINT16_MAX}}) {
        EXPECT_EQ(speak(tooLong), -502);
        EXPECT_EQ(lastError(), "Zel frame longer than 193 bytes, not sent.\nSection VEVZelDataSend");
    }
    EXPECT_EQ(speak(0), -502) << "to the listeners, a frame of 0 bytes is the end of the stream";
    EXPECT_EQ(lastError(), "A Zel frame of 0 bytes would end the stream.\nSection VEVZelDataSend");
    EXPECT_EQ(speak(193), VEV_OK);
    // The first byte counts the frames sent; the refused ones used up no number, so 01 is followed
    // by 02. The third is the length (c1 is 193), then comes myWorldId with its lowest byte first.
    EXPECT_THAT(sent().data(), ElementsAre(payload(myChat, hex("01 04 02 0d0c0b0a 7777")),
                                           payload(myChat, hex("02 04 c1 0d0c0b0a") + Bytes(193, 0x77))));
    // The chat child is carrying the voice stream, so text for it is refused meanwhile.
    EXPECT_EQ(VEVUpdateChat(myHead, "busy"), -202);

    // Switching off leaves the voice object in place. A frame with data makes the stream active
    // again without a new activation, an empty one does not.
    VEVZelActivate(0);
    look(3000ms);
    EXPECT_EQ(voiceStatus()[VEV_VOICE_IS_ACTIVE], 0u);
    speak(0);
    EXPECT_EQ(voiceStatus()[VEV_VOICE_IS_ACTIVE], 0u);
    speak(1);
    EXPECT_EQ(voiceStatus()[VEV_VOICE_IS_ACTIVE], 1u);
    look(4s);
    EXPECT_THAT(sent().types(), Each(AnyOf(Oum, Dou, Time))) << "the voice object has stayed all along";
}

TEST_F(Session, HearsAsManyStreamsAsItHasRoomFor)
{
    enter();
    sayVoiceObject(130);
    // The codec bytes 08 05 differ from the session's 0x0507, so this object must not add a
    // stream.
    sayVoiceObject(131, otherWorldId, "08 05");
    look();
    EXPECT_EQ(voiceStatus()[VEV_VOICE_OPEN_STREAMS], 0u) << "the speaker's complex has not come yet";
    sayComplex({.chat = "a line of text"});
    look();
    EXPECT_THAT(sent().reads(), ElementsAre(DataRead{ReadMode::Subscribe, otherChat}));

    // Only the first is delivered. The second claims 3 bytes but holds 2, the third ends before
    // its sender, and the fourth has 01 where voice has 04. The sender 4c040000 is 0x44c, or 1100,
    // which is otherWorldId.
    for (const char* bytes : {"01 04 02 4c040000 aabb", "02 04 03 4c040000 aabb", "03 04 00", "04 01 02 4c040000 aabb"})
        sayData(otherChat, hex(bytes));
    // These bring voice objects 114 and 124. With 130 that makes three speakers for two streams,
    // so one has to wait.
    for (const uint32_t head : {110, 120}) {
        sayComplex({.head = head});
        sayVoiceObject(head + 4, 1000 + head);
    }
    look();
    EXPECT_THAT(frames, ElementsAre(Frame{otherWorldId, {0xAA, 0xBB}}));
    EXPECT_EQ(voiceStatus(), (std::array{2u, 0u, 0u}));
    EXPECT_EQ(VEVZelActivate(1), -501);

    // A marked object has no record to follow or to free.
    void* user = nullptr;
    EXPECT_EQ(VEVGetObjDataFromLocalID(130, &user), -1);
    EXPECT_EQ(VEVLockObject(130), -1);
    VEVResetRemoteObjects();
    EXPECT_EQ(voiceStatus()[VEV_VOICE_OPEN_STREAMS], 0u);
    // Once 114 has gone, the speaker of 124 gets its place, which keeps the count at two.
    remove(114);
    look();
    look();
    EXPECT_EQ(voiceStatus()[VEV_VOICE_OPEN_STREAMS], 2u);

    look();
    VEVSetSessionArea(5);
    // Cleared after the change of area, so that the two empty frames expected below come from the
    // look that takes in the text and the removal.
    frames.clear();
    sayData(otherChat, hex("00 01") + bytesOf("a line of text"));
    remove(130);
    look();
    EXPECT_THAT(frames, AllOf(SizeIs(2), Each(Frame{otherWorldId, {}})));
    EXPECT_THAT(sent().reads(), Contains(DataRead{ReadMode::Unsubscribe, otherChat}));
    EXPECT_EQ(VEVDeleteNetObject(124), -103);
    EXPECT_EQ(voiceStatus()[VEV_VOICE_OPEN_STREAMS], 0u);
}

TEST_F(Session, GoesOnHearingASpeakerWhoStartsAgainAtOnce)
{
    enter();
    sayComplex();
    sayVoiceObject(130);
    look();
    // The old voice object's end and the new one's start arrive in the same update, so the
    // speaker's stream must pass from 130 to 131.
    remove(130);
    sayVoiceObject(131);
    look();
    sayData(otherChat, hex("01 04 01 4c040000 aa"));
    look();
    EXPECT_EQ(frames.back(), (Frame{otherWorldId, {0xAA}}));
    EXPECT_EQ(voiceStatus()[VEV_VOICE_OPEN_STREAMS], 1u);
}

TEST_F(Session, HearsASpeakerWhoComesBackIntoSight)
{
    enter();
    sayComplex();
    sayVoiceObject(130);
    look();
    // The voice object 130 is left alone; only the complex with its channel goes.
    for (const uint32_t oid : {other, otherShare, otherChat, otherChild})
        remove(oid);
    look();
    look();
    // Drops what was sent so far, so that the subscription checked below can only be the one made
    // on the speaker's return.
    sent();

    sayComplex();
    look();
    sayData(otherChat, hex("01 04 01 4c040000 aa"));
    look();
    EXPECT_THAT(sent().reads(), ElementsAre(DataRead{ReadMode::Subscribe, otherChat}));
    EXPECT_THAT(frames, ElementsAre(Frame{otherWorldId, {0xAA}}));
    EXPECT_EQ(voiceStatus()[VEV_VOICE_OPEN_STREAMS], 1u);
}

// Every enumeration tends to the streams: one whose channel has gone, and one that came when its channel had gone.
TEST_F(Session, KeepsTheTextOfTheHostsLastFailureWhileItWaitsForAChannel)
{
    constexpr uint32_t second = 110;
    constexpr uint32_t secondChat = second + 2;
    enter();
    sayComplex();
    sayComplex({.head = second});
    sayVoiceObject(130);
    look();
    remove(otherChat), remove(secondChat);
    look();
    look();
    // This voice object comes when its speaker's chat object has already gone, while the stream of
    // 130 lost its channel after it had opened.
    sayVoiceObject(134, 1000 + second);
    look();

    // A failure of the host's own call sets the text. The two looks after it let the streams try
    // for their channels, which must not replace that text.
    EXPECT_EQ(VEVCreateNetObject(nullptr, nullptr, 0), VEVERR_FAILED);
    const std::string failure = lastError();
    look();
    look();
    EXPECT_EQ(lastError(), failure);

    sent();
    // Only the chat objects come again, under their old oids, without a new child update; that has
    // to be enough for both streams to subscribe.
    say(creation(otherChat, nearType, DataBlock::of(hex("00 01"))));
    say(creation(secondChat, nearType, DataBlock::of(hex("00 01"))));
    look();
    EXPECT_THAT(sent().reads(), UnorderedElementsAre(DataRead{ReadMode::Subscribe, otherChat},
                                                     DataRead{ReadMode::Subscribe, secondChat}));
    sayData(otherChat, hex("01 04 01 4c040000 aa"));
    sayData(secondChat, hex("01 04 01 56040000 bb"));
    look();
    EXPECT_THAT(frames, ElementsAre(Frame{otherWorldId, {0xAA}}, Frame{1000 + second, {0xBB}}));
    EXPECT_EQ(voiceStatus()[VEV_VOICE_OPEN_STREAMS], 2u);
    EXPECT_EQ(lastError(), failure);
}

TEST_F(Session, StopsSpeakingWhenItsMainObjectIsDeleted)
{
    enter();
    VEVZelActivate(1);
    // What enter() caused has been dropped already, so the first creation heard here is that of
    // the voice object.
    const uint32_t voiceObject = sent().creates().at(0).id;
    EXPECT_EQ(VEVDeleteNetObject(myHead), VEV_OK);
    EXPECT_THAT(sent().deletes(), UnorderedElementsAre(voiceObject, myHead, myChat, myShare, myChild));
    EXPECT_EQ(voiceStatus()[VEV_VOICE_IS_ACTIVE], 0u);
    // With the main object gone, speaking is as it was before activation: accepted, but nothing is
    // sent.
    EXPECT_EQ(speak(1), VEV_OK);
    EXPECT_THAT(sent().types(), IsEmpty());
}

} // namespace
} // namespace vev
