// The body of the message that changes a list of children.
#include "netlib/engine/wire/child_messages.h"

#include "netlib/engine/wire/fields.h"

namespace kn {

using namespace fields;

// After the oid and the form, a set takes 5 more bytes, a deletion 1, and a list 1 and 4 for each
// child: 69 for 16 children.
kn_netmsg net_construct_child_update(uint16_t stamp, const ChildUpdate& update)
{
    return construct(MessageType::ChildUpdate, stamp, [&](ByteWriter& out) {
        out.u32le(update.oid);
        out.u8(static_cast<uint8_t>(update.subtype));
        switch (update.subtype) {
        case ChildChange::SetRealSlot:
        case ChildChange::SetDtSlot:
            out.u32le(update.ids.items[0]);
            // A set is laid out as a deletion with the child's oid put before the slot.
            [[fallthrough]];
        case ChildChange::DeleteRealSlot:
        case ChildChange::DeleteDtSlot:
            out.u8(update.slot);
            break;
        case ChildChange::RealList:
        case ChildChange::DtList:
            out.u8(update.ids.count);
            for (const uint32_t id : update.ids)
                out.u32le(id);
            break;
        }
    });
}

std::optional<ChildUpdate> net_process_child_update_msg_buf(ByteReader in)
{
    // Braces fix the order of the reads: the oid, then the form. The form may be any byte until
    // the switch has sorted it.
    ChildUpdate update{.oid = readOid(in), .subtype = ChildChange{in.u8()}};
    const size_t capacity = concernsRealChildren(update.subtype) ? maxRealChildren : maxDtChildren;
    switch (update.subtype) {
    case ChildChange::SetRealSlot:
    case ChildChange::SetDtSlot:
        update.ids = {.items = {readOid(in)}, .count = 1};
        // Setting has one limit for both kinds, while deletion goes by the list's capacity: dt
        // slot 5 can be deleted but not set.
        update.slot = bounded(in, in.u8(), childSlots - 1);
        break;
    case ChildChange::DeleteRealSlot:
    case ChildChange::DeleteDtSlot:
        // Any entry of a list can be deleted, also one that only a whole list could have set.
        update.slot = bounded(in, in.u8(), capacity - 1);
        break;
    case ChildChange::RealList:
    case ChildChange::DtList:
        // Limited before the loop, which writes as many entries as this says.
        update.ids.count = bounded(in, in.u8(), capacity);
        for (size_t i = 0; i < update.ids.count; ++i)
            update.ids.items[i] = readOid(in);
        break;
    default:
        // An unknown form fails the reader, so that accept does not pass on a half-filled update.
        in.fail();
    }
    return accept(in, update);
}

} // namespace kn
