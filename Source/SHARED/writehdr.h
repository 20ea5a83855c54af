// The header composer: describes a request's output, and has the writer of its container put that into bytes.
#pragma once

#include "Source/SHARED/input.h"

namespace zpk {

// Adds a header with placeholder sizes to the output's buffer, and settles the output's byte order and encoding.
Status writeProvisionalHeader(ZelInstance& instance);

// Whether that header has sizes in it, and so wants completing.
bool headerHasSizes(const ZelInstance& instance);

// The header of a finished output of that length, header included. `room` is the size of the provisional one; if the
// host has since changed what goes into it, so that the size differs, nothing is written.
Status writeFinalHeader(ZelInstance& instance, std::span<uint8_t> room, uint32_t totalLength);

} // namespace zpk
