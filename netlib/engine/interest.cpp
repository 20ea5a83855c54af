// Reads, subscriptions, express and suppress, and filter templates.
#include "netlib/engine/interest.h"

#include "netlib/engine/objects/store.h"
#include "netlib/engine/transport/senders.h"

namespace kn {
namespace {

int32_t changeInterest(uint32_t oid, Interest selector, uint8_t level)
{
    if (const Lookup object = activeObject(oid); !object)
        return object.result;
    // Only the two end levels are accepted; a value between them is refused.
    if (level != lowestLevel && level != highestLevel)
        return KN_BAD_PARAMETER;
    // For a data object with an update subscription, suppressing means ending that subscription,
    // and the level is not sent. If there is none, or the object is of another class, the call
    // does not give KN_OK and the ordinary message goes out.
    if (selector == Interest::Suppress && kn_read_data_object_duo(oid, nullptr, 0) == KN_OK)
        return KN_OK;
    return net_send_express_suppress({oid, selector, level});
}

} // namespace

int32_t kn_read_data_object_i(uint32_t oid, std::span<const uint8_t>& data)
{
    const Lookup object = objectInUse(oid, dataClass);
    // A view of the object's own storage, not a copy, so it must not outlive the object. On
    // failure the caller's span is left as it was.
    if (object)
        data = {object->data.data.data(), object->data.size};
    return object.result;
}

int32_t kn_read_data_object_d(uint32_t oid, kn_data_object_callback callback, uintptr_t user)
{
    if (const Lookup object = activeObject(oid, dataClass); !object)
        return object.result;
    // The callback is entered before the request is sent, and a full table sends nothing. Without
    // a callback the read is still requested.
    if (callback != nullptr && !deferredReads().put({oid, callback, user}))
        return KN_MAXED_DO_DEFERRED_READS;
    return net_send_do_read({ReadMode::Once, oid});
}

int32_t kn_read_data_object_duo(uint32_t oid, kn_data_object_callback callback, uintptr_t user)
{
    if (const Lookup object = activeObject(oid, dataClass); !object)
        return object.result;
    // Null unsubscribes. The server is told only if an entry was removed; otherwise the result is
    // KN_NO_OBJECT.
    if (callback == nullptr)
        return updateReads().remove(oid) ? net_send_do_read({ReadMode::Unsubscribe, oid}) : KN_NO_OBJECT;
    if (!updateReads().put({oid, callback, user}))
        return KN_MAXED_DO_UPDATE_READS;
    return net_send_do_read({ReadMode::Subscribe, oid});
}

int32_t kn_suppress_object(uint32_t oid, uint8_t level)
{
    return changeInterest(oid, Interest::Suppress, level);
}

int32_t kn_express_object(uint32_t oid, uint8_t level)
{
    return changeInterest(oid, Interest::Express, level);
}

int32_t kn_real_object_filtering_template(std::span<const FilterTemplate> templates)
{
    // Too many templates are refused as a whole, not cut to the limit.
    if (templates.size() > maxFilterTemplates)
        return KN_BAD_PARAMETER;
    return net_send_filter_template(FilterTemplates::of(templates));
}

} // namespace kn
