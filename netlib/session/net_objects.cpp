// Building a complex from the host's record, and keeping it in step.
#include "netlib/session/net_objects.h"

#include "netlib/session/areas.h"
#include "netlib/session/chat_and_shares.h"
#include "netlib/session/deletion.h"
#include "netlib/session/locks.h"
#include "netlib/session/voice.h"

#include <cstdio>
#include <cstring>

namespace vev {
namespace {

constexpr int flagsShift = 16; // in the head's app word, above the number
// The flags that the host may still change after creation. sendHead takes the others from the head
// as it stands.
constexpr uint32_t changeableFlags = 0x00FF;

uint32_t appWord(uint32_t flags, uint16_t number)
{
    // Flags 3 and number 7 give 0x00030007. Flags above the low 16 bits are shifted out.
    return flags << flagsShift | number;
}

RealState stateWithBlock(uint8_t orientType, std::span<const uint8_t> block)
{
    // The bytes after the block stay 0. The block must not be longer than the orientation, since
    // the copy does not check.
    RealState state{.orient_type = orientType};
    std::ranges::copy(block, state.orient.begin());
    return state;
}

RealState headState(const LVObjectData& data, uint32_t flags)
{
    // The flags come as an argument because sendHead passes a mixture of old and new ones, not
    // those of the record.
    RealState state = stateWithBlock(headOrientation, data.mainBlock);
    state.loc = engineLocation(data);
    state.app = appWord(flags, data.number);
    return state;
}

RealState childState(const LVObjectData& data)
{
    return stateWithBlock(childOrientation, data.childBlock);
}

bool holdsBlock(const kn_object& object, std::span<const uint8_t> block)
{
    // Compares as many bytes as the block has; what the object holds beyond them is not looked at.
    return std::equal(block.begin(), block.end(), object.real.orient.begin());
}

// ---- Creation ----

void generateName(LVObjectData& data)
{
    // Sized by the longest name possible, with its closing zero.
    std::array<char, sizeof "_LVSO65535_-2147483648"> name{};
    // A global name leaves out the area, so number 12 is "_LVSO12" everywhere and can exist once.
    // Otherwise it is "_LVSO12_3" in area 3 and can exist again in area 4.
    if (data.globalName != 0)
        std::snprintf(name.data(), name.size(), "_LVSO%i", data.number);
    else
        std::snprintf(name.data(), name.size(), "_LVSO%i_%i", data.number, static_cast<int>(session.area));
    platform::setFieldText(data.name, name.data());
}

// It has no type until the name is granted, so that no other client sees it before.
int32_t createNamedHead(LVObjectData& data, uint32_t& oid)
{
    generateName(data);
    // Set before the head is announced, so that the flag is in the first state sent.
    data.flags |= VEV_FLAG_HAS_NAME;
    if (const int32_t result = kn_new_named_object(data.name, realClass, 0, oid); result != KN_OK) {
        kn_delete_object(oid);
        return fail(
            VEVERR_OBJECT_CREATE,
            result == KN_NAME_TAKEN
                ? "Named object allready exists."
                : "Fatal: kn_new_named_object returned error (not KN_NAME_TAKEN).\nSection VEVCreateNetObject.");
    }
    if (kn_update_object_type(oid, data.type) != KN_OK)
        return fail(VEVERR_OBJECT_CREATE,
                    "Fatal: kn_update_object_type returned error (On main object).\nSection VEVCreateNetObject.");
    return VEV_OK;
}

int32_t createPlainHead(LVObjectData& data, uint32_t& oid)
{
    // Clears what an earlier use of the host's record may have left, as this object has no name.
    data.name[0] = '\0';
    if (kn_new_object(realClass, data.type, oid) != KN_OK)
        return fail(VEVERR_OBJECT_CREATE, "Fatal: kn_new_object returned error.\nSection VEVCreateNetObject.");
    return VEV_OK;
}

int32_t attachOwnRecord(uint32_t oid, void* userData)
{
    const Lookup head = objectInUse(oid, realClass);
    if (!head)
        return fail(VEVERR_OBJECT_CREATE,
                    "Fatal: Unable to get KNobjectp for main object.\nSection VEVCreateNetObject.");
    detachRecord(*head); // an enumeration may have met it during the wait for its name
    NWObject* record = attachRecord(*head);
    if (record == nullptr)
        return fail(VEVERR_OBJECT_CREATE,
                    "Fatal: Unable to allocate object system memory.\nSection VEVCreateNetObject.");
    record->userData = userData;
    record->isLocal = true;
    // The main object belongs to this client from the start. Any other begins without control,
    // even though it was created here, and has to be locked. session.main.oid must therefore be
    // set before this call.
    record->controlledByMe = record->wasControlledByMe = oid == session.main.oid;
    return VEV_OK;
}

int32_t announceHead(uint32_t oid, const LVObjectData& data)
{
    // The state goes in before the activation, so a plain object has its place and number when it
    // becomes active.
    if (kn_update_real_object(oid, headState(data, data.flags)) != KN_OK)
        return fail(VEVERR_OBJECT_UPDATE, "Fatal: Initial update failed on LVObject.\nSection VEVCreateNetObject.");
    if (!level.engineMovesObjects)
        kn_set_dr_method(oid, DR_CUSTOM);
    // A named head is not activated here: it already became visible to others when createNamedHead
    // gave it its type.
    if ((data.flags & VEV_FLAG_NAMED) == 0 && kn_activate(oid) != KN_OK)
        return fail(VEVERR_OBJECT_UPDATE, "Fatal: Activation failed on LVObject.\nSection VEVCreateNetObject.");
    return VEV_OK;
}

int32_t failForChild(int32_t code, const char* step, const char* child)
{
    std::array<char, VEV_ERROR_TEXT_SIZE> text{};
    // Gives a text such as "Fatal: Activation of RealChild failed.", cut off if it is longer than
    // the buffer.
    std::snprintf(text.data(), text.size(), "Fatal: %s of %s failed.\nSection VEVCreateNetObject.", step, child);
    return fail(code, text.data());
}

struct DataChild {
    const char* name;
    uint8_t kind;
    // The length of the first payload. The chat child starts with the bare header, the share child
    // with its whole payload.
    size_t size;
};

constexpr DataChild chatChild{"Chat DataChild", chatKind, payloadHeaderSize};
constexpr DataChild shareChild{"Share DataChild", shareKind, sharePayloadSize};

int32_t createDataChild(const DataChild& child, uint32_t type, uint32_t& oid)
{
    if (kn_new_object(dataClass, type, oid) != KN_OK)
        return failForChild(VEVERR_CHILD_CREATE, "Creation", child.name);
    if (kn_activate(oid) != KN_OK)
        return failForChild(VEVERR_CHILD_UPDATE, "Activation", child.name);
    // A leading 0, the kind, and zeros for the rest. Both children use the same array and send as
    // much of it as their size says.
    const std::array<uint8_t, sharePayloadSize> payload{0, child.kind};
    if (kn_update_data_object(oid, std::span(payload).first(child.size)) != KN_OK)
        return failForChild(VEVERR_CHILD_UPDATE, "Initial update", child.name);
    return VEV_OK;
}

int32_t createDataChildren(uint32_t head, uint32_t type)
{
    uint32_t chat = noOid;
    uint32_t share = noOid;
    if (const int32_t result = createDataChild(chatChild, type, chat); result != VEV_OK)
        return result;
    // The main object's chat child also serves as the voice channel, so it is handed over as soon
    // as it exists.
    if (head == session.main.oid)
        setVoiceChannel(chat);
    if (const int32_t result = createDataChild(shareChild, type, share); result != VEV_OK)
        return result;
    if (kn_set_dt_children(head, std::array{share, chat}) != KN_OK)
        return failForChild(VEVERR_CHILD_ATTACH, "Attachment", "DataChilds");
    return VEV_OK;
}

int32_t createRealChild(uint32_t head, const LVObjectData& data, uint32_t& oid)
{
    if (kn_new_object(realClass, data.type, oid) != KN_OK)
        return failForChild(VEVERR_OBJECT_CREATE, "Creation", "RealChild");
    // Written straight into the engine's object before it is activated. VEVGetController tells a
    // child from a head by this field.
    objectInUse(oid)->real.parent_id = head;
    kn_update_real_object(oid, childState(data));
    if (kn_activate(oid) != KN_OK)
        return failForChild(VEVERR_CHILD_UPDATE, "Activation", "RealChild");
    if (kn_set_real_children(head, std::array{oid}) != KN_OK)
        return failForChild(VEVERR_CHILD_ATTACH, "Attachment", "RealChild");
    return VEV_OK;
}

int32_t createHead(LVObjectData& data, void* userData, uint32_t& oid)
{
    int32_t result = (data.flags & VEV_FLAG_NAMED) != 0 ? createNamedHead(data, oid) : createPlainHead(data, oid);
    // Kept even when the creation failed, as long as the engine gave an oid.
    if (oid != noOid)
        data.objectId = oid;
    if (result != VEV_OK)
        return result;
    // The first object of a connection becomes the main one. This must come before
    // attachOwnRecord, which compares the oid, and before announceHead, which sends the flags. The
    // exists mark is set at the end of createNetObject, so after a failure the next object created
    // takes the role.
    if (!session.main.exists) {
        session.main.oid = oid;
        data.flags |= VEV_FLAG_MAIN | VEV_FLAG_NOT_LOCKABLE;
    }

    result = attachOwnRecord(oid, userData);
    if (result == VEV_OK)
        result = announceHead(oid, data);
    // Takes away the half-made object, while the caller still gets the code of the step that
    // failed.
    if (result != VEV_OK)
        deleteComplex(oid);
    return result;
}

// ---- Updates ----

int32_t sendHead(const kn_object& head, const LVObjectData& data)
{
    // The place goes out with every update, the block and the app word when they differ from what
    // the head holds.
    uint8_t fields = locField;
    if (!holdsBlock(head, data.mainBlock))
        fields |= orientField;
    if (appWord(data.flags, data.number) != head.real.app)
        fields |= appField;
    // With 0x0102 in the head and 0x0201 in the record, 0x0101 is sent: the high byte stays the
    // head's, the low byte is the record's.
    const uint32_t flags = (flagsOf(head) & ~changeableFlags) | (data.flags & changeableFlags);
    return kn_update_real_object_fields(head.hdr.oid, headState(data, flags), fields);
}

int32_t userDataOf(uint32_t oid, void*& userData, const char* function)
{
    if (const NWObject* record = recordOf(oid)) {
        userData = record->userData;
        return VEV_OK;
    }
    std::array<char, VEV_ERROR_TEXT_SIZE> text{};
    // Tells the two causes apart: an object that exists but has no record, and an oid that is not
    // in use.
    std::snprintf(text.data(), text.size(), "Unable to get %s pointer!.\nSection %s.",
                  objectInUse(oid) ? "local data" : "kn_object", function);
    return fail(VEVERR_FAILED, text.data());
}

} // namespace

int32_t createNetObject(LVObjectData* data, void* userData)
{
    if (!session.connected())
        return VEV_OK;
    if (data == nullptr)
        return fail(VEVERR_FAILED, "Fatal: Pointer to LVObject Data is NULL!\nSection VEVCreateNetObject.");

    uint32_t head = noOid;
    uint32_t child = noOid;
    // The head comes first because both kinds of children are attached to it. Each step runs if
    // the one before succeeded, and the first failure is what the host gets.
    int32_t result = createHead(*data, userData, head);
    if (result == VEV_OK)
        result = createDataChildren(head, data->type);
    if (result == VEV_OK)
        result = createRealChild(head, *data, child);
    if (result != VEV_OK)
        return result;

    constexpr uint8_t appearance = orientTypeField | orientField | appField;
    kn_update_real_object_fields(head, headState(*data, data->flags), locField | appearance);
    // The child's app word goes out as 0, which means no controller. For the main object
    // learnMyWorldId fills it in once the world id is known.
    kn_update_real_object_fields(child, childState(*data), appearance);
    // Set last, so that an object that failed on the way does not count as the main one.
    session.main.exists = true;
    return VEV_OK;
}

int32_t updateNetObject(LVObjectData* data, void* userData)
{
    if (!session.connected())
        return VEV_OK;
    if (data == nullptr)
        return fail(VEVERR_FAILED, "Fatal: Pointer to LVObject Data is NULL!\nSection VEVUpdateNetObject.");
    // objectId must be the local oid that createHead stored, not the world id that
    // describeNetObject writes.
    const NetObject object = netObject(data->objectId);
    if (!object)
        return fail(VEVERR_FAILED, "Fatal: ObjectCheck failed!\nSection VEVUpdateNetObject.");
    // This comes before the question of control, so the area follows even while the main object
    // has no world id yet and nothing else is sent.
    if (level.areaFollowsMainObject && (data->flags & VEV_FLAG_MAIN) != 0 && followMainObject(data->type) != VEV_OK)
        return VEVERR_FAILED;
    // For an object controlled by another client, or by none, the call succeeds without sending,
    // and the new userData is not taken over either.
    if (!isMe(VEVGetController(*object.head)))
        return VEV_OK;
    // Shares are flushed before the counters are copied below, so that the head goes out with the
    // counters as they stand after the flush.
    if (VEVFlushShare(object) != VEV_OK)
        return VEVERR_FAILED;

    NWObject& record = *object.record;
    // Overwrites this byte in the host's own record. A changed counter makes the block differ from
    // the head's, so sendHead sends it even if the host changed nothing.
    data->mainBlock[countersByte] = record.childCounters;
    record.shareDirty = record.chatDirty = false;
    record.userData = userData;
    if (sendHead(*object.head, *data) != KN_OK)
        return VEVERR_OBJECT_UPDATE;
    // The child is sent when its block has changed. A failure here is not reported, unlike one of
    // the head.
    if (const kn_object* child = realChildOf(*object.head); child != nullptr && !holdsBlock(*child, data->childBlock))
        kn_update_real_object_fields(child->hdr.oid, childState(*data), locField | orientField);
    return VEV_OK;
}

int32_t userDataByOid(uint32_t oid, void*& userData)
{
    userData = nullptr;
    return userDataOf(oid, userData, "VEVGetObjDataFromLocalID");
}

int32_t userDataByWorldId(uint32_t worldId, void*& userData)
{
    userData = nullptr;
    uint32_t oid = noOid;
    // An unknown world id fails without a text from here, whereas userDataOf leaves one.
    if (kn_find_oid_by_world_id(worldId, oid) != KN_OK)
        return VEVERR_FAILED;
    return userDataOf(oid, userData, "VEVGetObjDataFromGlobalID");
}

uint16_t flagsOf(const kn_object& head)
{
    // The reverse of appWord: 0x00030007 gives 3, and the cut to 16 bits in describeNetObject
    // gives the number 7.
    return static_cast<uint16_t>(head.real.app >> flagsShift);
}

void describeNetObject(const kn_object& head, LVObjectData& data)
{
    // Here objectId is the world id, for userDataByWorldId. In a record filled by createHead it is
    // the local oid, for userDataByOid.
    data.objectId = head.hdr.world_id;
    data.number = static_cast<uint16_t>(head.real.app);
    data.flags = flagsOf(head);
    // Each area has its own run of typesPerArea types, so whole division gives the area back and
    // the remainder is dropped.
    setArea(data, head.hdr.type / typesPerArea);
    setWorldPosition(data, head.real.loc);
    std::memcpy(data.mainBlock, head.real.orient.data(), sizeof data.mainBlock);
    // Without a real child the childBlock keeps what the caller had in it.
    if (const kn_object* child = realChildOf(head))
        std::memcpy(data.childBlock, child->real.orient.data(), sizeof data.childBlock);
}

} // namespace vev
