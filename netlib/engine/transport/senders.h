// Sending each type of message, and sending it again when the server has missed it.
//
// A sender stamps its message with the frame time and puts it on the channel for its type. It checks nothing. It gives
// KN_OK if every byte went out, and KN_ERROR otherwise.
#pragma once

#include "netlib/engine/objects/object.h"
#include "netlib/engine/wire/messages.h"

namespace kn {

constexpr size_t sequenceNumbers = 256;

// These describe the object as it stands, and do so afresh if they are sent again.
int32_t net_send_ocm(const kn_object& object);
int32_t net_send_oum(const kn_object& object, uint8_t ival_names); // sends nothing if no field is named
int32_t net_send_eoum(const kn_object& object);
int32_t net_send_dou(const kn_object& object);

int32_t net_send_odm(uint32_t oid);
int32_t net_send_eo_aol(const AffectedUpdate& update);
int32_t net_send_child_update(const ChildUpdate& update);
int32_t net_send_dr_method(const DrMethodUpdate& update);
int32_t net_send_uro_type(const TypeUpdate& update);
int32_t net_send_name(const NameMessage& message);
int32_t net_send_text_write(const TextWrite& write);
int32_t net_send_express_suppress(const InterestChange& change);
int32_t net_send_do_read(const DataRead& read);
int32_t net_send_filter_template(const FilterTemplates& templates);

int32_t net_send_cmt(const ClientAnnouncement& client);
int32_t net_send_signoff();
int32_t net_send_ping();
int32_t net_send_time(); // carries the live clock
int32_t net_send_change_connection(Protocol protocol);
int32_t net_send_udp_port_num(uint16_t port);
int32_t net_send_resend_request(uint8_t sequence);

int32_t net_send_game_master_mode(GameMasterMode mode);
int32_t net_send_find_game_master(const NumberedBlock& find);
int32_t net_send_call_game_master(const GameMasterCall& call);
int32_t net_send_result_from_game_master(const GameMasterResult& result);

// A server's messages.
int32_t net_send_world_id(const WorldIdUpdate& update);
int32_t net_send_name_result(const NameResult& answer);
int32_t net_send_time_offset(int16_t milliseconds);
int32_t net_send_found_game_master(const GameMasterFound& found);
int32_t net_send_fwd_result_from_game_master(const NumberedBlock& result);

// Sends the last UDP message of that number again, under a new one, unless it no longer holds for its object. A create
// or an event's update goes out again once for its number, however often that is asked for. All copies together are
// kept to two for each message sent afresh, beyond a reserve of one lap of numbers; a request beyond that is not met.
void udp_resend_packet(uint8_t sequence);

// Empties the ring, so that no message of an ended connection is sent again.
void forgetSentMessages();

} // namespace kn
