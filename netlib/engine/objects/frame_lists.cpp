// The lists of one frame.
#include "netlib/engine/objects/frame_lists.h"

#include "netlib/engine/objects/deletion.h"
#include "netlib/engine/objects/fixed_vector.h"

namespace kn {
namespace {

// A list's number is its class. No class is 0, so the new objects take that place.
constexpr uint8_t newList = 0;
constexpr uint8_t allList = anyClass;

struct {
    std::array<FixedVector<kn_frame_entry>, allList + 1> objects;
    BoundedList<kn_error_entry, maxFrameErrors> errors;
} lists;

uint32_t countOf(uint8_t list)
{
    return static_cast<uint32_t>(lists.objects[list].size());
}

} // namespace

int32_t kn_get_object_list(uint8_t list, std::span<const kn_frame_entry>& entries)
{
    entries = {};
    if (list < realClass || list > allList)
        return KN_BAD_PARAMETER;
    entries = lists.objects[list].view();
    return static_cast<int32_t>(entries.size());
}

uint32_t kn_get_object_counts(uint32_t& real, uint32_t& event, uint32_t& text, uint32_t& data)
{
    real = countOf(realClass);
    event = countOf(eventClass);
    text = countOf(textClass);
    data = countOf(dataClass);
    return countOf(allList);
}

std::span<const kn_frame_entry> kn_get_new_object_list()
{
    return lists.objects[newList].view();
}

void kn_add_new_object(kn_object& object)
{
    // A record that is listed already held an object that has gone since: the caller deleted it, or the server deleted
    // it within the frame in which it came, a deletion that goes unreported.
    lists.objects[newList].eraseIf([&object](const kn_frame_entry& entry) { return entry.object == &object; });
    lists.objects[newList].push(entryFor(object));
}

std::span<const kn_error_entry> kn_get_error_list()
{
    return lists.errors.view();
}

void kn_add_error(int32_t code, uint32_t argument)
{
    if (lists.errors.count < maxFrameErrors)
        lists.errors.items[lists.errors.count++] = {code, argument};
}

void clearFrameLists()
{
    for (auto& list : lists.objects)
        list.clear();
    lists.errors.count = 0;
}

void listObject(kn_object& object)
{
    lists.objects[object.hdr.objectClass].push(entryFor(object));
}

void completeAllList()
{
    for (uint8_t list = realClass; list <= dataClass; ++list) {
        for (const kn_frame_entry& entry : lists.objects[list].view())
            lists.objects[allList].push(entry);
    }
}

void unlistRemoteObjects()
{
    for (auto& list : lists.objects)
        list.eraseIf([](const kn_frame_entry& entry) { return isRemote(entry.oid); });
}

int32_t kn_alloc_frame_lists(uint32_t count)
{
    bool complete = allocateDeletedList(count);
    for (auto& list : lists.objects)
        complete = list.allocate(count) && complete;
    return complete ? KN_OK : KN_NO_MEMORY;
}

int32_t kn_free_frame_lists()
{
    freeDeletedList();
    lists.objects = {};
    return KN_OK;
}

} // namespace kn
