// Writing and reading the ring of a text object.
#include "netlib/engine/objects/text_ring.h"

#include <utility>

namespace kn {
namespace {

// Gives the slot that the index stood at.
uint32_t advance(uint32_t& index)
{
    // An index of 19 becomes 0, and 19 is returned.
    return std::exchange(index, static_cast<uint32_t>((index + 1) % textRingSize));
}

// Tells nothing alone: callers need read_last to know full from empty. After 20 writes from index
// 0 with no read, the write index is 0 again and read_last is false, so the ring is full.
bool indicesMeet(const kn_text_part& ring)
{
    return ring.current_write_string == ring.current_read_string;
}

} // namespace

int32_t kn_update_text_object_write_string_no_send(uint32_t oid, uint8_t attr, std::string_view text)
{
    const Lookup object = objectInUse(oid, textClass);
    if (!object)
        return object.result;
    kn_text_part& ring = object->text;
    if (indicesMeet(ring) && !ring.read_last)
        return KN_TEXT_OBJ_FULL;
    // A reference, so that a buffer from the pool lands in the slot itself and serves again on
    // later rounds.
    StringBuffer*& buffer = ring.strings[ring.current_write_string];
    if (buffer == nullptr && get_string_buf(buffer) != KN_OK)
        return KN_ERROR;

    buffer->text = textField<TextLine>(text);
    // The index moves only now, so a failed buffer request leaves the ring as it was.
    ring.attr[advance(ring.current_write_string)] = attr;
    ring.read_last = false;
    return KN_OK;
}

int32_t kn_update_text_object_read_string(uint32_t oid, uint8_t& attr, std::string_view& text)
{
    const Lookup object = objectInUse(oid, textClass);
    if (!object)
        return object.result;
    kn_text_part& ring = object->text;
    if (indicesMeet(ring) && ring.read_last)
        return KN_TEXT_OBJ_EMPTY;

    const uint32_t slot = advance(ring.current_read_string);
    attr = ring.attr[slot];
    text = platform::fieldText(ring.strings[slot]->text);
    ring.read_last = true;
    return KN_OK;
}

void freeTextRing(kn_text_part& ring)
{
    // Slots already read keep their buffers, so all are gone through, not just the unread ones.
    for (StringBuffer*& buffer : ring.strings) {
        if (buffer != nullptr)
            free_string_buf(std::exchange(buffer, nullptr));
    }
}

} // namespace kn
