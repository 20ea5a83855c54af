// Writing and reading the chat line and the shared values.
#include "netlib/session/chat_and_shares.h"

#include "netlib/session/net_objects.h"
#include "platform/bytes.h"

#include <cstring>

namespace vev {
namespace {

constexpr size_t maxChatSent = 197;

struct ChildRole {
    uint8_t kind;
    // A child of the right kind but with a smaller payload is passed over. A chat child may be
    // empty beyond its header; a share child needs at least one byte more.
    uint32_t leastSize;
    int32_t errorCode;
    const char* absentText;
};

constexpr ChildRole chatRole{chatKind, payloadHeaderSize, VEVERR_CHAT,
                             "Unable to update chat-data object, no data child available.\nSection VEVUpdateChat."};
constexpr ChildRole shareRole{shareKind, payloadHeaderSize + 1, VEVERR_SHARE,
                              "Unable to update share-data object, no data child available.\nSection VEVUpdateChat."};

struct FoundChild {
    kn_object* child = nullptr; // null after a failure, which is the role's error
    // Also selects the child's counter within childCounters.
    size_t slot = 0;
};

FoundChild findChild(const kn_object& head, const ChildRole& role)
{
    for (size_t slot = 0; slot < head.real.num_dt_children; ++slot) {
        kn_object* child = dataChildOf(head, slot);
        // A missing child ends the search, even if a later slot would match, and the role's text
        // is not set. Callers return the role's error code either way.
        if (child == nullptr)
            return {};
        if (kindOf(child->data) == role.kind && child->data.size >= role.leastSize)
            return {child, slot};
    }
    VEVSetLastError(role.absentText);
    return {};
}

void advanceCounter(NWObject& record, size_t slot)
{
    VEVSetCounter2(record.childCounters, slot, counterOf(record.childCounters, slot) + 1);
}

void takePayload(const NetObject& object, kn_data_part& payload, Sighting sighting)
{
    // A payload without a body leaves the record's chat and share block as they are.
    if (payload.size <= payloadHeaderSize)
        return;
    // Evaluated at each call, so it follows a change of payload.size. When the flag below cuts a
    // payload of header plus 5 bytes to the header alone, the body becomes empty and the record's
    // chat is cleared.
    const auto body = [&payload] { return std::span(payload.data).first(payload.size).subspan(payloadHeaderSize); };
    if (kindOf(payload) == chatKind) {
        if (sighting == Sighting::First && (flagsOf(*object.head) & VEV_FLAG_FORGET_CHAT) != 0)
            payload.size = payloadHeaderSize;
        platform::setFieldText(object.record->chat, platform::ByteReader(body()).text(body().size()));
    } else if (kindOf(payload) == shareKind) {
        // At any sighting: the child may have come after its head, and the head may never change again.
        object.record->shareBlock = reinterpret_cast<uint32_t*>(body().data());
    }
}

void askIfChanged(const NetObject& object, const kn_object& child, size_t slot)
{
    uint8_t& known = object.record->childCounters;
    const uint8_t announced = counterOf(object.head->real.orient[countersByte], slot);
    // Tests for any difference, not for a greater value, so a counter that has wrapped still
    // counts as news.
    if (announced == counterOf(known, slot))
        return;
    kn_read_data_object_d(child.hdr.oid, nullptr, 0);
    // Noted as soon as the read is asked for, so that the same announcement does not cause another
    // read at the next sighting.
    VEVSetCounter2(known, slot, announced);
}

} // namespace

int32_t updateChat(uint32_t oid, const char* text)
{
    if (!session.connected())
        return VEV_OK;
    const NetObject object = checkedNetObject(oid, "VEVUpdateChat");
    // VEVERR_CHAT means that no object in use has this oid; VEVERR_FAILED, that one has but it did
    // not pass the check.
    if (!object)
        return objectInUse(oid) ? VEVERR_FAILED : VEVERR_CHAT;
    NWObject& record = *object.record;
    if (!record.controlledByMe)
        return VEV_OK;
    const FoundChild found = findChild(*object.head, chatRole);
    if (found.child == nullptr)
        return chatRole.errorCode;

    // A text of 250 characters is cut to its first 197. The text must not be null and must end in
    // a zero.
    const std::string_view line = std::string_view(text).substr(0, maxChatSent);
    auto& payload = found.child->data.data;
    // Makes the payload differ from the last one even when the same line is sent twice.
    ++payload[sequenceByte];
    std::ranges::copy(line, payload.begin() + payloadHeaderSize);
    platform::setFieldText(record.chat, line);
    // The size leaves out what an earlier, longer line left in the buffer: after "hello", the line
    // "hi" goes out as 2 bytes beyond the header, without a terminator.
    if (!sendPayload(*found.child, payloadHeaderSize + line.size()))
        return fail(VEVERR_CHAT,
                    "Unable to update chat-data object, kn_update returned error.\nSection VEVUpdateChat.");
    // Until chatDirty is cleared, further lines do not advance the counter again: two lines before
    // the head's update count as one change.
    if (!std::exchange(record.chatDirty, true))
        advanceCounter(record, found.slot);
    return VEV_OK;
}

int32_t getChat(uint32_t oid, char* text)
{
    if (text == nullptr)
        return VEVERR_GET_CHAT;
    *text = '\0';
    if (!session.connected())
        return VEV_OK;
    const NetObject object = checkedNetObject(oid, "VEVGetChat");
    if (!object)
        return VEVERR_GET_CHAT;
    const char* line = object.record->chat.data();
    // Copies the terminator too. The caller's buffer must have room for the longest line the
    // record can hold.
    std::memcpy(text, line, std::strlen(line) + 1);
    return VEV_OK;
}

int32_t setShare(uint32_t oid, uint32_t index, uint32_t value)
{
    if (!session.connected())
        return VEV_OK;
    const NetObject object = checkedNetObject(oid, "VEVGetShareBlock");
    if (!object)
        return VEVERR_SHARE;
    static_assert(VEV_SHARE_VALUES == 8, "the text names the indices");
    // Checked before control, so a bad index is an error even for another client's object.
    if (index >= VEV_SHARE_VALUES)
        return fail(VEVERR_SHARE, "Share index must be 0 to 7.\nSection VEVSetShare.");
    if (!object.record->controlledByMe)
        return VEV_OK;
    const FoundChild found = findChild(*object.head, shareRole);
    if (found.child == nullptr)
        return shareRole.errorCode;

    // Index 3 lies 12 bytes beyond the header. The value is written straight into the child's
    // payload; sending is left to VEVFlushShare, so several changes can travel together.
    const auto field = std::span(found.child->data.data).subspan(payloadHeaderSize + index * sizeof value);
    if (level.resendsEqualShares || platform::ByteReader(field).u32le() != value) {
        platform::ByteWriter(field).u32le(value);
        object.record->shareDirty = true;
    }
    return VEV_OK;
}

int32_t getShareBlock(uint32_t oid, uint32_t*& values)
{
    // Without a connection the result is VEV_OK with a null pointer, so callers must test the
    // pointer as well.
    values = nullptr;
    if (!session.connected())
        return VEV_OK;
    const NetObject object = checkedNetObject(oid, "VEVGetShareBlock");
    if (!object)
        return VEVERR_SHARE_BLOCK;
    // Points into the data child's payload, not to a copy, so it must not be used once that child
    // is gone.
    values = object.record->shareBlock;
    return VEV_OK;
}

int32_t VEVFlushShare(const NetObject& object)
{
    if (!object.record->shareDirty || !object.record->controlledByMe)
        return VEV_OK;
    const FoundChild found = findChild(*object.head, shareRole);
    if (found.child == nullptr)
        return shareRole.errorCode;
    // Sends the full block, whichever values changed. The counter advances only after a successful
    // send. shareDirty stays set, so another call before it is cleared sends and counts again.
    if (!sendPayload(*found.child, sharePayloadSize))
        return fail(VEVERR_SHARE,
                    "Unable to update share-data object, kn_updaete returned error.\nSection VEVUpdateChat.");
    advanceCounter(*object.record, found.slot);
    return VEV_OK;
}

void refreshDataChildren(const NetObject& object, Sighting sighting)
{
    // While a chat line waits for its update, this client's counters are ahead of the head's and must stay so.
    const bool countersAhead = object.record->chatDirty;
    for (size_t slot = 0; slot < object.head->real.num_dt_children; ++slot) {
        kn_object* child = dataChildOf(*object.head, slot);
        if (child == nullptr)
            continue;
        takePayload(object, child->data, sighting);
        // The payload is taken at every sighting, but counters are compared only when the head has
        // changed. If this client's counter were at 3 and the head's still at 2, askIfChanged
        // would set it back to 2 and the waiting line would go unannounced.
        if (sighting != Sighting::Unchanged && !countersAhead)
            askIfChanged(object, *child, slot);
    }
}

} // namespace vev
