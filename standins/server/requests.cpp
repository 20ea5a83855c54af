// Decoding a client's messages, checking its rights, and applying them to the world.
#include "standins/server/requests.h"

#include "standins/server/framing.h"
#include "standins/server/interest.h"

namespace server {

using namespace kn;

namespace {

// How many early messages a client may have waiting, and for how long. Not for long: one may be a late message about
// an object that has gone, and must not reach the next object with that oid.
constexpr size_t maxEarlyMessages = 256;
constexpr Time earlyMessageLife = 2s;

// Clients name objects by oids of their own, the world by ids. The list is taken by value, so the
// request keeps the client's oids while the copy has each entry replaced by what the view maps it
// to.
AffectedList toWorldIds(const View& view, AffectedList affected)
{
    for (uint32_t& id : affected.items)
        id = view.objectAt(id);
    return affected;
}

// The subtype picks the operation here, while changeChildren() picks the list from the same
// subtype. Entries go in as the client sent them, without the translation that toWorldIds() gives
// an affected list.
void apply(const ChildUpdate& update, ChildList& list)
{
    switch (update.subtype) {
    case ChildChange::SetRealSlot:
    case ChildChange::SetDtSlot:
        list.items[update.slot] = update.ids.items[0];
        // The count grows just far enough to cover the slot and never shrinks here: with a count
        // of 2, setting slot 4 makes it 5, and setting slot 0 leaves it at 2.
        list.count = std::max(list.count, static_cast<uint8_t>(update.slot + 1));
        break;
    case ChildChange::DeleteRealSlot:
    case ChildChange::DeleteDtSlot:
        // Deleting a slot at or past the count changes nothing, which also keeps the unsigned
        // count from dropping below zero.
        if (update.slot < list.count) {
            // Later children move down to close the gap. Deleting slot 1 of a, b, c leaves a, c
            // with a count of 2, and the place that c left is reset to noOid.
            std::shift_left(list.items.begin() + update.slot, list.items.end(), 1);
            list.items[--list.count] = noOid;
        }
        break;
    case ChildChange::RealList:
    case ChildChange::DtList:
        list = update.ids;
        break;
    }
}

} // namespace

// Each decoder gives an empty optional for a body it cannot read, and the helpers below call the
// action only when there is a value, so the actions themselves can rely on a decoded request.
void Requests::handle(Client& client, const kn_netmsg& message)
{
    const platform::ByteReader body = bodyOf(message);
    const auto on = [&](const auto& request, auto action) {
        if (request)
            (this->*action)(client, *request);
    };
    // These say something that the object's create message would not, so they wait for it if it is still to come.
    const auto onceCreated = [&](const auto& request, auto action) {
        // isEarly() does more than ask: when it returns true it has already stored the message.
        // The whole message is kept rather than the decoded request, so that replaying it is
        // simply another call of handle().
        if (request && !isEarly(client, request->oid, message))
            on(request, action);
    };

    switch (message.type()) {
    case MessageType::Ocm:
        return on(net_process_ocm_buf(body), &Requests::create);
    case MessageType::Odm:
        return on(net_process_odm_buf(body), &Requests::destroy);
    case MessageType::Oum:
        // This body goes on undecoded, because its layout depends on the orientation type of the
        // object it names.
        return updateReal(client, body, message.timestamp());
    case MessageType::Dou:
        return on(net_process_dou_buf(body), &Requests::updateData);
    case MessageType::Eoum:
        return on(net_process_eoum_buf(body), &Requests::updateEvent);
    case MessageType::EoAol:
        return on(net_process_eo_aol_buf(body), &Requests::updateAffected);
    case MessageType::UroType:
        return on(net_process_uro_type_buf(body), &Requests::changeType);
    case MessageType::DrMethod:
        return on(net_process_dr_method_buf(body), &Requests::changeDrMethod);
    case MessageType::ChildUpdate:
        return onceCreated(net_process_child_update_msg_buf(body), &Requests::changeChildren);
    case MessageType::TextWrite:
        return onceCreated(net_process_text_write_buf(body), &Requests::writeText);
    case MessageType::Name: {
        const auto request = net_process_name_buf(body);
        // A search by name concerns no object of the client's own, so there is no create message
        // to wait for.
        if (request && request->selector == NameSelector::Find)
            return findName(client, *request);
        return onceCreated(request, &Requests::checkName);
    }
    case MessageType::DataObjectRead:
        return on(net_process_data_object_read_buf(body), &Requests::readData);
    case MessageType::FilterTemplate:
        // If the new filter cannot be decoded, the one in force stays.
        client.filter = net_process_filter_template_buf(body).value_or(client.filter);
        return;
    case MessageType::ResendUdp:
        return on(net_process_resend_udp_buf(body), &Requests::resend);
    case MessageType::GameMasterMode:
        return on(net_process_game_master_mode_buf(body), &Requests::setGameMasterMode);
    case MessageType::FindGameMaster:
        return on(net_process_find_game_master_buf(body), &Requests::findGameMaster);
    case MessageType::CallGameMaster:
        return on(net_process_call_game_master_buf(body), &Requests::callGameMaster);
    case MessageType::ResultFromGameMaster:
        return on(net_process_game_master_result_buf(body), &Requests::returnResult);
    default:
        return; // express and suppress among them: this server has no levels of interest
    }
}

// Goes from the client's oid to the world's object through the view. Null means that the world has
// no object for that oid, and callers must check for it.
Object* Requests::held(const Client& client, uint32_t oid)
{
    return world_.object(client.view.objectAt(oid));
}

// create() accepts only oids from the client's local range, so an object found under such an oid
// is one that this client made.
Object* Requests::owned(const Client& client, uint32_t oid)
{
    return client.view.isLocal(oid) ? held(client, oid) : nullptr;
}

// Wider than owned(): the object may belong to another client, as long as this one controls it.
// Only updateReal() and updateData() use it; structural changes such as type, children or deletion
// stay with the owner.
Object* Requests::writable(const Client& client, uint32_t oid)
{
    Object* object = held(client, oid);
    return object != nullptr && (object->owner == client.id || controls(world_, client, *object)) ? object : nullptr;
}

// A lost create message is sent again under a new number, and so arrives after messages that depend on it.
bool Requests::isEarly(Client& client, uint32_t oid, const kn_netmsg& message)
{
    // Only a local oid with no object behind it can still be waiting for its create message. For
    // any other oid the message goes on to its action, which looks the object up itself.
    if (!client.view.isLocal(oid) || held(client, oid) != nullptr)
        return false;
    // A full queue gives up its oldest entry: message 257 pushes out message 1, whichever oid
    // either is about.
    if (client.early.size() == maxEarlyMessages)
        client.early.pop_front();
    client.early.push_back({oid, now(), message});
    return true;
}

// Must run once the object is in the client's view. Then isEarly() returns false for the replayed
// messages, so none of them is queued again while this loop walks the queue. They are replayed in
// the order they came.
void Requests::handleEarlyMessages(Client& client, uint32_t oid)
{
    for (const EarlyMessage& early : client.early) {
        if (early.oid == oid && now() - early.received < earlyMessageLife)
            handle(client, early.message);
    }
    // Entries that were too old to replay go as well, so nothing stays behind for this oid.
    std::erase_if(client.early, [oid](const EarlyMessage& early) { return early.oid == oid; });
}

// The steps build on each other: the object enters the world, then the client's view, then an
// event is raised, and only then are the waiting messages applied, since they find the object
// through the view.
void Requests::create(Client& client, const ObjectCreate& request)
{
    // Other oids stand for objects that the server has announced to the client, so the client may
    // not create under them.
    if (!client.view.isLocal(request.id))
        return;
    // A lost delete message is not sent again once the oid is back in use.
    if (held(client, request.id) != nullptr)
        destroy(client, request.id);

    Object& object = world_.add({.owner = client.id,
                                 .type = request.type,
                                 .status = request.status,
                                 .timestamp = request.timestamp,
                                 .name = request.name,
                                 .content = request.content});
    client.view.adopt(object, request.id);
    if (const RealState* real = object.real())
        world_.takeOwnersApp(object, real->app);
    if (EventContent* event = object.event()) {
        // Has to happen before raise(), which may pass the event on to clients for whom this
        // client's oids mean nothing.
        event->affected = toWorldIds(client.view, event->affected);
        raise(client, object);
    }
    handleEarlyMessages(client, request.id);
}

// Also called by create() when an oid is used again. Waiting messages are dropped even if no
// object is found, because the delete may itself have come without its create message.
void Requests::destroy(Client& client, uint32_t oid)
{
    std::erase_if(client.early, [oid](const EarlyMessage& early) { return early.oid == oid; });
    if (const Object* object = owned(client, oid)) {
        // The view lets go of the object before the world does. The pointer is not to be used
        // after the removal.
        client.view.forget(object->id);
        world_.remove(object->id);
    }
}

// Decodes in two passes: first the id alone, to find the object, then the whole body with the
// orientation type that the object was created with.
void Requests::updateReal(Client& client, platform::ByteReader body, uint16_t timestamp)
{
    Object* object = writable(client, net_process_oum_id_buf(body).value_or(noOid));
    if (object == nullptr || object->real() == nullptr)
        return;
    const auto update = net_process_oum_buf(body, object->real()->orient_type);
    if (!update)
        return;
    // The timestamp belongs to the location. An update of other fields alone leaves the old
    // timestamp, so that an old position is not passed off as a fresh one.
    if (update->ival_names & locField)
        object->timestamp = timestamp;
    // The mask keeps only bits that name known fields of the state. The sender is passed along as
    // the source of the change.
    world_.changeReal(*object, update->state, update->ival_names & allRealFields, &client);
    // A client that merely controls the object may change the app word, but its word is not
    // recorded as the owner's.
    if (object->owner == client.id && (update->ival_names & appField) != 0)
        world_.takeOwnersApp(*object, update->state.app);
}

void Requests::updateData(Client& client, const DataUpdate& update)
{
    Object* object = writable(client, update.oid);
    if (object != nullptr && object->data() != nullptr)
        world_.changeData(*object, update.data, Delivery::Prompt, &client);
}

// Updating an event raises it again, so one event object can first ask for a lock and later, with
// another app word, for its release. The affected list stays as it was.
void Requests::updateEvent(Client& client, const EventUpdate& update)
{
    Object* object = owned(client, update.id);
    if (object == nullptr || object->event() == nullptr)
        return;
    object->event()->state = update.state;
    object->timestamp = stamp();
    // Restarts the lifetime that SessionManager::expireEvents() measures: an event with a timeout
    // of 5 seconds, updated after 4, lasts until second 9.
    object->changed = now();
    raise(client, *object);
}

// Replaces the whole list and tells every other client's view. Unlike updateEvent(), it neither
// raises the event again nor prolongs its life.
void Requests::updateAffected(Client& client, const AffectedUpdate& update)
{
    Object* object = owned(client, update.id);
    if (object == nullptr || object->event() == nullptr)
        return;
    object->event()->affected = toWorldIds(client.view, update.affected);
    for (auto& [id, holder] : world_.clients()) {
        if (&holder != &client)
            holder.view.affectedChanged(*object);
    }
}

// The session manager is asked first. When it returns true, the event was meant for it or is
// withheld, and no client gets it by relay.
void Requests::raise(Client& client, const Object& event)
{
    if (!sessionManager_.receive(client, event))
        relayEvent(world_, event);
}

void Requests::changeChildren(Client& client, const ChildUpdate& update)
{
    Object* parent = owned(client, update.oid);
    if (parent != nullptr && parent->real() != nullptr)
        apply(update, concernsRealChildren(update.subtype) ? parent->children.real : parent->children.dt);
}

void Requests::changeType(Client& client, const TypeUpdate& update)
{
    Object* object = owned(client, update.oid);
    if (object == nullptr)
        return;
    object->type = update.type;
    // Those who hold it would take it for the session manager. They are about to lose sight of it instead.
    if (update.type != systemType)
        world_.tellHolders(*object, [&](uint32_t oid) { return net_construct_uro_type(stamp(), {oid, update.type}); });
}

void Requests::changeDrMethod(Client& client, const DrMethodUpdate& update)
{
    Object* object = owned(client, update.oid);
    if (object == nullptr)
        return;
    // Only the dead reckoning bits of the status are replaced. What is told to the holders is read
    // back from the stored status, so they get exactly what the server now has.
    object->status = withDeadReckoning(object->status, update.bits);
    const uint8_t bits = object->status & deadReckoningBits;
    world_.tellHolders(*object, [&](uint32_t oid) { return net_construct_dr_method(stamp(), {oid, bits}); });
}

// Whoever holds a text object may write to it. The line goes to the owner, and with send_to_all to every holder.
void Requests::writeText(Client& client, const TextWrite& write)
{
    const Object* object = held(client, write.oid);
    const TextState* text = object != nullptr ? std::get_if<TextState>(&object->content) : nullptr;
    if (text == nullptr)
        return;
    // The writer is not left out: an owner that writes to its own text object gets the line back.
    // A congested holder misses the line, which is not kept for later.
    for (auto& [id, holder] : world_.clients()) {
        const Replica* replica = holder.view.find(object->id);
        if (replica != nullptr && (replica->own || text->send_to_all != 0) && !holder.link.congested())
            holder.link.send(net_construct_text_write(stamp(), {replica->oid, write.attr, write.text}));
    }
}

void Requests::readData(Client& client, const DataRead& read)
{
    const Object* object = held(client, read.oid);
    if (object == nullptr || object->data() == nullptr)
        return;
    Replica& replica = *client.view.find(object->id);
    // Once sends the content now and leaves the subscription as it is. Subscribe changes the
    // subscription and sends only in the cases given below.
    switch (read.mode) {
    case ReadMode::Once:
        return client.view.sendData(*object, replica);
    case ReadMode::Subscribe:
        replica.subscribed = true;
        // A session waits to hear from each of the session manager's objects. Content that a listener has had already
        // is not repeated: it may be the last voice frame of long ago.
        if (object->owner == serverId || replica.owedData)
            client.view.sendData(*object, replica);
        return;
    case ReadMode::Unsubscribe:
        replica.subscribed = false;
        return;
    }
}

// The client names a lost message by its number, and the cargo recorded for it tells which object
// and revision it was about. The object is sent anew, not the old bytes. If the object has gone
// since, there is nothing to make up for.
void Requests::resend(Client& client, uint8_t sequence)
{
    const Cargo lost = client.link.takeCargo(sequence);
    if (const Object* object = world_.object(lost.object))
        client.view.resend(*object, lost.revision);
}

void Requests::checkName(Client& client, const NameMessage& request)
{
    if (request.selector != NameSelector::Check)
        return;
    Object* object = owned(client, request.oid);
    // The rename is tried only on an object that the client owns. Either way an answer follows, so
    // a refused client is not left waiting.
    const bool accepted = object != nullptr && world_.rename(*object, request.name);
    client.link.send(net_construct_name_result(stamp(), {accepted, request.oid, NameSelector::Check}));
}

// The object is announced first, because the answer gives its oid.
void Requests::findName(Client& client, const NameMessage& request)
{
    // An object that exists but that the view does not announce is answered just like an unknown
    // name.
    const Object* object = world_.named(request.name);
    Replica* replica = object != nullptr ? client.view.announce(*object) : nullptr;
    NameResult answer{.selector = NameSelector::Find};
    if (replica != nullptr) {
        replica->found = true;
        answer.result = 1;
        answer.oid = replica->oid;
    }
    client.link.send(net_construct_name_result(stamp(), answer));
}

} // namespace server
