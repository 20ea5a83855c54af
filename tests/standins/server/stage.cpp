// The stage and its bare clients.
#include "tests/standins/server/stage.h"

#include "tests/standins/server/loopback.h"
#include "tests/support/fake_clock.h"

namespace test {

// Moves a server and its clients forward by turns. What a client sends waits in its unsent bytes
// until receive() writes it to the socket, reads what has come and hands whole messages to
// apply(), which keeps the replicas and checks the oids. until() alternates server steps with
// receive() for each client, and catchUp() and pass() build on it with pings.
kn_netmsg createMessage(uint32_t oid, const ClassContent& content, uint32_t type)
{
    return net_construct_ocm(0, {.id = oid, .type = type, .status = IN_USE | ACTIVE, .content = content});
}

BareClient::BareClient(uint16_t port) : socket(connectToLoopback(port)) {}

void BareClient::sendBytes(std::span<const uint8_t> bytes)
{
    unsent.insert(unsent.end(), bytes.begin(), bytes.end());
}

void BareClient::receive()
{
    // The socket may take some of the bytes or none; the rest stays queued, in order.
    if (!unsent.empty())
        unsent.erase(unsent.begin(), unsent.begin() + static_cast<ptrdiff_t>(socket.send(unsent).value_or(0)));
    if (!reading)
        return;
    std::array<uint8_t, 65536> room;
    const auto size = socket.receive(room);
    // No size at all marks the connection as ended for good, while a size of 0 only adds nothing.
    ended = ended || !size;
    unread.insert(unread.end(), room.data(), room.data() + size.value_or(0));
    platform::ByteReader in(unread);
    while (const auto message = server::takeMessage(in))
        apply(*message);
    // A message that has come only in part stays here until the rest of it arrives.
    unread.erase(unread.begin(), unread.begin() + static_cast<ptrdiff_t>(in.position()));
}

void BareClient::apply(const kn_netmsg& message)
{
    inbox[message.type()].push_back(message);
    const auto body = bodyOf(message);
    // The id is read from the body whatever the type, so known means something only for messages
    // that carry an oid there.
    const auto known = held.find(net_process_oum_id_buf(body).value_or(noOid));
    if (message.type() == MessageType::Ocm) {
        const ObjectCreate object = net_process_ocm_buf(body).value();
        // With the 20 of join() this allows oids 21 to 40. The emplace below fails for an oid
        // still held, so a delete must come before its reuse.
        EXPECT_TRUE(object.id >= firstRemoteOid && object.id < firstRemoteOid + maxRemote) << object.id;
        EXPECT_NE(object.owner, 0U);
        EXPECT_TRUE(held.emplace(object.id, Held{object}).second) << object.id;
    } else if (message.type() == MessageType::WorldId) {
        const WorldIdUpdate update = net_process_object_world_id_buf(body).value();
        worldIds[update.oid] = update.world_id;
    } else if (known == held.end()) {
        return;
    } else if (message.type() == MessageType::Odm) {
        held.erase(known);
    } else if (message.type() == MessageType::Oum) {
        auto& state = std::get<RealState>(known->second.content);
        // Decoding needs the replica's orient type as it was before this update, so it comes ahead
        // of the copy.
        const ObjectUpdate update = net_process_oum_buf(body, state.orient_type).value();
        copyRealFields(state, update.state, update.ival_names);
    } else if (message.type() == MessageType::Dou) {
        known->second.content = net_process_dou_buf(body).value().data;
    } else if (message.type() == MessageType::ChildUpdate) {
        const ChildUpdate update = net_process_child_update_msg_buf(body).value();
        // A list may name only objects that the client already holds, so their creates must come
        // first.
        for (const uint32_t child : update.ids)
            EXPECT_TRUE(held.contains(child)) << child;
        (concernsRealChildren(update.subtype) ? known->second.realChildren : known->second.dtChildren) = update.ids;
    }
}

void BareClient::create(uint32_t oid, const ClassContent& content, uint32_t type)
{
    send(createMessage(oid, content, type));
}

void BareClient::update(uint32_t oid, uint8_t fields, const RealState& state)
{
    send(net_construct_oum(0, oid, fields, state).value());
}

void BareClient::setChildren(uint32_t oid, ChildChange list, std::vector<uint32_t> ids)
{
    send(net_construct_child_update(0, {oid, list, 0, ChildList::of(ids)}));
}

void BareClient::want(uint8_t objectClass, uint32_t type, float range)
{
    send(net_construct_filter_template(0, {{{{objectClass, type, range, 0}}}, 1}));
}

const BareClient::Held* BareClient::sees(const BareClient& owner, uint32_t ownersOid) const
{
    for (const auto& [oid, object] : held) {
        // Oids differ between clients, so the world id makes the match; at() throws if the owner
        // has not been told it yet.
        if (object.world_id == owner.worldIds.at(ownersOid))
            return &object;
    }
    return nullptr;
}

BareClient& Stage::connect()
{
    return clients.emplace_back(server.port());
}

BareClient& Stage::join(uint32_t maxRemote)
{
    BareClient& client = connect();
    client.maxRemote = maxRemote;
    client.send(net_construct_cmt(0, {clientMachineType, firstRemoteOid - 1, maxRemote, 0}));
    client.want(realClass, plainType);
    return client;
}

void Stage::until(const std::function<bool()>& condition)
{
    // This is real time, because the test's clock stands still here and would never reach a
    // deadline.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("waited in vain");
        server.step();
        for (BareClient& client : clients)
            client.receive();
    }
}

// The answer to a ping comes after the answers to everything sent before it. Clients take turns, in order of joining.
void Stage::catchUp()
{
    for (BareClient& client : clients) {
        // A client that does not read cannot take in its answer, and waiting for it would end in a
        // throw after 60 s.
        if (!client.reading || client.maxRemote == 0)
            continue;
        // An answer left from an earlier ping would end the wait at once.
        client.inbox[MessageType::Ping].clear();
        client.send(net_construct_ping(0));
        until([&] { return client.ended || !client.inbox[MessageType::Ping].empty(); });
    }
}

void Stage::pass(std::chrono::milliseconds time)
{
    // The server takes in what was sent while the clock still shows the old time. The step after
    // the advance then lets it act on the new time before the next pings.
    catchUp();
    clock::advance(time);
    server.step();
    catchUp();
}

uint32_t Stage::find(BareClient& client, std::string_view name)
{
    client.send(net_construct_name(0, {0, NameSelector::Find, textField<Name>(name)}));
    pass();
    const NameResult answer = client.take(MessageType::NameResult, net_process_name_result_buf).at(0);
    EXPECT_EQ(answer.selector, NameSelector::Find);
    // A result of 0 must come with noOid, and any other result with a real oid.
    EXPECT_EQ(answer.result != 0, answer.oid != noOid);
    return answer.oid;
}

} // namespace test
