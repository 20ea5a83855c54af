// The pool of filter templates, and filling a client's slots from it.
#include "netlib/engine/wire/filter_slots.h"

namespace kn {

Pool<FilterTemplateBuffer>& filterTemplatePool()
{
    // Built at the first call, so a process that never calls this function has no pool.
    static Pool<FilterTemplateBuffer> pool("rerunning init_filter_template_bufs_bufs not allowed.\n",
                                           "out of filter template buffers.\n");
    return pool;
}

int32_t storeFilterTemplates(FilterSlots& slots, const FilterTemplates& templates)
{
    // Walks all slots, so that a shorter set also clears the tail: with three held and one new,
    // slot 0 is overwritten and slots 1 and 2 are released.
    for (size_t index = 0; index < slots.size(); ++index) {
        FilterTemplateBuffer*& buffer = slots[index];
        if (index < templates.count) {
            // A slot that has a buffer keeps it, so only growth can run out. As the used slots
            // come first, those after an empty one are empty too, and stopping here leaves no old
            // template behind.
            if (buffer == nullptr && filterTemplatePool().get(buffer) != KN_OK)
                return KN_NO_FREE_BUFS;
            buffer->filter = templates.items[index];
        } else if (buffer != nullptr) {
            filterTemplatePool().release(std::exchange(buffer, nullptr));
        }
    }
    return KN_OK;
}

} // namespace kn
