// A text object's ring of lines, which the server fills and the caller empties.
#pragma once

#include "netlib/engine/objects/store.h"

#include <string_view>

namespace kn {

// Stores a received line, cut to 80 characters. KN_TEXT_OBJ_FULL; KN_ERROR if the string pool has run dry.
int32_t kn_update_text_object_write_string_no_send(uint32_t oid, uint8_t attr, std::string_view text);

// Takes the oldest unread line, or KN_TEXT_OBJ_EMPTY. The text stays the object's, and holds until the ring comes
// round to its slot again.
int32_t kn_update_text_object_read_string(uint32_t oid, uint8_t& attr, std::string_view& text);

// Gives the ring's buffers back to the string pool.
void freeTextRing(kn_text_part& ring);

} // namespace kn
