// What the server is told of an object's coming and going, and asked about its name.
#include "netlib/engine/lifecycle.h"

#include "netlib/engine/base/clock.h"
#include "netlib/engine/dispatcher.h"
#include "netlib/engine/objects/deletion.h"
#include "netlib/engine/transport/channels.h"
#include "netlib/engine/transport/receive.h"
#include "netlib/engine/transport/senders.h"

namespace kn {
namespace {

// Announces local objects to the server, withdraws and deletes them, and settles their names. Only
// an active object can be named, so kn_new_named_object creates, activates and names in that order
// and stops at the first failure. Claiming a name is a request and an answer made to look like one
// call: checkName sends the question, then dispatches messages until kn_on_name_check_result
// changes the answer in the shared naming state. A search does not wait; its answer goes to the
// callback stored there.
constexpr std::chrono::seconds nameCheckTimeout{10};

enum class NameAnswer { Waiting, Accepted, Taken };

struct {
    NameAnswer answer;
    kn_name_find_callback findCallback;
    uintptr_t findUser;
} naming;

// One turn of the wait for the answer, which may come by either channel.
void kn_wait_name_result()
{
    const Received overTcp = kn_recv_tcp_msg();
    if (overTcp)
        kn_parse_message(*overTcp);
    // An answer that came by TCP ends the turn here. Otherwise UDP gets its chance, and the thread
    // waits for traffic only if both channels were empty, so that messages already queued are
    // taken one after another without a pause.
    if (naming.answer != NameAnswer::Waiting)
        return;
    if (const Received overUdp = kn_recv_udp_msg())
        kn_parse_message(*overUdp);
    else if (!overTcp)
        waitForTraffic();
}

int32_t checkName(const Name& name, uint32_t oid)
{
    net_send_name({.oid = oid, .selector = NameSelector::Check, .name = name});
    naming.answer = NameAnswer::Waiting;
    const Deadline deadline(nameCheckTimeout);
    while (naming.answer == NameAnswer::Waiting) {
        kn_wait_name_result();
        if (deadline.reached())
            return KN_TIMEOUT;
    }
    return naming.answer == NameAnswer::Accepted ? KN_OK : KN_NAME_TAKEN;
}

} // namespace

int32_t kn_activate(uint32_t oid)
{
    // An oid outside the table goes on to objectInUse, which has its own result for it.
    if (isInTable(oid) && isRemote(oid))
        return KN_ERROR;
    const Lookup object = objectInUse(oid);
    if (!object)
        return object.result;
    if (object->has(ACTIVE))
        return KN_OBJECT_ALREADY_ACTIVE;

    // The caller can write to the record.
    const bool tooLarge = object->is(dataClass) && object->data.size > maxDataSize;
    if (tooLarge)
        object->data.size = maxDataSize;
    // The bit and both timestamps are set before the send, so that the object handed to it is
    // already active and dated.
    object->hdr.status |= ACTIVE;
    object->hdr.timestamp = object->hdr.net_timestamp = kn_get_time();
    const int32_t result = net_send_ocm(*object);
    return tooLarge ? KN_DATA_OBJECT_TOO_LARGE : result;
}

int32_t kn_deactivate(uint32_t oid)
{
    const Lookup object = activeObject(oid);
    if (!object)
        return object.result;
    if (isRemote(oid))
        return KN_ERROR;
    object->hdr.status &= static_cast<uint8_t>(~ACTIVE);
    net_send_odm(oid);
    return KN_OK;
}

int32_t kn_delete_object(uint32_t oid)
{
    // The withdrawal goes first, because once the object is deleted its oid no longer leads to an
    // active object.
    if (activeObject(oid))
        net_send_odm(oid);
    return kn_delete_object_no_send(oid);
}

int32_t kn_name_object(std::string_view name, uint32_t oid)
{
    if (const Lookup object = activeObject(oid); !object)
        return object.result;
    const auto field = textField<Name>(name);
    if (const int32_t result = checkName(field, oid); result != KN_OK)
        return result;

    // A callback may have deleted it during the wait.
    const Lookup object = objectInUse(oid);
    if (object)
        object->setName(field);
    return object.result;
}

int32_t kn_new_named_object(std::string_view name, uint8_t objectClass, uint32_t type, uint32_t& oid)
{
    int32_t result = kn_new_object(objectClass, type, oid);
    if (result == KN_OK)
        result = kn_activate(oid);
    if (result == KN_OK)
        result = kn_name_object(name, oid);
    return result;
}

int32_t kn_find_named_object(std::string_view name, uint8_t& objectClass, uint32_t& type, uint32_t& oid,
                             kn_name_find_callback callback, uintptr_t user)
{
    // Cut in the same way as in kn_name_object, so that a name that is too long still finds the
    // object that took it.
    const auto field = textField<Name>(name);
    if (const kn_object* found = findObject([&field](const kn_object& object) { return object.hdr.name == field; })) {
        objectClass = found->hdr.objectClass;
        type = found->hdr.type;
        oid = found->hdr.oid;
        return KN_OK;
    }
    naming.findCallback = callback;
    naming.findUser = user;
    net_send_name({.oid = noOid, .selector = NameSelector::Find, .name = field});
    return KN_CHECKING_SERVER;
}

void kn_on_name_check_result(uint8_t accepted)
{
    naming.answer = accepted != 0 ? NameAnswer::Accepted : NameAnswer::Taken;
}

void kn_on_name_find_result(uint8_t found, uint32_t oid)
{
    // Without a callback, because no search was made or the last one gave none, the answer is
    // dropped.
    if (naming.findCallback != nullptr)
        naming.findCallback(found, oid, naming.findUser);
}

} // namespace kn
