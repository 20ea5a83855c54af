// The messages that create, update and delete objects. message.h has the contract of encoders and decoders.
#pragma once

#include "netlib/engine/wire/message.h"
#include "netlib/engine/wire/model.h"
#include "netlib/engine/wire/orientation.h"

#include <variant>

namespace kn {

// What travels of each class of object. A decoder leaves zeros in whatever its message did not carry.

struct RealState {
    Vector3 loc;
    Vector3 vel;
    Vector3 acc;
    uint8_t orient_type;
    alignas(uint32_t) OrientationBlock orient;
    alignas(uint32_t) OrientationBlock orient_derivative;
    uint32_t app;

    bool operator==(const RealState&) const = default;
};

struct EventState {
    uint32_t timeout;
    Vector3 loc;
    Vector3 vel;
    uint8_t orient_type;
    alignas(uint32_t) OrientationBlock orient;
    uint32_t app;

    bool operator==(const EventState&) const = default;
};

struct EventContent {
    EventState state;
    AffectedList affected; // unchecked: the ids need not name any object

    bool operator==(const EventContent&) const = default;
};

struct TextState {
    uint8_t send_to_all;

    bool operator==(const TextState&) const = default;
};

// In the order of the class numbers.
using ClassContent = std::variant<RealState, EventContent, TextState, DataBlock>;

constexpr uint8_t classOf(const ClassContent& content)
{
    return static_cast<uint8_t>(realClass + content.index());
}

struct ObjectCreate {
    uint32_t id; // under which the receiver keeps the object
    uint32_t owner;
    uint32_t type;
    uint32_t oid; // the sender's own; unchecked, as no receiver uses it
    uint32_t world_id;
    uint8_t status; // as the sender holds it; also says whether the name, acc and the derivative travel
    uint16_t timestamp;
    Name name;
    ClassContent content;

    bool operator==(const ObjectCreate&) const = default;
};

kn_netmsg net_construct_ocm(uint16_t stamp, const ObjectCreate& object);
std::optional<ObjectCreate> net_process_ocm_buf(platform::ByteReader in);

// The bits of ival_names, in the order in which their fields travel.
constexpr uint8_t locField = 0x01;
constexpr uint8_t velField = 0x02;
constexpr uint8_t orientTypeField = 0x04;
constexpr uint8_t orientField = 0x08;
constexpr uint8_t appField = 0x10;
constexpr uint8_t accField = 0x20;
constexpr uint8_t orientDerivativeField = 0x40;
constexpr uint8_t allRealFields = 0x7F;

struct ObjectUpdate {
    uint32_t id;
    uint8_t ival_names;
    RealState state; // its orient_type sizes both blocks, whether or not it travels

    bool operator==(const ObjectUpdate&) const = default;
};

// An update that names no field is no message. The stamp is the object's own.
std::optional<kn_netmsg> net_construct_oum(uint16_t stamp, uint32_t id, uint8_t ival_names, const RealState& state);

// An update cannot be read without the orientation type that the receiver holds for its object, so the id comes first.
// Inline: it is read before every update, and a value returned from a call is passed back through memory.
inline std::optional<uint32_t> net_process_oum_id_buf(platform::ByteReader in)
{
    const uint32_t id = in.u32le();
    return in.ok() && isOid(id) ? std::optional{id} : std::nullopt;
}
std::optional<ObjectUpdate> net_process_oum_buf(platform::ByteReader in, uint8_t heldOrientType);

// Takes over the fields named; of the two blocks, as much as the resulting orientation type covers.
void copyRealFields(RealState& to, const RealState& from, uint8_t ival_names);

kn_netmsg net_construct_odm(uint16_t stamp, uint32_t id);
std::optional<uint32_t> net_process_odm_buf(platform::ByteReader in);

struct EventUpdate {
    uint32_t id;
    EventState state;

    bool operator==(const EventUpdate&) const = default;
};

kn_netmsg net_construct_eoum(uint16_t stamp, const EventUpdate& update);
std::optional<EventUpdate> net_process_eoum_buf(platform::ByteReader in);

struct AffectedUpdate {
    uint32_t id;
    AffectedList affected; // unchecked: the ids need not name any object

    bool operator==(const AffectedUpdate&) const = default;
};

kn_netmsg net_construct_eo_aol(uint16_t stamp, const AffectedUpdate& update);
std::optional<AffectedUpdate> net_process_eo_aol_buf(platform::ByteReader in);

} // namespace kn
