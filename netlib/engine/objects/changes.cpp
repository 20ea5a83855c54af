// Reading message values out of records, and applying them to records.
#include "netlib/engine/objects/changes.h"

#include "netlib/engine/objects/deletion.h"

#include <cstring>

namespace kn {
namespace {

// Turns records into the values that messages carry, and writes such values back into records. On
// the way out, describeObject wraps the header and the part that belongs to the object's class. On
// the way in, local_process_ocm creates a record and fills that part, while the smaller setters
// change an object that exists. Changes to a parent's child lists go through changeChildren, which
// checks the whole update with fitsParent before applyToParent touches anything, so a refused
// update leaves no trace.
ClassContent classContentOf(const kn_object& object)
{
    switch (object.hdr.objectClass) {
    case realClass:
        return RealState{object.real};
    case eventClass:
        return EventContent{.state = object.event,
                            .affected = {.items = object.event.affected, .count = object.event.num_objects_affected}};
    case textClass:
        return TextState{object.text.send_to_all};
    default:
        return contentOf(object.data);
    }
}

void fill(kn_object& object, const RealState& state)
{
    // The whole part is replaced, so the members that the message does not carry, such as the
    // child lists, start afresh.
    object.real = {state};
}

void fill(kn_object& object, const EventContent& content)
{
    object.event = {content.state, content.affected.count, content.affected.items};
}

void fill(kn_object& object, const TextState& state)
{
    // Only this member is set, because the text part also holds the ring that freeTextRing gives
    // back when the object is deleted. Replacing the part would lose it.
    object.text.send_to_all = state.send_to_all;
}

void fill(kn_object& object, const DataBlock& block)
{
    object.data = {.size = block.count, .data = block.items};
}

// One of a real object's two lists.
struct Children {
    std::span<uint32_t> slots;
    // A reference, so that a new count reaches the parent itself, as writes through the slots do.
    uint8_t& count;
};

Children childrenOf(kn_real_part& parent, ChildChange change)
{
    if (concernsRealChildren(change))
        return {parent.real_children, parent.num_real_children};
    return {parent.dt_children, parent.num_dt_children};
}

// A slot may name an object that has gone since, or whose oid has passed to one of another class.
void setParent(uint32_t child, uint32_t parent)
{
    if (const Lookup object = objectInUse(child, realClass))
        object->real.parent_id = parent;
}

bool fitsParent(const kn_real_part& parent, const ChildUpdate& update)
{
    const bool real = concernsRealChildren(update.subtype);
    const auto mayBeChild = [real](uint32_t oid) {
        const Lookup child = objectInUse(oid);
        return child && (real ? child->is(realClass) : child->is(textClass) || child->is(dataClass));
    };
    // Every id must name an object in use of a fitting class: a real object for the real list, a
    // text or data object for the other.
    if (!std::all_of(update.ids.begin(), update.ids.end(), mayBeChild))
        return false;

    switch (update.subtype) {
    case ChildChange::SetRealSlot:
    case ChildChange::SetDtSlot:
        // Setting may go past the present count, up to the room in the list, whereas deleting
        // needs a slot that is filled.
        return update.slot < childSlots;
    case ChildChange::DeleteRealSlot:
        return update.slot < parent.num_real_children;
    case ChildChange::DeleteDtSlot:
        return update.slot < parent.num_dt_children;
    default:
        return !real || update.ids.count <= maxRealChildren;
    }
}

void applyToParent(kn_object& parent, const ChildUpdate& update)
{
    const auto [slots, count] = childrenOf(parent.real, update.subtype);
    const uint8_t slot = update.slot;
    switch (update.subtype) {
    case ChildChange::SetRealSlot:
        // The old child is let go before the new one is taken on. If both are the same object, it
        // ends with this parent; the other way round it would end with none.
        if (slot < count)
            setParent(slots[slot], noOid);
        setParent(update.ids.items[0], parent.hdr.oid);
        [[fallthrough]];
    case ChildChange::SetDtSlot:
        slots[slot] = update.ids.items[0];
        // Setting a slot within the list keeps the count. With 2 children, setting slot 2 makes it
        // 3, and setting slot 0 leaves it at 2.
        count = std::max<uint8_t>(count, slot + 1);
        break;
    case ChildChange::DeleteRealSlot:
        setParent(slots[slot], noOid);
        [[fallthrough]];
    case ChildChange::DeleteDtSlot:
        // Closes the gap and keeps the order. With 4 children and slot 1, the ids in slots 2 and 3
        // move to 1 and 2, and the count becomes 3. The target starts before the source, so the
        // overlap does no harm to std::copy.
        std::copy(slots.begin() + slot + 1, slots.begin() + count, slots.begin() + slot);
        --count;
        break;
    case ChildChange::RealList:
    case ChildChange::DtList:
        std::copy(update.ids.begin(), update.ids.end(), slots.begin());
        count = update.ids.count;
        break;
    }
}

} // namespace

ObjectCreate describeObject(const kn_object& object)
{
    const kn_object_header& hdr = object.hdr;
    return {.id = hdr.oid,
            .owner = hdr.owner,
            .type = hdr.type,
            .oid = hdr.oid,
            .world_id = hdr.world_id,
            .status = hdr.status,
            .timestamp = hdr.timestamp,
            .name = hdr.name,
            .content = classContentOf(object)};
}

DataBlock contentOf(const kn_data_part& part)
{
    // The caller can write to the record, so its size is not taken at its word: a size of 250
    // gives the first 200 bytes.
    return DataBlock::of(std::span(part.data).first(std::min<size_t>(part.size, maxDataSize)));
}

Lookup local_process_ocm(const ObjectCreate& announced)
{
    const uint32_t oid = announced.id;
    // Frees the oid for the new object. If the deletion is still on the list, its entry keeps
    // pointing to the old record, so it can be read there as before.
    if (const Lookup holder = objectInUse(oid); holder && isRemote(oid) && holder->hdr.deletedByServer)
        kn_delete_object_no_send(oid);
    if (const int32_t result = kn_new_object_with_id(classOf(announced.content), announced.type, oid); result != KN_OK)
        return {result};

    const Lookup object = objectInUse(oid);
    kn_object_header& hdr = object->hdr;
    hdr.owner = announced.owner;
    hdr.world_id = announced.world_id;
    // The object is in use and active whatever the message says. The other bits, HAS_NAME among
    // them, are the server's.
    hdr.status = announced.status | IN_USE | ACTIVE;
    hdr.name = announced.name;
    hdr.timestamp = hdr.net_timestamp = announced.timestamp;
    // The type of the content picks the overload of fill. The object's class was taken from the
    // same content, so the part that is filled is the one that its class uses.
    std::visit([&object](const auto& content) { fill(*object, content); }, announced.content);
    return object;
}

void local_process_oum(kn_object& object, const RealState& state, uint8_t ival_names, uint16_t stamp)
{
    copyRealFields(object.real, state, ival_names);
    if (ival_names & locField)
        object.hdr.timestamp = object.hdr.net_timestamp = stamp;
}

void setEventState(kn_event_part& event, const EventState& state)
{
    event.timeout = state.timeout;
    event.loc = state.loc;
    event.vel = state.vel;
    event.orient_type = state.orient_type;
    // The type tells how the orientation is to be copied, so it has to be the type of the incoming
    // state.
    kn_copy_orientation(state.orient_type, event.orient, state.orient);
    event.app = state.app;
}

void setAffected(kn_event_part& event, const AffectedList& affected)
{
    std::copy(affected.begin(), affected.end(), event.affected.begin());
    event.num_objects_affected = affected.count;
}

void setData(kn_data_part& part, std::span<const uint8_t> bytes)
{
    // The size is not checked here: the caller must see to it that the bytes fit into the part.
    part.size = static_cast<uint32_t>(bytes.size());
    // An empty span may have a null pointer, which memmove must not be given even for 0 bytes.
    if (!bytes.empty())
        std::memmove(part.data.data(), bytes.data(), bytes.size());
}

Lookup changeChildren(const ChildUpdate& update)
{
    const Lookup parent = objectInUse(update.oid, realClass);
    if (!parent)
        return parent;
    if (!fitsParent(parent->real, update))
        return {KN_BAD_PARAMETER};
    applyToParent(*parent, update);
    return parent;
}

int32_t local_process_child_update_msg(const ChildUpdate& update)
{
    const Lookup parent = changeChildren(update);
    if (parent && update.subtype == ChildChange::RealList) {
        // For changes of single real slots applyToParent has already set the parent_id, so only
        // the whole list is left to do.
        for (const uint32_t child : update.ids)
            setParent(child, update.oid);
    }
    return parent.result;
}

} // namespace kn
