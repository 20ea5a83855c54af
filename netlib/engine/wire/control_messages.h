// The small messages about the connection, the clock, names and single properties of objects. message.h has the
// contract of encoders and decoders.
#pragma once

#include "netlib/engine/wire/message.h"
#include "netlib/engine/wire/model.h"

namespace kn {

// These three are a header alone. The stamp of a Time message is the clock that it announces.
kn_netmsg net_construct_close(uint16_t stamp);
kn_netmsg net_construct_ping(uint16_t stamp);
kn_netmsg net_construct_time(uint16_t stamp);

constexpr uint8_t clientMachineType = 1;

struct ClientAnnouncement {
    uint8_t machineType;
    uint32_t maxLocal;
    uint32_t maxRemote;
    uint16_t gameId;

    bool operator==(const ClientAnnouncement&) const = default;
};

kn_netmsg net_construct_cmt(uint16_t stamp, const ClientAnnouncement& client);
std::optional<ClientAnnouncement> net_process_cmt_buf(platform::ByteReader in);

struct WorldIdUpdate {
    uint32_t oid;
    uint32_t world_id;

    bool operator==(const WorldIdUpdate&) const = default;
};

kn_netmsg net_construct_object_world_id(uint16_t stamp, const WorldIdUpdate& update);
std::optional<WorldIdUpdate> net_process_object_world_id_buf(platform::ByteReader in);

struct DrMethodUpdate {
    uint32_t oid;
    uint8_t bits; // as sent: apply them with withDeadReckoning()

    bool operator==(const DrMethodUpdate&) const = default;
};

kn_netmsg net_construct_dr_method(uint16_t stamp, const DrMethodUpdate& update);
std::optional<DrMethodUpdate> net_process_dr_method_buf(platform::ByteReader in);

struct TypeUpdate {
    uint32_t oid;
    uint32_t type;

    bool operator==(const TypeUpdate&) const = default;
};

kn_netmsg net_construct_uro_type(uint16_t stamp, const TypeUpdate& update);
std::optional<TypeUpdate> net_process_uro_type_buf(platform::ByteReader in);

// Selectors, modes and protocols are passed on as they come; a receiver ignores those that it does not know.
enum class NameSelector : uint8_t { Check, Find };

struct NameMessage {
    uint32_t oid; // unchecked: a find carries none
    NameSelector selector;
    Name name;

    bool operator==(const NameMessage&) const = default;
};

kn_netmsg net_construct_name(uint16_t stamp, const NameMessage& message);
std::optional<NameMessage> net_process_name_buf(platform::ByteReader in);

struct NameResult {
    uint8_t result; // nonzero: accepted, or found
    uint32_t oid;   // unchecked: it need not name any object
    NameSelector selector;

    bool operator==(const NameResult&) const = default;
};

kn_netmsg net_construct_name_result(uint16_t stamp, const NameResult& answer);
std::optional<NameResult> net_process_name_result_buf(platform::ByteReader in);

enum class Interest : uint8_t { Suppress, Express };

struct InterestChange {
    uint32_t oid;
    Interest selector;
    uint8_t level;

    bool operator==(const InterestChange&) const = default;
};

kn_netmsg net_construct_express_suppress(uint16_t stamp, const InterestChange& change);
std::optional<InterestChange> net_process_express_suppress_buf(platform::ByteReader in);

kn_netmsg net_construct_time_offset(uint16_t stamp, int16_t milliseconds);
std::optional<int16_t> net_process_time_offset_buf(platform::ByteReader in);

enum class Protocol : uint8_t { Tcp, Udp };

kn_netmsg net_construct_change_connection(uint16_t stamp, Protocol protocol);
std::optional<Protocol> net_process_change_connection_buf(platform::ByteReader in);

constexpr uint16_t clientUdpPort = 2004; // every client binds this one

// Port 0 means none. The field is 32 bits wide; a number that is no port is refused.
kn_netmsg net_construct_udp_port_num(uint16_t stamp, uint16_t port);
std::optional<uint16_t> net_process_udp_port_num_buf(platform::ByteReader in);

kn_netmsg net_construct_resend_udp(uint16_t stamp, uint8_t sequence);
std::optional<uint8_t> net_process_resend_udp_buf(platform::ByteReader in);

} // namespace kn
