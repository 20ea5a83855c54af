// A server in this process, on a clock that the test moves, and clients that speak the bare protocol to it.
#pragma once

#include "standins/server/framing.h"
#include "standins/server/server.h"

#include <gmock/gmock.h>

#include <cfloat>
#include <functional>

namespace test {

using namespace kn;
using namespace std::chrono_literals;
using server::bodyOf;
using server::OwnedSocket;

constexpr uint32_t plainType = 2048; // of no area
constexpr uint32_t firstRemoteOid = 21;

// It keeps what the server tells it, and fails the test if the server breaks the rules of oids.
struct BareClient {
    explicit BareClient(uint16_t port);

    struct Held : ObjectCreate {
        ChildList realChildren;
        ChildList dtChildren;

        const RealState& real() const { return std::get<RealState>(content); }
        const DataBlock& data() const { return std::get<DataBlock>(content); }
    };

    void send(const kn_netmsg& message) { sendBytes(message.bytes()); }
    void sendBytes(std::span<const uint8_t> bytes);
    void receive();

    void create(uint32_t oid, const ClassContent& content, uint32_t type = plainType);
    void update(uint32_t oid, uint8_t fields, const RealState& state);
    void setChildren(uint32_t oid, ChildChange list, std::vector<uint32_t> ids);
    void want(uint8_t objectClass, uint32_t type, float range = FLT_MAX);

    // Its replica of the other client's object, or null.
    const Held* sees(const BareClient& owner, uint32_t ownersOid) const;

    // The bodies of that type received since the last call.
    template <typename Decode>
    auto take(MessageType type, Decode decode)
    {
        std::vector<typename decltype(decode(bodyOf({})))::value_type> values;
        for (const kn_netmsg& message : std::exchange(inbox[type], {}))
            values.push_back(decode(bodyOf(message)).value());
        return values;
    }

    void apply(const kn_netmsg& message);

    OwnedSocket socket;
    uint32_t maxRemote = 0;
    bool reading = true;
    bool ended = false;
    std::vector<uint8_t> unsent;
    std::vector<uint8_t> unread;
    std::map<MessageType, std::vector<kn_netmsg>> inbox;
    std::map<uint32_t, uint32_t> worldIds; // of its own objects
    std::map<uint32_t, Held> held;         // others' objects, by oid
};

kn_netmsg createMessage(uint32_t oid, const ClassContent& content, uint32_t type = plainType);

inline RealState at(float x)
{
    return {.loc = {x, 0, 0}};
}

inline DataBlock bytes(std::vector<uint8_t> values)
{
    return DataBlock::of(values);
}

class Stage : public testing::Test {
protected:
    BareClient& connect();                     // and say nothing
    BareClient& join(uint32_t maxRemote = 20); // with an interest in real objects of the plain type

    // Lets the server take in what has been sent over TCP, lets that much time pass, and delivers what comes of it.
    void pass(std::chrono::milliseconds time = 20ms);

    // Lets the server and the clients work, on a clock that stands still, until the condition holds. Throws if it never
    // does.
    void until(const std::function<bool()>& condition);

    // Looks the name up, and gives the oid or 0.
    uint32_t find(BareClient& client, std::string_view name);

    server::Server server{OwnedSocket::listening({platform::loopbackAddress, 0}).value(), true};
    std::list<BareClient> clients;

private:
    void catchUp();
};

} // namespace test
