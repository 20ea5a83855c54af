// The messages with which one client calls another, the game master, through the server. message.h has the contract of
// encoders and decoders.
#pragma once

#include "netlib/engine/wire/message.h"
#include "netlib/engine/wire/model.h"

namespace kn {

// What the two ways of being a game master mean is the server's business.
enum class GameMasterMode : uint8_t { None = 0, First = 2, Second = 6 };

kn_netmsg net_construct_game_master_mode(uint16_t stamp, GameMasterMode mode);
std::optional<GameMasterMode> net_process_game_master_mode_buf(platform::ByteReader in);

// The parameters of a search, or the result of a call on its way back to the caller.
struct NumberedBlock {
    DataBlock data;
    uint32_t callNumber;

    bool operator==(const NumberedBlock&) const = default;
};

kn_netmsg net_construct_find_game_master(uint16_t stamp, const NumberedBlock& find);
std::optional<NumberedBlock> net_process_find_game_master_buf(platform::ByteReader in);

kn_netmsg net_construct_fwd_result_from_game_master(uint16_t stamp, const NumberedBlock& result);
std::optional<NumberedBlock> net_process_fwd_result_from_game_master_buf(platform::ByteReader in);

struct GameMasterFound {
    uint16_t id;
    uint32_t callNumber;

    bool operator==(const GameMasterFound&) const = default;
};

kn_netmsg net_construct_found_game_master(uint16_t stamp, const GameMasterFound& found);
std::optional<GameMasterFound> net_process_found_game_master_buf(platform::ByteReader in);

struct GameMasterCall {
    uint16_t id; // the game master's in a call, the caller's in a forwarded call
    uint32_t request;
    DataBlock data;
    uint32_t callNumber;

    bool operator==(const GameMasterCall&) const = default;
};

kn_netmsg net_construct_call_game_master(uint16_t stamp, const GameMasterCall& call);
std::optional<GameMasterCall> net_process_call_game_master_buf(platform::ByteReader in);

kn_netmsg net_construct_fwd_call_game_master(uint16_t stamp, const GameMasterCall& call);
std::optional<GameMasterCall> net_process_fwd_call_game_master_buf(platform::ByteReader in);

struct GameMasterResult {
    uint32_t callNumber;
    uint16_t callerId;
    DataBlock data;

    bool operator==(const GameMasterResult&) const = default;
};

kn_netmsg net_construct_game_master_result(uint16_t stamp, const GameMasterResult& result);
std::optional<GameMasterResult> net_process_game_master_result_buf(platform::ByteReader in);

} // namespace kn
