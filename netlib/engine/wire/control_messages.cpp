// The bodies of the control messages.
#include "netlib/engine/wire/control_messages.h"

#include "netlib/engine/wire/fields.h"

namespace kn {

using namespace fields;

// There is no body: the type in the header says it all.
kn_netmsg net_construct_close(uint16_t stamp)
{
    return construct(MessageType::Close, stamp, [](ByteWriter&) {});
}

kn_netmsg net_construct_ping(uint16_t stamp)
{
    return construct(MessageType::Ping, stamp, [](ByteWriter&) {});
}

// The stamp is the whole content. net_send_time passes the live clock for it, where the other
// senders pass the frame time.
kn_netmsg net_construct_time(uint16_t stamp)
{
    return construct(MessageType::Time, stamp, [](ByteWriter&) {});
}

// The body is 11 bytes: 1, 4, 4 and 2. The decoder below must read them in the same order and
// widths.
kn_netmsg net_construct_cmt(uint16_t stamp, const ClientAnnouncement& client)
{
    return construct(MessageType::Cmt, stamp, [&](ByteWriter& out) {
        out.u8(client.machineType);
        out.u32le(client.maxLocal);
        out.u32le(client.maxRemote);
        out.u16le(client.gameId);
    });
}

std::optional<ClientAnnouncement> net_process_cmt_buf(ByteReader in)
{
    // The braces matter here and in the decoders below: they make the reads run from left to
    // right. As arguments in parentheses the reads could run in any order and mix up the fields.
    return accept(in, ClientAnnouncement{in.u8(), in.u32le(), in.u32le(), in.u16le()});
}

kn_netmsg net_construct_object_world_id(uint16_t stamp, const WorldIdUpdate& update)
{
    return construct(MessageType::WorldId, stamp, [&](ByteWriter& out) {
        out.u32le(update.oid);
        out.u32le(update.world_id);
    });
}

std::optional<WorldIdUpdate> net_process_object_world_id_buf(ByteReader in)
{
    return accept(in, WorldIdUpdate{readOid(in), in.u32le()});
}

kn_netmsg net_construct_dr_method(uint16_t stamp, const DrMethodUpdate& update)
{
    return construct(MessageType::DrMethod, stamp, [&](ByteWriter& out) {
        out.u32le(update.oid);
        out.u8(update.bits);
    });
}

std::optional<DrMethodUpdate> net_process_dr_method_buf(ByteReader in)
{
    // The bits are handed on as they came. They are not held to the rules of kn_set_dr_method
    // here, so that is left to whoever applies them.
    return accept(in, DrMethodUpdate{readOid(in), in.u8()});
}

kn_netmsg net_construct_uro_type(uint16_t stamp, const TypeUpdate& update)
{
    return construct(MessageType::UroType, stamp, [&](ByteWriter& out) {
        out.u32le(update.oid);
        out.u32le(update.type);
    });
}

std::optional<TypeUpdate> net_process_uro_type_buf(ByteReader in)
{
    return accept(in, TypeUpdate{readOid(in), in.u32le()});
}

kn_netmsg net_construct_name(uint16_t stamp, const NameMessage& message)
{
    return construct(MessageType::Name, stamp, [&](ByteWriter& out) {
        out.u32le(message.oid);
        out.u8(static_cast<uint8_t>(message.selector));
        writeText(out, message.name);
    });
}

std::optional<NameMessage> net_process_name_buf(ByteReader in)
{
    // The oid is read as a plain number and not with readOid, since a name message may carry
    // noOid: udp_resend_packet takes such a one for a search by name.
    return accept(in, NameMessage{in.u32le(), NameSelector{in.u8()}, readText<Name>(in)});
}

kn_netmsg net_construct_name_result(uint16_t stamp, const NameResult& answer)
{
    return construct(MessageType::NameResult, stamp, [&](ByteWriter& out) {
        out.u8(answer.result);
        out.u32le(answer.oid);
        out.u8(static_cast<uint8_t>(answer.selector));
    });
}

std::optional<NameResult> net_process_name_result_buf(ByteReader in)
{
    // The result comes before the oid, unlike in the messages that start with their object. The
    // oid is again read as a plain number.
    return accept(in, NameResult{in.u8(), in.u32le(), NameSelector{in.u8()}});
}

kn_netmsg net_construct_express_suppress(uint16_t stamp, const InterestChange& change)
{
    return construct(MessageType::ExpressSuppress, stamp, [&](ByteWriter& out) {
        out.u32le(change.oid);
        out.u8(static_cast<uint8_t>(change.selector));
        out.u8(change.level);
    });
}

std::optional<InterestChange> net_process_express_suppress_buf(ByteReader in)
{
    // The selector can hold any byte, named in the enum or not, and the level is not checked
    // either. A receiver must be ready for values that it does not know.
    return accept(in, InterestChange{readOid(in), Interest{in.u8()}, in.u8()});
}

kn_netmsg net_construct_time_offset(uint16_t stamp, int16_t milliseconds)
{
    // Signed, so the offset can go either way, up to about 32.8 seconds. An offset of -2 goes out
    // as the bytes FE FF.
    return construct(MessageType::TimeOffset, stamp, [&](ByteWriter& out) { out.s16le(milliseconds); });
}

std::optional<int16_t> net_process_time_offset_buf(ByteReader in)
{
    return accept(in, in.s16le());
}

kn_netmsg net_construct_change_connection(uint16_t stamp, Protocol protocol)
{
    return construct(MessageType::ChangeConnection, stamp,
                     [&](ByteWriter& out) { out.u8(static_cast<uint8_t>(protocol)); });
}

std::optional<Protocol> net_process_change_connection_buf(ByteReader in)
{
    // Any byte becomes a Protocol here, so a switch over the result needs an answer for values
    // without a name.
    return accept(in, Protocol{in.u8()});
}

kn_netmsg net_construct_udp_port_num(uint16_t stamp, uint16_t port)
{
    // The port takes four bytes on the wire, though it fits in two: 5000 goes out as 88 13 00 00.
    return construct(MessageType::UdpPort, stamp, [&](ByteWriter& out) { out.u32le(port); });
}

std::optional<uint16_t> net_process_udp_port_num_buf(ByteReader in)
{
    const uint32_t port = in.u32le();
    // Checked at full width, before the cast: 65536 would otherwise become port 0, and 65537 port
    // 1.
    require(in, port <= UINT16_MAX);
    return accept(in, static_cast<uint16_t>(port));
}

kn_netmsg net_construct_resend_udp(uint16_t stamp, uint8_t sequence)
{
    return construct(MessageType::ResendUdp, stamp, [&](ByteWriter& out) { out.u8(sequence); });
}

std::optional<uint8_t> net_process_resend_udp_buf(ByteReader in)
{
    // No range check is needed: each value of a byte is a sequence number, and the ring of sent
    // messages has an entry for all 256.
    return accept(in, in.u8());
}

} // namespace kn
