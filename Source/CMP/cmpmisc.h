// The two passes that bracket the compression of a file, so that an encoder's look-ahead neither delays the speech nor
// swallows its end. Other inputs, and stream buffers as output, have no known beginning and end: both leave them be.
#pragma once

#include "Source/SHARED/zelhndl.h"

namespace zpk {

// Priming: encodes a lead-in of silence and the first samples, and drops the frames.
Status cmpmiscFinishFileInput(ZelInstance& instance);

// Draining: encodes the last partial frame and the look-ahead, padded with silence. A full host buffer interrupts it
// with ZPKERR_OUTPUT_FULL, and the next call goes on from there; once it is done, it does nothing.
Status cmpmiscFlushInput(ZelInstance& instance);

} // namespace zpk
