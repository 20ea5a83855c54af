// The message that changes one of a real object's two lists of children, in its six forms. message.h has the contract
// of encoders and decoders.
#pragma once

#include "netlib/engine/wire/message.h"
#include "netlib/engine/wire/model.h"

namespace kn {

enum class ChildChange : uint8_t { SetRealSlot, DeleteRealSlot, SetDtSlot, DeleteDtSlot, RealList, DtList };

constexpr bool concernsRealChildren(ChildChange change)
{
    return change == ChildChange::SetRealSlot || change == ChildChange::DeleteRealSlot ||
           change == ChildChange::RealList;
}

struct ChildUpdate {
    uint32_t oid; // the parent
    ChildChange subtype;
    uint8_t slot;  // that is set or deleted
    ChildList ids; // every child named: one for a slot that is set, none for one that is deleted, or the whole list

    bool operator==(const ChildUpdate&) const = default;
};

kn_netmsg net_construct_child_update(uint16_t stamp, const ChildUpdate& update);
std::optional<ChildUpdate> net_process_child_update_msg_buf(platform::ByteReader in);

} // namespace kn
