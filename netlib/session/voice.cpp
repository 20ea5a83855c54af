// Sending and receiving voice frames.
#include "netlib/session/voice.h"

#include "netlib/session/complex.h"
#include "platform/bytes.h"

namespace vev {
namespace {

constexpr uint16_t followIntervalMs = 2000;
constexpr uint16_t lingerMs = 3000; // from the last frame until a speaker that has stopped is withdrawn

// The payload: sequence, kind, length, the sender's world id, and the frame.
constexpr size_t voiceHeaderSize = payloadHeaderSize + sizeof(uint8_t) + sizeof(uint32_t);
static_assert(voiceHeaderSize + VEV_MAX_FRAME_SIZE == maxDataSize);

enum class VoiceState { Off, Active, Stopping };

struct Speaker {
    VoiceState state = VoiceState::Off;
    uint32_t objectOid = noOid;
    uint32_t channelOid = noOid;
    uint8_t chatSequence = 0; // of the line that the frames displaced
    uint16_t lastSend = 0;
    uint16_t lastFollow = 0;
} speaker;

struct {
    uint16_t codecId;
    uint32_t maxStreams;
    uint32_t openStreams;
    VEVZelCB callback;
} listener;

uint32_t voiceType()
{
    return VEV_TYPE(session.area, VEV_KIND_VOICE);
}

bool hasRoomForStream()
{
    return listener.openStreams < listener.maxStreams;
}

// ---- Speaking ----

Lookup voiceChannel()
{
    return objectInUse(speaker.channelOid, dataClass);
}

RealState bareVoiceState()
{
    return {.orient_type = KN_ORIENT_2_BYTE, .app = session.main.worldId};
}

RealState wholeVoiceState()
{
    RealState state = bareVoiceState();
    state.orient = blockOf({listener.codecId});
    if (const Lookup main = objectInUse(session.main.oid, realClass))
        state.loc = main->real.loc;
    return state;
}

void VEVZelFollow()
{
    if (speaker.objectOid == noOid || session.main.worldId == 0)
        return;
    if (!level.voiceFollowsWhileSilent && speaker.state != VoiceState::Active)
        return;
    constexpr uint8_t fields = locField | orientField | appField | (level.voiceObjectStartsWhole ? orientTypeField : 0);
    kn_update_real_object_fields(speaker.objectOid, wholeVoiceState(), fields);
    speaker.lastFollow = session.now;
}

int32_t createVoiceObject()
{
    uint32_t oid = noOid;
    if (kn_new_object(realClass, voiceType(), oid) != KN_OK)
        return fail(VEVERR_VOICE, "Fatal: Unable to get KNobjectID for Zel object.\nSection VEVZelActivate.");
    speaker.objectOid = oid;
    if (kn_update_real_object(oid, level.voiceObjectStartsWhole ? wholeVoiceState() : bareVoiceState()) != KN_OK)
        return fail(VEVERR_VOICE, "Fatal: Initial update of Zel object failed.\nSection VEVCreateNetObject.");
    kn_activate(oid);
    return VEV_OK;
}

int32_t announceSpeaker()
{
    if (speaker.objectOid == noOid)
        return createVoiceObject();
    kn_activate(speaker.objectOid);
    if (level.voiceFollowsArea)
        kn_update_object_type(speaker.objectOid, voiceType());
    return VEV_OK;
}

int32_t startSpeaking()
{
    const bool wasOff = speaker.state == VoiceState::Off;
    if (wasOff && announceSpeaker() != VEV_OK)
        return VEVERR_VOICE;
    speaker.state = VoiceState::Active;
    if (wasOff)
        VEVZelFollow();

    if (const Lookup channel = voiceChannel()) {
        auto& payload = channel->data.data;
        if (level.voiceKeepsChatSequence)
            speaker.chatSequence = payload[sequenceByte];
        payload[sequenceByte] = 0;
        payload[kindByte] = voiceKind;
    }
    return VEV_OK;
}

// The channel becomes an empty chat line again, for this client only.
void stopSpeaking()
{
    if (std::exchange(speaker.state, VoiceState::Off) == VoiceState::Off)
        return;
    if (const Lookup channel = voiceChannel()) {
        channel->data.data[sequenceByte] = speaker.chatSequence;
        channel->data.data[kindByte] = chatKind;
        channel->data.size = payloadHeaderSize;
    }
}

void VEVZelDeactivate()
{
    kn_deactivate(speaker.objectOid);
    stopSpeaking();
}

// ---- Listening ----

void VEVZelDataCB(uint32_t /*oid*/, uint32_t size, const uint8_t* payload, uintptr_t /*user*/)
{
    platform::ByteReader in({payload, size});
    in.skip(kindByte);
    const uint8_t kind = in.u8();
    const uint8_t length = in.u8();
    ZelFrame frame{.sender = in.u32le(), .length = length};
    const auto data = in.bytes(length);
    if (!in.ok() || kind != voiceKind || listener.callback == nullptr)
        return;
    std::ranges::copy(data, frame.data);
    listener.callback(&frame);
}

// Whether a failure on the way leaves its text. The enumeration tends to open streams each time it meets them, and
// that fails nothing of the host's: it must not put its texts in place of the host's last failure.
enum class Texts { Left, Withheld };

void leaveText(Texts texts, const char* text)
{
    if (texts == Texts::Left)
        VEVSetLastError(text);
}

// The main object of the client with that world id.
Lookup speakerOf(uint32_t sender)
{
    uint32_t oid = noOid;
    kn_find_oid_by_world_id(sender, oid);
    return sender == 0 ? Lookup{} : objectInUse(oid, realClass);
}

// Acts on each data child of a client's main object that can carry voice. Gives the number for which that succeeded.
size_t forEachChannel(uint32_t sender, Texts texts, const auto& action)
{
    const Lookup head = speakerOf(sender);
    if (!head)
        return 0;

    size_t channels = 0;
    for (size_t slot = 0; slot < head->real.num_dt_children; ++slot) {
        const kn_object* child = dataChildOf(*head, slot);
        if (child == nullptr)
            leaveText(texts, "Error reading data object.\nFunction ZelRemoteStreamOpen");
        else if (kindOf(child->data) == chatKind || kindOf(child->data) == voiceKind)
            channels += action(child->hdr.oid);
    }
    return channels;
}

bool subscribe(uint32_t channel, Texts texts)
{
    const bool subscribed = kn_read_data_object_duo(channel, VEVZelDataCB, 0) == KN_OK;
    if (!subscribed)
        leaveText(texts, "Error registering data object for voice streaming.\nFunction ZelRemoteStreamOpen");
    return subscribed;
}

// False while the speaker's complex has not arrived. Once it has, the stream counts as open whatever its channels
// gave, and the enumeration subscribes to the rest as they come.
bool ZelRemoteStreamOpen(uint32_t sender)
{
    if (!speakerOf(sender))
        return false;
    forEachChannel(sender, Texts::Left, [](uint32_t channel) { return subscribe(channel, Texts::Left); });
    return true;
}

// A channel can come late, or go and come back: a speaker can leave sight while its voice object stays, and the
// subscription went with the old channel.
void renewSubscriptions(uint32_t sender)
{
    forEachChannel(sender, Texts::Withheld, [](uint32_t channel) {
        return updateReads().find(channel) != nullptr || subscribe(channel, Texts::Withheld);
    });
}

bool hasOpenStream(uint32_t sender)
{
    const auto isItsStream = [sender](const kn_object& object) {
        return object.hdr.client_data == voiceMark && object.real.app == sender;
    };
    return findObject(isItsStream) != nullptr;
}

void unmarkStream(kn_object& voiceObject, uintptr_t word)
{
    voiceObject.hdr.client_data = word;
    if (listener.openStreams > 0)
        --listener.openStreams;
}

} // namespace

void configureVoice(const VEVInitData& init)
{
    listener.codecId = init.voiceCodecId;
    listener.maxStreams = init.maxVoiceStreams;
}

void setVoiceCallback(VEVZelCB callback)
{
    listener.callback = callback;
}

void getVoiceStatus(uint32_t* status)
{
    status[VEV_VOICE_OPEN_STREAMS] = listener.openStreams;
    status[VEV_VOICE_HAS_ROOM] = hasRoomForStream();
    status[VEV_VOICE_IS_ACTIVE] = speaker.state == VoiceState::Active;
}

void setVoiceChannel(uint32_t chatChildOid)
{
    speaker.channelOid = chatChildOid;
}

int32_t activateVoice(uint32_t on)
{
    if (on == 0 && speaker.state == VoiceState::Active)
        speaker.state = VoiceState::Stopping;
    if (on != 1)
        return VEV_OK;
    if (!hasRoomForStream())
        return VEVERR_VOICE_BUSY;
    return speaker.state == VoiceState::Active || session.main.worldId == 0 ? VEV_OK : startSpeaking();
}

int32_t sendVoiceFrame(const ZelFrame& frame)
{
    constexpr const char* notSent = "Error updating DataObject with Zel Data.\nSection VEVZelDataSend";
    if (speaker.objectOid == noOid || session.main.worldId == 0)
        return VEV_OK;
    // Every listener would take it for the end of this client's stream, while the stream went on.
    if (frame.length == 0)
        return fail(VEVERR_VOICE, "A Zel frame of 0 bytes would end the stream.\nSection VEVZelDataSend");
    static_assert(VEV_MAX_FRAME_SIZE == 193, "the text names the size");
    if (frame.length > VEV_MAX_FRAME_SIZE)
        return fail(VEVERR_VOICE, "Zel frame longer than 193 bytes, not sent.\nSection VEVZelDataSend");
    if (speaker.state != VoiceState::Active && activateVoice(1) != VEV_OK)
        return VEVERR_VOICE_BUSY;
    const Lookup channel = voiceChannel();
    if (!channel)
        return VEV_OK;

    auto& payload = channel->data.data;
    platform::ByteWriter out(payload);
    out.u8(static_cast<uint8_t>(payload[sequenceByte] + 1));
    out.u8(voiceKind);
    out.u8(static_cast<uint8_t>(frame.length));
    out.u32le(session.main.worldId);
    out.bytes({frame.data, frame.length});
    if (!sendPayload(*channel, out.position()))
        return fail(VEVERR_VOICE, notSent);
    speaker.lastSend = session.now;
    return VEV_OK;
}

void runVoiceTimers()
{
    if (VEVTimeDiff16(speaker.lastFollow, session.now) > followIntervalMs)
        VEVZelFollow();
    if (speaker.state == VoiceState::Stopping && VEVTimeDiff16(speaker.lastSend, session.now) > lingerMs)
        VEVZelDeactivate();
}

uint32_t abandonVoice()
{
    stopSpeaking();
    return std::exchange(speaker, {}).objectOid;
}

// One whose speaker's complex has not arrived yet is left for the next enumeration.
void openVoiceStreamIfWanted(kn_object& object)
{
    if (object.hdr.client_data == voiceMark)
        return renewSubscriptions(object.real.app);
    const bool wanted = object.hdr.type == voiceType() && object.hdr.client_data == 0 && object.hdr.owner != 0 &&
                        leadingShort(object.real.orient) == listener.codecId;
    if (wanted && hasRoomForStream() && ZelRemoteStreamOpen(object.real.app)) {
        object.hdr.client_data = voiceMark;
        ++listener.openStreams;
    }
}

size_t ZelRemoteStreamClose(kn_object& voiceObject)
{
    unmarkStream(voiceObject, deletedMark);
    // The speaker may have started again at once, and been given a new stream on the same channel.
    const uint32_t sender = voiceObject.real.app;
    const bool stillHeard = hasOpenStream(sender);
    return forEachChannel(sender, Texts::Left, [stillHeard](uint32_t channel) {
        if (!stillHeard && kn_read_data_object_duo(channel, nullptr, 0) != KN_OK)
            VEVSetLastError("Error de-registering data object for voice streaming.\nFunction ZelRemoteStreamClose");
        return true;
    });
}

void endVoiceStream(kn_object& voiceObject)
{
    const ZelFrame end{.sender = voiceObject.real.app};
    const size_t channels = ZelRemoteStreamClose(voiceObject);
    const size_t endFrames = (level.endsEachVoiceChannel ? channels : 0) + 1;
    for (size_t i = 0; i < endFrames && listener.callback != nullptr; ++i)
        listener.callback(&end);
}

void resetVoiceStream(kn_object& voiceObject)
{
    if (voiceObject.hdr.type == voiceType() && !voiceObject.hdr.deletedByServer)
        unmarkStream(voiceObject, 0);
}

void forgetVoice()
{
    if (const Lookup voiceObject = objectInUse(abandonVoice(), realClass))
        kn_delete_object_no_send(voiceObject->hdr.oid);
    listener.openStreams = 0;
}

} // namespace vev
