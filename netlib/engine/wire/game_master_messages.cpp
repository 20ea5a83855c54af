// The bodies of the game-master messages.
#include "netlib/engine/wire/game_master_messages.h"

#include "netlib/engine/wire/fields.h"

namespace kn {

using namespace fields;

namespace {

// Shared by the search and the forwarded result. The call number comes after a block of variable
// size, so its place varies: with 5 bytes of data it starts at byte 4 + 4 + 5 = 13 of the message.
kn_netmsg constructNumberedBlock(MessageType type, uint16_t stamp, const NumberedBlock& block)
{
    return construct(type, stamp, [&](ByteWriter& out) {
        writeDataBlock(out, block.data);
        out.u32le(block.callNumber);
    });
}

// Shared by the call and the forwarded call, which differ only in type and in whose id they carry.
// With a full block the message has 4 + 2 + 4 + 4 + 200 + 4 = 218 bytes.
kn_netmsg constructCall(MessageType type, uint16_t stamp, const GameMasterCall& call)
{
    return construct(type, stamp, [&](ByteWriter& out) {
        out.u16le(call.id);
        out.u32le(call.request);
        writeDataBlock(out, call.data);
        out.u32le(call.callNumber);
    });
}

} // namespace

kn_netmsg net_construct_game_master_mode(uint16_t stamp, GameMasterMode mode)
{
    return construct(MessageType::GameMasterMode, stamp, [&](ByteWriter& out) { out.u8(static_cast<uint8_t>(mode)); });
}

std::optional<GameMasterMode> net_process_game_master_mode_buf(ByteReader in)
{
    // The mode is not checked: a 3, which has no name in the enum, is handed to the receiver as it
    // is.
    return accept(in, GameMasterMode{in.u8()});
}

kn_netmsg net_construct_find_game_master(uint16_t stamp, const NumberedBlock& find)
{
    return constructNumberedBlock(MessageType::FindGameMaster, stamp, find);
}

std::optional<NumberedBlock> net_process_find_game_master_buf(ByteReader in)
{
    // The block must be read first, as its size decides where the call number starts. The braces
    // guarantee that order; function arguments in parentheses would not.
    return accept(in, NumberedBlock{readDataBlock(in), in.u32le()});
}

kn_netmsg net_construct_fwd_result_from_game_master(uint16_t stamp, const NumberedBlock& result)
{
    return constructNumberedBlock(MessageType::FwdResultFromGameMaster, stamp, result);
}

std::optional<NumberedBlock> net_process_fwd_result_from_game_master_buf(ByteReader in)
{
    // Both types share one layout, and the body does not say which it is, so the caller must go by
    // the header. A change to the search's layout has to suit this message too.
    return net_process_find_game_master_buf(in);
}

kn_netmsg net_construct_found_game_master(uint16_t stamp, const GameMasterFound& found)
{
    return construct(MessageType::FoundGameMaster, stamp, [&](ByteWriter& out) {
        out.u16le(found.id);
        out.u32le(found.callNumber);
    });
}

std::optional<GameMasterFound> net_process_found_game_master_buf(ByteReader in)
{
    return accept(in, GameMasterFound{in.u16le(), in.u32le()});
}

kn_netmsg net_construct_call_game_master(uint16_t stamp, const GameMasterCall& call)
{
    return constructCall(MessageType::CallGameMaster, stamp, call);
}

std::optional<GameMasterCall> net_process_call_game_master_buf(ByteReader in)
{
    // Mirrors constructCall(): a field that is added or moved there must change here as well.
    return accept(in, GameMasterCall{in.u16le(), in.u32le(), readDataBlock(in), in.u32le()});
}

kn_netmsg net_construct_fwd_call_game_master(uint16_t stamp, const GameMasterCall& call)
{
    return constructCall(MessageType::FwdCallGameMaster, stamp, call);
}

std::optional<GameMasterCall> net_process_fwd_call_game_master_buf(ByteReader in)
{
    return net_process_call_game_master_buf(in);
}

kn_netmsg net_construct_game_master_result(uint16_t stamp, const GameMasterResult& result)
{
    // Unlike the other numbered messages, this one has its block last, so the call number and the
    // caller's id have fixed places, at bytes 4 and 8.
    return construct(MessageType::ResultFromGameMaster, stamp, [&](ByteWriter& out) {
        out.u32le(result.callNumber);
        out.u16le(result.callerId);
        writeDataBlock(out, result.data);
    });
}

std::optional<GameMasterResult> net_process_game_master_result_buf(ByteReader in)
{
    return accept(in, GameMasterResult{in.u32le(), in.u16le(), readDataBlock(in)});
}

} // namespace kn
