// Both sides of a call to the game master. Nothing here is forgotten when a connection ends.
#include "netlib/engine/game_master.h"

#include "netlib/engine/base/result.h"
#include "netlib/engine/transport/senders.h"

namespace kn {
namespace {

// Ids and call numbers both use 0 for none. The static tables start zeroed, so at first no game
// master is known and every row is free.
constexpr uint16_t noGameMaster = 0;
constexpr uint32_t noCall = 0;
constexpr size_t maxPendingCalls = 20;

// Only callNumber tells whether a row is taken; the other fields keep their old values after the
// call is over.
struct PendingCall {
    uint32_t callNumber; // noCall in a free row
    uint32_t request;
    void* result;
    kn_game_master_result_callback callback;
    uintptr_t user;
};

struct {
    uint16_t gameMaster;
    kn_game_master_found_callback foundCallback;
    uintptr_t foundUser;
    std::array<PendingCall, maxPendingCalls> pending;
} asCaller;

struct {
    kn_game_master_callback callback;
    uintptr_t user;
} asGameMaster;

// Given noCall, it finds the first free row. Code that looks up a number from a message has to
// rule out 0 first.
PendingCall* findRow(uint32_t callNumber)
{
    for (PendingCall& row : asCaller.pending) {
        if (row.callNumber == callNumber)
            return &row;
    }
    return nullptr;
}

} // namespace

int32_t kn_find_game_master(std::span<const uint8_t> parameters, kn_game_master_found_callback callback,
                            uint32_t callNumber, uintptr_t user)
{
    // Checked before anything is stored, so a refused call leaves the earlier callback in place.
    if (parameters.size() > maxDataSize)
        return KN_BAD_PARAMETER;
    asCaller.foundCallback = callback;
    asCaller.foundUser = user;
    return net_send_find_game_master({DataBlock::of(parameters), callNumber});
}

int32_t kn_call_game_master(uint16_t gameMaster, uint32_t request, std::span<const uint8_t> parameters, void* result,
                            kn_game_master_result_callback callback, uint32_t callNumber, uintptr_t user)
{
    if (gameMaster == noGameMaster || gameMaster != asCaller.gameMaster || parameters.size() > maxDataSize)
        return KN_BAD_PARAMETER;
    // Results are matched by call number alone, so two pending calls with one number could not be
    // told apart. 0 would make the row look free.
    if (callNumber == noCall || findRow(callNumber) != nullptr)
        return KN_BAD_PARAMETER;
    PendingCall* row = findRow(noCall);
    if (row == nullptr)
        return KN_CALLBACKS_FULL;
    *row = {.callNumber = callNumber, .request = request, .result = result, .callback = callback, .user = user};
    return net_send_call_game_master({gameMaster, request, DataBlock::of(parameters), callNumber});
}

int32_t kn_register_game_master(bool firstMode, bool secondMode, kn_game_master_callback callback, uintptr_t user)
{
    asGameMaster = {callback, user};
    if (secondMode)
        return net_send_game_master_mode(GameMasterMode::Second);
    return net_send_game_master_mode(firstMode ? GameMasterMode::First : GameMasterMode::None);
}

int32_t kn_return_game_master_result(uint16_t caller, std::span<const uint8_t> result, uint32_t callNumber)
{
    if (result.size() > maxDataSize)
        return KN_BAD_PARAMETER;
    return net_send_result_from_game_master({callNumber, caller, DataBlock::of(result)});
}

void kn_on_game_master_found(const GameMasterFound& found)
{
    // Stored before the callback runs, so the callback can pass this id to kn_call_game_master()
    // at once; that function refuses any id but the stored one.
    asCaller.gameMaster = found.id;
    if (asCaller.foundCallback != nullptr)
        asCaller.foundCallback(found.id, found.callNumber, asCaller.foundUser);
}

void kn_on_game_master_call(const GameMasterCall& call)
{
    // Without a callback the call is dropped, and no answer goes back from here.
    if (asGameMaster.callback != nullptr)
        asGameMaster.callback(call.id, call.request, call.data.count, call.data.items.data(), call.callNumber,
                              asGameMaster.user);
}

void kn_on_game_master_result(const NumberedBlock& result)
{
    // A free row still points to the buffer of the call that had it.
    PendingCall* row = result.callNumber != noCall ? findRow(result.callNumber) : nullptr;
    if (row == nullptr)
        return;
    // The copy comes before the callback, which gets the same buffer and the number of bytes
    // received. A null buffer is allowed: the callback then learns only the size.
    if (row->result != nullptr)
        std::copy(result.data.begin(), result.data.end(), static_cast<uint8_t*>(row->result));
    if (row->callback == nullptr)
        return;
    row->callback(row->request, result.data.count, row->result, row->callNumber, row->user);
    // Freed only after the callback, so a new call made inside it cannot overwrite this row. Until
    // then the number counts as pending: with all 20 rows taken, such a call gets
    // KN_CALLBACKS_FULL.
    row->callNumber = noCall;
}

} // namespace kn
