// Routing calls to the game master: the first client to register, until it withdraws or leaves.
#include "standins/server/requests.h"

namespace server {

using namespace kn;

ClientId Requests::gameMaster()
{
    // The id is checked against the world's clients at each use, so a master that has left gives
    // way here to noClient, and the next client to register can take the role.
    if (world_.client(gameMaster_) == nullptr)
        gameMaster_ = noClient;
    return gameMaster_;
}

void Requests::setGameMasterMode(Client& client, GameMasterMode mode)
{
    // While another client holds the role, a request changes nothing in either mode: it can
    // neither take the role over nor end it.
    if (gameMaster() == noClient || gameMaster() == client.id)
        gameMaster_ = mode == GameMasterMode::None ? noClient : client.id;
}

void Requests::findGameMaster(Client& client, const NumberedBlock& find)
{
    client.link.send(net_construct_found_game_master(stamp(), {gameMaster(), find.callNumber}));
}

void Requests::callGameMaster(Client& client, const GameMasterCall& call)
{
    // A caller that still names an earlier master gets nothing forwarded.
    Client* master = call.id == gameMaster() ? world_.client(call.id) : nullptr;
    if (master == nullptr || master->link.congested())
        return;
    // The caller's id goes along because returnResult looks the caller up by the callerId in the
    // result.
    master->link.send(
        net_construct_fwd_call_game_master(stamp(), {client.id, call.request, call.data, call.callNumber}));
}

void Requests::returnResult(Client& client, const GameMasterResult& result)
{
    Client* caller = world_.client(result.callerId);
    if (client.id == gameMaster() && caller != nullptr && !caller->link.congested())
        caller->link.send(net_construct_fwd_result_from_game_master(stamp(), {result.data, result.callNumber}));
}

} // namespace server
