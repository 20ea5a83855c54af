// The caller's changes to objects: checked, applied, sent.
#include "netlib/engine/updates.h"

#include "netlib/engine/base/clock.h"
#include "netlib/engine/objects/changes.h"
#include "netlib/engine/transport/senders.h"

namespace kn {
namespace {

// A yes-or-no test for the list checks below. It keeps only the lookup's result, so code that goes
// on to use the object must look it up itself.
bool isActive(uint32_t oid)
{
    return activeObject(oid).result == KN_OK;
}

// Each form of child change ends here. The record is changed first, and a refusal returns before
// anything is sent, so the server never hears of a change that the parent's record did not take.
int32_t updateChildren(const ChildUpdate& update)
{
    const Lookup parent = changeChildren(update);
    if (!parent)
        return parent.result;
    if (parent->has(ACTIVE))
        return net_send_child_update(update);
    // For an inactive parent the change stays in the record. KN_WARN here still means that it was
    // applied, so a caller must not take it for a refusal.
    return update.subtype == ChildChange::SetDtSlot ? KN_WARN : KN_OK;
}

int32_t setChildList(uint32_t oid, ChildChange list, std::span<const uint32_t> children)
{
    // Looked up for its result alone, so that a bad parent gets its own error before the children
    // are judged.
    if (const Lookup parent = objectInUse(oid); !parent)
        return parent.result;
    // Both kinds of list are held to the larger limit: 4 real children get past this test, 17 of
    // either kind do not. An empty list passes, as there is nothing in it to be inactive.
    if (children.size() > maxDtChildren || !std::all_of(children.begin(), children.end(), isActive))
        return KN_BAD_PARAMETER;
    return updateChildren({.oid = oid, .subtype = list, .ids = ChildList::of(children)});
}

} // namespace

int32_t kn_update_object_type(uint32_t oid, uint32_t type)
{
    const Lookup object = objectInUse(oid);
    if (!object)
        return object.result;
    object->hdr.type = type;
    return object->has(ACTIVE) ? net_send_uro_type({oid, type}) : KN_OK;
}

int32_t kn_set_dr_method(uint32_t oid, uint8_t bits)
{
    // The order decides which error is given: an oid outside the table comes before bad bits, and
    // bad bits before an oid that is not in use.
    if (!isInTable(oid))
        return KN_BAD_OID;
    if ((bits & ~deadReckoningBits) != 0)
        return KN_BAD_DR_METHOD;
    if ((bits & DR_CUSTOM) != 0 && bits != DR_CUSTOM)
        return KN_DR_METHOD_CONFLICT;
    const Lookup object = objectInUse(oid);
    if (!object)
        return object.result;
    if (!object->canMove())
        return KN_BAD_PARAMETER;

    // Must come before the bits are stored and sent, so that the record and the server get the
    // same set.
    if (bits & DR_ACCELERATION)
        bits |= DR_VELOCITY;
    object->hdr.status = withDeadReckoning(object->hdr.status, bits);
    return object->has(ACTIVE) ? net_send_dr_method({oid, bits}) : KN_OK;
}

int32_t kn_update_real_object_fields(uint32_t oid, const RealState& state, uint8_t ival_names)
{
    if (ival_names == 0)
        return KN_BAD_PARAMETER;
    const Lookup object = objectInUse(oid, realClass);
    if (!object)
        return object.result;
    // orient_type is looked at only if it is named; otherwise the caller may leave anything in it.
    if ((ival_names & orientTypeField) != 0 && !isOrientationType(state.orient_type))
        return KN_BAD_PARAMETER;

    // The record takes all the named fields, and only then are the names cut down for the message.
    // If only accField is named while DR_ACCELERATION is off, the record is updated, no name is
    // left, and net_send_oum gives KN_OK without sending.
    local_process_oum(*object, state, ival_names, kn_get_time());
    if (!object->has(DR_ACCELERATION))
        ival_names &= static_cast<uint8_t>(~accField);
    if (!object->has(DR_ORIENTATION))
        ival_names &= static_cast<uint8_t>(~orientDerivativeField);
    return object->has(ACTIVE) ? net_send_oum(*object, ival_names) : KN_OK;
}

int32_t kn_update_real_object(uint32_t oid, const RealState& state)
{
    return kn_update_real_object_fields(oid, state, allRealFields);
}

int32_t kn_set_real_children(uint32_t oid, std::span<const uint32_t> children)
{
    return setChildList(oid, ChildChange::RealList, children);
}

int32_t kn_set_dt_children(uint32_t oid, std::span<const uint32_t> children)
{
    return setChildList(oid, ChildChange::DtList, children);
}

int32_t kn_update_real_object_real_child_num(uint32_t oid, uint32_t child, uint8_t slot)
{
    // The parent is left to changeChildren, so a bad child is reported ahead of a bad parent. The
    // dt form below looks at the parent first.
    if (!isInTable(child))
        return KN_BAD_OID;
    return updateChildren({oid, ChildChange::SetRealSlot, slot, ChildList::of({&child, 1})});
}

int32_t kn_update_real_object_delete_real_child_num(uint32_t oid, uint8_t slot)
{
    // No child is named: a deletion is told by its slot alone.
    return updateChildren({oid, ChildChange::DeleteRealSlot, slot});
}

int32_t kn_update_real_object_dt_child_num(uint32_t oid, uint32_t child, uint8_t slot)
{
    if (const Lookup parent = objectInUse(oid); !parent)
        return parent.result;
    if (!isInTable(child))
        return KN_BAD_OID;
    return updateChildren({oid, ChildChange::SetDtSlot, slot, ChildList::of({&child, 1})});
}

int32_t kn_update_real_object_delete_dt_child_num(uint32_t oid, uint8_t slot)
{
    return updateChildren({oid, ChildChange::DeleteDtSlot, slot});
}

int32_t kn_update_event_object(uint32_t oid, const EventState& state)
{
    const Lookup object = objectInUse(oid, eventClass);
    if (!object)
        return object.result;
    // There is no mask of names here, so orient_type must be valid on every call.
    if (!isOrientationType(state.orient_type))
        return KN_BAD_PARAMETER;
    setEventState(object->event, state);
    return object->has(ACTIVE) ? net_send_eoum(*object) : KN_OK;
}

int32_t kn_set_event_affected_list(uint32_t oid, std::span<const uint32_t> affected)
{
    const Lookup object = objectInUse(oid, eventClass);
    if (!object)
        return object.result;
    // Size and range come before activity: a list with one oid outside the table and one inactive
    // object gives KN_BAD_PARAMETER. An empty list passes both tests.
    if (affected.size() > maxAffected || !std::all_of(affected.begin(), affected.end(), isInTable))
        return KN_BAD_PARAMETER;
    if (!std::all_of(affected.begin(), affected.end(), isActive))
        return KN_OBJECT_NOT_ACTIVE;

    const auto list = AffectedList::of(affected);
    setAffected(object->event, list);
    return object->has(ACTIVE) ? net_send_eo_aol({oid, list}) : KN_OK;
}

int32_t kn_update_data_object(uint32_t oid, std::span<const uint8_t> data)
{
    const Lookup object = objectInUse(oid, dataClass);
    if (!object)
        return object.result;
    if (data.size() > maxDataSize)
        return KN_BAD_PARAMETER;
    setData(object->data, data);
    // The message is built from the record, not from `data`, so the record must be set first.
    return object->has(ACTIVE) ? net_send_dou(*object) : KN_OK;
}

int32_t kn_update_text_object_write_string(uint32_t oid, uint8_t attr, std::string_view text)
{
    const Lookup object = objectInUse(oid, textClass);
    // The record is not touched, so KN_OK says only that the line went out.
    return object ? net_send_text_write({oid, attr, textField<TextLine>(text)}) : object.result;
}

} // namespace kn
