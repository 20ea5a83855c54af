// What the server does with each message that a client sends about the world.
//
// Nothing in a message is trusted. One that is malformed, that names an object which the client does not hold, or that
// asks for more than the client may do, is dropped. An object is changed by its owner; its state also by the holder of
// its lock.
#pragma once

#include "standins/server/session_manager.h"

namespace server {

class Requests {
public:
    Requests(World& world, SessionManager& sessionManager) : world_(world), sessionManager_(sessionManager) {}

    void handle(Client& client, const kn::kn_netmsg& message);

private:
    Object* held(const Client& client, uint32_t oid);
    Object* owned(const Client& client, uint32_t oid);
    Object* writable(const Client& client, uint32_t oid);
    bool isEarly(Client& client, uint32_t oid, const kn::kn_netmsg& message);
    void handleEarlyMessages(Client& client, uint32_t oid);

    void create(Client& client, const kn::ObjectCreate& request);
    void destroy(Client& client, uint32_t oid);
    void updateReal(Client& client, platform::ByteReader body, uint16_t timestamp);
    void updateData(Client& client, const kn::DataUpdate& update);
    void updateEvent(Client& client, const kn::EventUpdate& update);
    void updateAffected(Client& client, const kn::AffectedUpdate& update);
    void raise(Client& client, const Object& event);
    void changeChildren(Client& client, const kn::ChildUpdate& update);
    void changeType(Client& client, const kn::TypeUpdate& update);
    void changeDrMethod(Client& client, const kn::DrMethodUpdate& update);
    void writeText(Client& client, const kn::TextWrite& write);
    void readData(Client& client, const kn::DataRead& read);
    void resend(Client& client, uint8_t sequence);
    void checkName(Client& client, const kn::NameMessage& request);
    void findName(Client& client, const kn::NameMessage& request);

    ClientId gameMaster();
    void setGameMasterMode(Client& client, kn::GameMasterMode mode);
    void findGameMaster(Client& client, const kn::NumberedBlock& find);
    void callGameMaster(Client& client, const kn::GameMasterCall& call);
    void returnResult(Client& client, const kn::GameMasterResult& result);

    World& world_;
    SessionManager& sessionManager_;
    ClientId gameMaster_ = noClient;
};

} // namespace server
