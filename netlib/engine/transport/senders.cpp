// The senders, and the ring of what they have sent over UDP.
#include "netlib/engine/transport/senders.h"

#include "netlib/engine/base/clock.h"
#include "netlib/engine/objects/changes.h"
#include "netlib/engine/transport/channels.h"
#include "platform/scope_guard.h"

#include <algorithm>

namespace kn {
namespace {

struct SendRecord {
    kn_netmsg message;
    uint32_t oid;       // of the object that it concerns, if any
    uint8_t ival_names; // of an object update
    bool sentAgain;     // under a new number, since it was kept under this one
};

// By sequence number, for the current connection. The numbers go on from one connection to the next, but what was
// sent on an earlier one is never sent again: its oids may stand for other objects by now.
std::array<SendRecord, sequenceNumbers> resendRing;

// A server asks for a number that it has not had in time, and every copy goes out under a new number that it may
// find late in turn. One that asks too soon, or asks again for what it has had, would have copies breed copies. So
// the copies are paid for by what is sent afresh: two each, and a lap's worth in reserve for a burst of loss.
constexpr uint32_t copiesPerMessage = 2;
constexpr uint32_t copiesInReserve = sequenceNumbers;

struct Copies {
    uint32_t allowed = copiesInReserve;
    bool sending = false; // the message under way is a copy
};

Copies copies;

int32_t net_send_built_msg(const kn_netmsg& message, uint32_t oid = noOid, uint8_t ival_names = 0)
{
    const int32_t socket = kn_choose_socket(message.type(), tcpSocket(), udpSocket());
    if (socket != tcpSocket()) {
        SendRecord& record = resendRing[udp_send_seq()];
        std::copy_n(message.buffer.begin(), message.length(), record.message.buffer.begin());
        record.oid = oid;
        record.ival_names = ival_names;
        record.sentAgain = false;
        if (copies.sending)
            --copies.allowed;
        else
            copies.allowed = std::min(copies.allowed + copiesPerMessage, copiesInReserve);
    }
    return kn_send(socket, message.bytes()) == message.length() ? KN_OK : KN_ERROR;
}

// A second copy of these would be a second object, or a second event, for everybody who sees it.
bool makesSomethingNew(MessageType type)
{
    return type == MessageType::Ocm || type == MessageType::Eoum;
}

// The same body under a new stamp.
void repeat(SendRecord record)
{
    constexpr size_t stampOffset = headerSize - sizeof(uint16_t);
    platform::ByteWriter(std::span(record.message.buffer).subspan(stampOffset)).u16le(kn_get_time());
    net_send_built_msg(record.message, record.oid);
}

// The oid may have passed to an object of another class meanwhile.
void resendAboutActiveObject(const SendRecord& record, const kn_object& object)
{
    switch (record.message.type()) {
    case MessageType::Ocm:
        net_send_ocm(object);
        break;
    case MessageType::Oum:
        if (object.is(realClass))
            net_send_oum(object, record.ival_names);
        break;
    case MessageType::Eoum:
        if (object.is(eventClass))
            net_send_eoum(object);
        break;
    case MessageType::Dou:
        if (object.is(dataClass))
            net_send_dou(object);
        break;
    case MessageType::DrMethod:
    case MessageType::Name:
    case MessageType::TextWrite:
    case MessageType::UroType:
    case MessageType::EoAol:
    case MessageType::ExpressSuppress:
        repeat(record);
        break;
    default:
        break;
    }
}

} // namespace

void udp_resend_packet(uint8_t sequence)
{
    SendRecord& record = resendRing[sequence];
    const MessageType type = record.message.type();
    if (copies.allowed == 0 || (record.sentAgain && makesSomethingNew(type)))
        return;
    record.sentAgain = true;
    copies.sending = true;
    const platform::ScopeGuard sent([] { copies.sending = false; });

    const bool isNameFind = type == MessageType::Name && record.oid == noOid;
    const Lookup object = activeObject(record.oid);

    if (type == MessageType::Time)
        net_send_time();
    else if (type == MessageType::Ping || type == MessageType::ChildUpdate || type == MessageType::TimeOffset ||
             isNameFind || (type == MessageType::Odm && !object))
        repeat(record);
    else if (object)
        resendAboutActiveObject(record, *object);
}

void forgetSentMessages()
{
    resendRing = {};
    copies = {};
}

int32_t net_send_ocm(const kn_object& object)
{
    return net_send_built_msg(net_construct_ocm(kn_get_time(), describeObject(object)), object.hdr.oid);
}

int32_t net_send_oum(const kn_object& object, uint8_t ival_names)
{
    // Under a custom function the timestamp moves on with every frame, whether or not the position does.
    const uint16_t stamp = object.has(DR_CUSTOM) ? object.hdr.net_timestamp : object.hdr.timestamp;
    const auto message = net_construct_oum(stamp, object.hdr.oid, ival_names, object.real);
    return message ? net_send_built_msg(*message, object.hdr.oid, ival_names) : KN_OK;
}

int32_t net_send_eoum(const kn_object& object)
{
    return net_send_built_msg(net_construct_eoum(kn_get_time(), {object.hdr.oid, object.event}), object.hdr.oid);
}

int32_t net_send_dou(const kn_object& object)
{
    const uint32_t oid = object.hdr.oid;
    return net_send_built_msg(net_construct_dou(kn_get_time(), {oid, contentOf(object.data)}), oid);
}

int32_t net_send_odm(uint32_t oid)
{
    return net_send_built_msg(net_construct_odm(kn_get_time(), oid), oid);
}

int32_t net_send_eo_aol(const AffectedUpdate& update)
{
    return net_send_built_msg(net_construct_eo_aol(kn_get_time(), update), update.id);
}

int32_t net_send_child_update(const ChildUpdate& update)
{
    return net_send_built_msg(net_construct_child_update(kn_get_time(), update));
}

int32_t net_send_dr_method(const DrMethodUpdate& update)
{
    return net_send_built_msg(net_construct_dr_method(kn_get_time(), update), update.oid);
}

int32_t net_send_uro_type(const TypeUpdate& update)
{
    return net_send_built_msg(net_construct_uro_type(kn_get_time(), update), update.oid);
}

int32_t net_send_name(const NameMessage& message)
{
    return net_send_built_msg(net_construct_name(kn_get_time(), message), message.oid);
}

int32_t net_send_text_write(const TextWrite& write)
{
    return net_send_built_msg(net_construct_text_write(kn_get_time(), write), write.oid);
}

int32_t net_send_express_suppress(const InterestChange& change)
{
    return net_send_built_msg(net_construct_express_suppress(kn_get_time(), change), change.oid);
}

int32_t net_send_do_read(const DataRead& read)
{
    return net_send_built_msg(net_construct_data_object_read(kn_get_time(), read));
}

int32_t net_send_filter_template(const FilterTemplates& templates)
{
    return net_send_built_msg(net_construct_filter_template(kn_get_time(), templates));
}

int32_t net_send_cmt(const ClientAnnouncement& client)
{
    return net_send_built_msg(net_construct_cmt(kn_get_time(), client));
}

int32_t net_send_signoff()
{
    return net_send_built_msg(net_construct_close(kn_get_time()));
}

int32_t net_send_ping()
{
    return net_send_built_msg(net_construct_ping(kn_get_time()));
}

int32_t net_send_time()
{
    return net_send_built_msg(net_construct_time(kn_live_time()));
}

int32_t net_send_change_connection(Protocol protocol)
{
    return net_send_built_msg(net_construct_change_connection(kn_get_time(), protocol));
}

int32_t net_send_udp_port_num(uint16_t port)
{
    return net_send_built_msg(net_construct_udp_port_num(kn_get_time(), port));
}

int32_t net_send_resend_request(uint8_t sequence)
{
    return net_send_built_msg(net_construct_resend_udp(kn_get_time(), sequence));
}

int32_t net_send_game_master_mode(GameMasterMode mode)
{
    return net_send_built_msg(net_construct_game_master_mode(kn_get_time(), mode));
}

int32_t net_send_find_game_master(const NumberedBlock& find)
{
    return net_send_built_msg(net_construct_find_game_master(kn_get_time(), find));
}

int32_t net_send_call_game_master(const GameMasterCall& call)
{
    return net_send_built_msg(net_construct_call_game_master(kn_get_time(), call));
}

int32_t net_send_result_from_game_master(const GameMasterResult& result)
{
    return net_send_built_msg(net_construct_game_master_result(kn_get_time(), result));
}

int32_t net_send_world_id(const WorldIdUpdate& update)
{
    return net_send_built_msg(net_construct_object_world_id(kn_get_time(), update));
}

int32_t net_send_name_result(const NameResult& answer)
{
    return net_send_built_msg(net_construct_name_result(kn_get_time(), answer));
}

int32_t net_send_time_offset(int16_t milliseconds)
{
    return net_send_built_msg(net_construct_time_offset(kn_get_time(), milliseconds));
}

int32_t net_send_found_game_master(const GameMasterFound& found)
{
    return net_send_built_msg(net_construct_found_game_master(kn_get_time(), found));
}

int32_t net_send_fwd_result_from_game_master(const NumberedBlock& result)
{
    return net_send_built_msg(net_construct_fwd_result_from_game_master(kn_get_time(), result));
}

} // namespace kn
