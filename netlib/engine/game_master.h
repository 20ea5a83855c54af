// Calls through the server to the game master, a client that answers the others. Every block is at most 200 bytes.
#pragma once

#include "netlib/engine/wire/game_master_messages.h"

#include <span>

namespace kn {

// The caller's side.

using kn_game_master_found_callback = void (*)(uint16_t gameMaster, uint32_t callNumber, uintptr_t user);
using kn_game_master_result_callback = void (*)(uint32_t request, uint32_t size, void* result, uint32_t callNumber,
                                                uintptr_t user);

// Every answer from now on goes to this callback.
int32_t kn_find_game_master(std::span<const uint8_t> parameters, kn_game_master_found_callback callback,
                            uint32_t callNumber, uintptr_t user);

// For the game master found last, under a call number other than 0 and those pending; KN_CALLBACKS_FULL if 20 are.
// `result` needs room for 200 bytes for as long as the call is pending, which without a callback is for ever.
int32_t kn_call_game_master(uint16_t gameMaster, uint32_t request, std::span<const uint8_t> parameters, void* result,
                            kn_game_master_result_callback callback, uint32_t callNumber, uintptr_t user);

// The game master's side.

using kn_game_master_callback = void (*)(uint16_t caller, uint32_t request, uint32_t size, const void* data,
                                         uint32_t callNumber, uintptr_t user);

// The second mode prevails over the first; with neither, the client resigns.
int32_t kn_register_game_master(bool firstMode, bool secondMode, kn_game_master_callback callback, uintptr_t user);
int32_t kn_return_game_master_result(uint16_t caller, std::span<const uint8_t> result, uint32_t callNumber);

// For the dispatcher.
void kn_on_game_master_found(const GameMasterFound& found);
void kn_on_game_master_call(const GameMasterCall& call);
void kn_on_game_master_result(const NumberedBlock& result);

} // namespace kn
