// The input and output modules that go through a ZelStreamFunction of the host's.
#pragma once

#include "Source/SHARED/input.h"

namespace zpk {

// Bytes that come with the end of the input make a successful refill; the next one reports the end.
Status funcinEntry(SONDREL_DATA* block, uint32_t command);

// What has gone out cannot be changed, so a header keeps its placeholder sizes.
Status funcoutEntry(SONDREL_DATA* block, uint32_t command);

} // namespace zpk
