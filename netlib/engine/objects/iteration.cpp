// The five walks, which differ only in what they look for.
#include "netlib/engine/objects/iteration.h"

namespace kn {
namespace {

// Steps through the used objects one call at a time, giving back both oid and record. Each
// exported function forwards to one of five static cursors. A cursor keeps the oid it returned
// last, not a pointer, so a step looks that object up again and then follows the used list towards
// older ones until one matches. The caller's oid only decides between a fresh start and going on.
struct Walk {
    uint8_t objectClass;
    bool rootsOnly = false;
    uint32_t cursor = noOid; // the object returned last

    int32_t next(uint32_t& oid, kn_object*& object)
    {
        const auto matches = [this](const kn_object& candidate) {
            // The class test must come first: parent_id lies in the union and means something only
            // in a real object.
            return candidate.is(objectClass) && (!rootsOnly || candidate.real.parent_id == noOid);
        };
        object = findObject(matches, oid == noOid ? newestObject() : afterCursor());
        // Past the end both become noOid: a caller that passes its oid back in starts afresh,
        // while any other oid keeps getting KN_NO_OBJECT.
        oid = cursor = object != nullptr ? object->hdr.oid : noOid;
        return object != nullptr ? KN_OK : KN_NO_OBJECT;
    }

    int32_t first(uint32_t& oid, kn_object*& object)
    {
        oid = noOid;
        return next(oid, object);
    }

    kn_object* afterCursor() const
    {
        const Lookup last = objectInUse(cursor);
        return last ? olderObject(*last) : nullptr;
    }
};

struct {
    Walk real{realClass};
    Walk rootReal{.objectClass = realClass, .rootsOnly = true};
    Walk event{eventClass};
    Walk text{textClass};
    Walk data{dataClass};
} walks;

} // namespace

int32_t kn_next_real_object(uint32_t& oid, kn_object*& object)
{
    return walks.real.next(oid, object);
}

int32_t kn_next_root_real_object(uint32_t& oid, kn_object*& object)
{
    return walks.rootReal.next(oid, object);
}

int32_t kn_next_event_object(uint32_t& oid, kn_object*& object)
{
    return walks.event.next(oid, object);
}

int32_t kn_next_text_object(uint32_t& oid, kn_object*& object)
{
    return walks.text.next(oid, object);
}

int32_t kn_next_data_object(uint32_t& oid, kn_object*& object)
{
    return walks.data.next(oid, object);
}

int32_t kn_first_real_object(uint32_t& oid, kn_object*& object)
{
    return walks.real.first(oid, object);
}

int32_t kn_first_root_real_object(uint32_t& oid, kn_object*& object)
{
    return walks.rootReal.first(oid, object);
}

int32_t kn_first_event_object(uint32_t& oid, kn_object*& object)
{
    return walks.event.first(oid, object);
}

int32_t kn_first_text_object(uint32_t& oid, kn_object*& object)
{
    return walks.text.first(oid, object);
}

int32_t kn_first_data_object(uint32_t& oid, kn_object*& object)
{
    return walks.data.first(oid, object);
}

} // namespace kn
