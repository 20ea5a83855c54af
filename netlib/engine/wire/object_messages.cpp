// The bodies of the messages that create, update and delete objects.
#include "netlib/engine/wire/object_messages.h"

#include "netlib/engine/wire/fields.h"

namespace kn {
namespace {

using namespace fields;

void writeVector(ByteWriter& out, const Vector3& vector)
{
    for (const float value : vector)
        out.f32le(value);
}

// These two are inlined, as an object update calls them for most of its fields and many come in every frame.
[[gnu::always_inline]] inline Vector3 readVector(ByteReader& in)
{
    // The braces fix the order of the three reads. The values are not checked.
    return {in.f32le(), in.f32le(), in.f32le()};
}

uint8_t readOrientType(ByteReader& in)
{
    // A type above the highest one fails the reader and reads as 0, so that the block size is
    // never derived from an unknown type that came in.
    return bounded(in, in.u8(), KN_ORIENT_36_BYTE);
}

void writeBlock(ByteWriter& out, const OrientationBlock& block, size_t size)
{
    // The size must not exceed the block, which first() requires.
    out.bytes(std::span(block).first(size));
}

[[gnu::always_inline]] inline void readBlock(ByteReader& in, OrientationBlock& block, size_t size)
{
    const auto bytes = in.bytes(size);
    // Copies just what the reader handed over; the rest of the block keeps its content, which is
    // zero for the callers here.
    std::copy(bytes.begin(), bytes.end(), block.begin());
}

// A create message carries a real object as an update with these fields would.
uint8_t createdFields(uint8_t status)
{
    // The set of fields is not sent. Both sides derive it from the status, so any change here
    // alters the wire format of creation for both. The velocity is always included, whatever
    // DR_VELOCITY says.
    uint8_t names = locField | velField | orientTypeField | orientField | appField;
    if (status & DR_ACCELERATION)
        names |= accField;
    if (status & DR_ORIENTATION)
        names |= orientDerivativeField;
    return names;
}

// The order of these tests is the wire order, not the order of the bits in the names, and
// readRealFields() must keep the same one.
void writeRealFields(ByteWriter& out, const RealState& state, uint8_t names)
{
    if (names & locField)
        writeVector(out, state.loc);
    if (names & velField)
        writeVector(out, state.vel);
    if (names & orientTypeField)
        out.u8(state.orient_type);
    // The size comes from the state's type even if the type itself is not sent. The receiver then
    // measures with the type that it holds, so the two must agree, or all later fields are read
    // from the wrong place.
    if (names & orientField)
        writeBlock(out, state.orient, orientationSize(state.orient_type));
    if (names & appField)
        out.u32le(state.app);
    if (names & accField)
        writeVector(out, state.acc);
    if (names & orientDerivativeField)
        writeBlock(out, state.orient_derivative, orientationSize(state.orient_type));
}

// Into a state that is all zero.
void readRealFields(ByteReader& in, uint8_t names, uint8_t heldOrientType, RealState& state)
{
    if (names & locField)
        state.loc = readVector(in);
    if (names & velField)
        state.vel = readVector(in);
    // The type must be settled before either block is read, as it gives their size. A held type is
    // also stored in the state, though the message did not name it.
    state.orient_type = names & orientTypeField ? readOrientType(in) : heldOrientType;
    if (names & orientField)
        readBlock(in, state.orient, orientationSize(state.orient_type));
    if (names & appField)
        state.app = in.u32le();
    if (names & accField)
        state.acc = readVector(in);
    if (names & orientDerivativeField)
        readBlock(in, state.orient_derivative, orientationSize(state.orient_type));
}

// An event's create message carries the whole orientation block, its update only what the type covers.
size_t eventBlockSize(MessageType message, uint8_t orientType)
{
    return message == MessageType::Ocm ? orientationBlockSize : orientationSize(orientType);
}

void writeEventState(ByteWriter& out, const EventState& state, MessageType message)
{
    out.u32le(state.timeout);
    writeVector(out, state.loc);
    writeVector(out, state.vel);
    // The type goes ahead of the block because the reader of an update needs it to know the
    // block's size.
    out.u8(state.orient_type);
    writeBlock(out, state.orient, eventBlockSize(message, state.orient_type));
    out.u32le(state.app);
}

EventState readEventState(ByteReader& in, MessageType message)
{
    // Designated initialisers are evaluated in order, so these four reads follow the wire. The
    // block has to wait until the type is known.
    EventState state{
        .timeout = in.u32le(), .loc = readVector(in), .vel = readVector(in), .orient_type = readOrientType(in)};
    readBlock(in, state.orient, eventBlockSize(message, state.orient_type));
    state.app = in.u32le();
    return state;
}

// A create message carries every slot of an affected list, unless the list is empty.
size_t affectedSlots(MessageType message, uint8_t count)
{
    // For a list of two, a create message has 1 + 5 * 4 = 21 bytes, an EoAol message 1 + 2 * 4 =
    // 9.
    return message == MessageType::Ocm && count != 0 ? maxAffected : count;
}

void writeAffected(ByteWriter& out, const AffectedList& affected, MessageType message)
{
    out.u8(affected.count);
    // On creation this also sends the slots beyond the count, so the whole array must be
    // initialised, not just its used part.
    for (size_t i = 0; i < affectedSlots(message, affected.count); ++i)
        out.u32le(affected.items[i]);
}

AffectedList readAffected(ByteReader& in, MessageType message)
{
    // A count of 6 fails the reader and becomes 0, so the loop cannot write past the five slots.
    AffectedList affected{.count = bounded(in, in.u8(), maxAffected)};
    for (size_t i = 0; i < affectedSlots(message, affected.count); ++i)
        affected.items[i] = in.u32le();
    return affected;
}

void writeContent(ByteWriter& out, const ClassContent& content, uint8_t status)
{
    if (const auto* real = std::get_if<RealState>(&content)) {
        // The status must be the one sent in the same message, since the reader derives the fields
        // from that.
        writeRealFields(out, *real, createdFields(status));
    } else if (const auto* event = std::get_if<EventContent>(&content)) {
        writeEventState(out, event->state, MessageType::Ocm);
        writeAffected(out, event->affected, MessageType::Ocm);
    } else if (const auto* text = std::get_if<TextState>(&content)) {
        out.u8(text->send_to_all);
    } else if (const auto* data = std::get_if<DataBlock>(&content)) {
        writeDataBlock(out, *data);
    }
}

ClassContent readContent(ByteReader& in, uint8_t objectClass, uint8_t status)
{
    switch (objectClass) {
    case realClass: {
        RealState state{};
        // The held type of 0 is never used, as createdFields() always names the type.
        readRealFields(in, createdFields(status), 0, state);
        return state;
    }
    case eventClass:
        return EventContent{readEventState(in, MessageType::Ocm), readAffected(in, MessageType::Ocm)};
    case textClass:
        return TextState{in.u8()};
    case dataClass:
        return readDataBlock(in);
    default:
        // This refuses anyClass too, as no object has it. The empty content returned next is
        // dropped by accept().
        in.fail();
        return {};
    }
}

} // namespace

// The status must precede the name and the content, since it decides whether there is a name and
// which fields a real object has. The fixed part ends at byte 28, so a text object with a name
// takes 28 + 20 + 1 = 49 bytes.
kn_netmsg net_construct_ocm(uint16_t stamp, const ObjectCreate& object)
{
    return construct(MessageType::Ocm, stamp, [&](ByteWriter& out) {
        out.u32le(object.id);
        out.u32le(object.owner);
        out.u8(classOf(object.content));
        out.u32le(object.type);
        out.u32le(object.oid);
        out.u32le(object.world_id);
        out.u8(object.status);
        out.u16le(object.timestamp);
        if (object.status & HAS_NAME)
            writeText(out, object.name);
        writeContent(out, object.content, object.status);
    });
}

std::optional<ObjectCreate> net_process_ocm_buf(ByteReader in)
{
    // Only the id must be a valid oid here; the owner, the second oid and the world id are taken
    // as they come.
    ObjectCreate object{.id = readOid(in), .owner = in.u32le()};
    // Kept in a local, as the object has no field for it: the alternative held by its content
    // tells the class.
    const uint8_t objectClass = in.u8();
    object.type = in.u32le();
    object.oid = in.u32le();
    object.world_id = in.u32le();
    object.status = in.u8();
    object.timestamp = in.u16le();
    if (object.status & HAS_NAME)
        object.name = readText<Name>(in);
    object.content = readContent(in, objectClass, object.status);
    return accept(in, object);
}

std::optional<kn_netmsg> net_construct_oum(uint16_t stamp, uint32_t id, uint8_t ival_names, const RealState& state)
{
    // An update that names no field would tell the receiver nothing, so there is no message and
    // the caller has to check for that.
    if (ival_names == 0)
        return std::nullopt;
    return construct(MessageType::Oum, stamp, [&](ByteWriter& out) {
        out.u32le(id);
        out.u8(ival_names);
        writeRealFields(out, state, ival_names);
    });
}

std::optional<ObjectUpdate> net_process_oum_buf(ByteReader in, uint8_t heldOrientType)
{
    // Built where it is returned: many arrive in every frame, and the state is large.
    std::optional<ObjectUpdate> update(std::in_place);
    update->id = readOid(in);
    update->ival_names = in.u8();
    // Fields that were not named stay as they were built, so the receiver must consult ival_names
    // before using any of them, as copyRealFields() does.
    readRealFields(in, update->ival_names, heldOrientType, update->state);
    // The reset does the work of accept() without copying the state.
    if (!in.ok())
        update.reset();
    return update;
}

void copyRealFields(RealState& to, const RealState& from, uint8_t ival_names)
{
    if (ival_names & locField)
        to.loc = from.loc;
    if (ival_names & velField)
        to.vel = from.vel;
    // The type is copied before the blocks are measured, so that a new type counts at once. If the
    // update does not name the type, the one already in the target decides.
    if (ival_names & orientTypeField)
        to.orient_type = from.orient_type;
    // Each block takes as many bytes as the type covers, and none for a value that is no type.
    const size_t covered = orientationSize(to.orient_type);
    // Bytes of the target beyond the covered size keep their old content.
    if (ival_names & orientField)
        std::copy_n(from.orient.begin(), covered, to.orient.begin());
    if (ival_names & appField)
        to.app = from.app;
    if (ival_names & accField)
        to.acc = from.acc;
    if (ival_names & orientDerivativeField)
        std::copy_n(from.orient_derivative.begin(), covered, to.orient_derivative.begin());
}

kn_netmsg net_construct_odm(uint16_t stamp, uint32_t id)
{
    return construct(MessageType::Odm, stamp, [&](ByteWriter& out) { out.u32le(id); });
}

std::optional<uint32_t> net_process_odm_buf(ByteReader in)
{
    // The oid is read before accept() runs, so its check of the reader covers this read.
    return accept(in, readOid(in));
}

kn_netmsg net_construct_eoum(uint16_t stamp, const EventUpdate& update)
{
    return construct(MessageType::Eoum, stamp, [&](ByteWriter& out) {
        out.u32le(update.id);
        // The affected list is not part of this message; it travels on its own, as an EoAol
        // message.
        writeEventState(out, update.state, MessageType::Eoum);
    });
}

std::optional<EventUpdate> net_process_eoum_buf(ByteReader in)
{
    // The message type passed here must match the encoder's, as it selects the size of the
    // orientation block.
    return accept(in, EventUpdate{readOid(in), readEventState(in, MessageType::Eoum)});
}

kn_netmsg net_construct_eo_aol(uint16_t stamp, const AffectedUpdate& update)
{
    return construct(MessageType::EoAol, stamp, [&](ByteWriter& out) {
        out.u32le(update.id);
        // Only the used slots are sent: an empty list gives 4 + 4 + 1 = 9 bytes, a full one 29.
        writeAffected(out, update.affected, MessageType::EoAol);
    });
}

std::optional<AffectedUpdate> net_process_eo_aol_buf(ByteReader in)
{
    return accept(in, AffectedUpdate{readOid(in), readAffected(in, MessageType::EoAol)});
}

} // namespace kn
