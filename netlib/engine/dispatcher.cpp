// One handler for each message that a client acts on.
#include "netlib/engine/dispatcher.h"

#include "netlib/engine/base/clock.h"
#include "netlib/engine/connection.h"
#include "netlib/engine/game_master.h"
#include "netlib/engine/lifecycle.h"
#include "netlib/engine/objects/changes.h"
#include "netlib/engine/objects/deletion.h"
#include "netlib/engine/objects/frame_lists.h"
#include "netlib/engine/objects/read_tables.h"
#include "netlib/engine/objects/text_ring.h"
#include "netlib/engine/transport/senders.h"

#include <type_traits>

namespace kn {
namespace {

using platform::ByteReader;

// Static storage starts zeroed, so the callback is null and nobody is notified until
// kn_register_event_callback() fills both fields. The listener gets a pointer to the event inside
// the object, not a copy made here.
struct {
    kn_event_callback callback;
    uintptr_t user;
} eventListener;

// A callback may delete any object, so this is the last thing that a handler does.
void kn_notify_event_object(const kn_object& object)
{
    // onCreate() comes here with objects of whatever class the server announced, so the class is
    // tested here and not by the callers.
    if (eventListener.callback != nullptr && object.is(eventClass))
        eventListener.callback(object.hdr.oid, &object.event, eventListener.user);
}

// Runs the change if the lookup has found its object, and gives the lookup's result.
template <typename Change>
int32_t with(const Lookup& object, Change change)
{
    // A change runs only on an object that was found, and whatever it returns is discarded. A
    // handler that has to refuse the message after the lookup therefore cannot use this function;
    // see onDrMethod().
    if (object)
        change(*object);
    // The result is read from the lookup itself, not through the object, so it still holds if the
    // change ran a callback that deleted the object.
    return object.result;
}

int32_t onCreate(const ObjectCreate& announced)
{
    return with(local_process_ocm(announced), [](kn_object& object) {
        // The object is noted as new before the listener hears of it. The other order would touch
        // it after a callback that may have deleted it.
        kn_add_new_object(object);
        kn_notify_event_object(object);
    });
}

// The body can be read only with the orientation type that the object has now.
int32_t onUpdate(ByteReader body, uint16_t stamp)
{
    // An id that does not decode is looked up as noOid, so the message ends with the lookup's
    // result like one for an unusable object. Asking for realClass comes first because the next
    // step reads object->real.
    const Lookup object = objectInUse(net_process_oum_id_buf(body).value_or(noOid), realClass);
    if (!object)
        return object.result;
    const auto update = net_process_oum_buf(body, object->real.orient_type);
    if (!update)
        return KN_BAD_PARAMETER;
    // Reached only when both the lookup and the decoding have succeeded, so a rejected update
    // leaves the object's state and timestamp as they were.
    local_process_oum(*object, update->state, update->ival_names, stamp);
    return KN_OK;
}

int32_t onDelete(uint32_t oid)
{
    return with(objectInUse(oid), kn_add_deleted_object);
}

// State and timestamp are both set before the listener is called, so a callback that reads the
// object finds the values of this update. The stamp comes from the message's header, not from its
// body.
int32_t local_process_eoum(const EventUpdate& update, uint16_t stamp)
{
    return with(objectInUse(update.id, eventClass), [&](kn_object& object) {
        setEventState(object.event, update.state);
        object.hdr.timestamp = stamp;
        kn_notify_event_object(object);
    });
}

int32_t onAffectedList(const AffectedUpdate& update)
{
    // The lookup asks for eventClass, so an update that names an object of another class ends with
    // the lookup's result and the list is not written. The event listener is not told of this
    // change.
    return with(objectInUse(update.id, eventClass),
                [&](kn_object& object) { setAffected(object.event, update.affected); });
}

int32_t onData(const DataUpdate& update)
{
    return with(objectInUse(update.oid, dataClass), [&](kn_object& object) {
        setData(object.data, update.data.view());
        // Delivery is given only the oid, so the new data has to be in the object before this
        // call.
        kn_deliver_data_object(update.oid);
    });
}

int32_t onText(const TextWrite& write)
{
    // There is no lookup here: the oid is passed on as it came, and the result of the text write
    // becomes the result of the message.
    return kn_update_text_object_write_string_no_send(write.oid, write.attr, platform::fieldText(write.text));
}

int32_t onWorldId(const WorldIdUpdate& update)
{
    // No class is given to the lookup, so this applies to an object of any class, as do the type
    // and name changes below.
    return with(objectInUse(update.oid), [&](kn_object& object) { object.hdr.world_id = update.world_id; });
}

int32_t onType(const TypeUpdate& update)
{
    return with(objectInUse(update.oid), [&](kn_object& object) { object.hdr.type = update.type; });
}

// Written without with(), which would return the lookup's result even where the object turns out
// to be unable to move. That case has to give KN_BAD_PARAMETER and leave the status alone.
int32_t onDrMethod(const DrMethodUpdate& update)
{
    const Lookup object = objectInUse(update.oid);
    if (!object)
        return object.result;
    if (!object->canMove())
        return KN_BAD_PARAMETER;
    // The new status is built from the old one and the received bits, so the old one has to be
    // passed in.
    object->hdr.status = withDeadReckoning(object->hdr.status, update.bits);
    return KN_OK;
}

int32_t onName(const NameMessage& message)
{
    return with(objectInUse(message.oid), [&](kn_object& object) { object.setName(message.name); });
}

// An answer with any other selector is ignored. As this returns nothing, handle() reports KN_OK
// for it too.
void onNameResult(const NameResult& answer)
{
    if (answer.selector == NameSelector::Check)
        kn_on_name_check_result(answer.result);
    else if (answer.selector == NameSelector::Find)
        kn_on_name_find_result(answer.result, answer.oid);
}

// What does not decode is dropped. A decoded value is a copy, so a callback may go on receiving.
template <typename Value, typename Handler>
int32_t handle(const std::optional<Value>& decoded, Handler handler)
{
    if (!decoded)
        return KN_BAD_PARAMETER;
    // A handler without a result counts as successful once its message has decoded: onNameResult()
    // gives KN_OK, while onDelete() gives what its lookup found. The test has to be made at
    // compile time, because the other branch could not return a void handler's result as int32_t.
    if constexpr (std::is_void_v<decltype(handler(*decoded))>) {
        handler(*decoded);
        return KN_OK;
    } else {
        return handler(*decoded);
    }
}

// The result reaches the caller of kn_parse_message() unchanged. Only object updates, event
// updates, Ping and Time use the stamp; for the last two it is all that is used, and the body is
// not read.
int32_t dispatch(MessageType type, uint16_t stamp, ByteReader body)
{
    switch (type) {
    case MessageType::Ocm:
        return handle(net_process_ocm_buf(body), onCreate);
    case MessageType::Oum:
        // Does not go through handle(), because the body cannot be decoded in one step before the
        // object is known.
        return onUpdate(body, stamp);
    case MessageType::Odm:
        return handle(net_process_odm_buf(body), onDelete);
    case MessageType::Eoum:
        // handle() passes only the decoded value, so the lambda carries the stamp along.
        return handle(net_process_eoum_buf(body),
                      [stamp](const auto& update) { return local_process_eoum(update, stamp); });
    case MessageType::EoAol:
        return handle(net_process_eo_aol_buf(body), onAffectedList);
    case MessageType::ChildUpdate:
        return handle(net_process_child_update_msg_buf(body), local_process_child_update_msg);
    case MessageType::Dou:
        return handle(net_process_dou_buf(body), onData);
    case MessageType::TextWrite:
        return handle(net_process_text_write_buf(body), onText);
    case MessageType::WorldId:
        return handle(net_process_object_world_id_buf(body), onWorldId);
    case MessageType::UroType:
        return handle(net_process_uro_type_buf(body), onType);
    case MessageType::DrMethod:
        return handle(net_process_dr_method_buf(body), onDrMethod);
    case MessageType::Name:
        return handle(net_process_name_buf(body), onName);
    case MessageType::NameResult:
        return handle(net_process_name_result_buf(body), onNameResult);
    case MessageType::FoundGameMaster:
        return handle(net_process_found_game_master_buf(body), kn_on_game_master_found);
    case MessageType::FwdCallGameMaster:
        return handle(net_process_fwd_call_game_master_buf(body), kn_on_game_master_call);
    case MessageType::FwdResultFromGameMaster:
        return handle(net_process_fwd_result_from_game_master_buf(body), kn_on_game_master_result);
    case MessageType::Ping:
        client_received_server_ping(stamp);
        return KN_OK;
    case MessageType::Time:
        kn_set_clock(stamp);
        return KN_OK;
    case MessageType::Close:
        // Nothing is closed here. The frame's drain() turns this result into an entry in the error
        // list and goes on reading.
        return KN_CLIENT_CLOSE;
    case MessageType::TimeOffset:
        return handle(net_process_time_offset_buf(body), kn_add_time_offset);
    case MessageType::UdpPort:
        return handle(net_process_udp_port_num_buf(body), receiveUdpPort);
    case MessageType::ResendUdp:
        return handle(net_process_resend_udp_buf(body), udp_resend_packet);
    default: // reserved, unknown, or for a server to act on
        return KN_OK;
    }
}

} // namespace

int32_t kn_parse_message(std::span<const uint8_t> message)
{
    ByteReader in(message);
    const auto header = readHeader(in);
    // Reading the header moves the reader on, so dispatch() gets it at the start of the body. A
    // message too short for a header ends here.
    return header ? dispatch(header->type, header->timestamp, in) : KN_BAD_PARAMETER;
}

int32_t kn_register_event_callback(kn_event_callback callback, uintptr_t user)
{
    // There is one listener. A second registration replaces the callback and its user value
    // together.
    eventListener = {callback, user};
    return KN_OK;
}

} // namespace kn
