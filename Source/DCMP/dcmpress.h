// The decompression pipeline: coded frames from the input module, through the decoder and perhaps a resampler, to the
// output module as PCM.
#pragma once

#include "Source/SHARED/pipeline.h"

namespace zpk {

// Null for a type word that decompression does not take.
ModuleFunction dcmpSelectInputModule(uint32_t type);
ModuleFunction dcmpSelectOutputModule(uint32_t type);

// Whatever a failed set-up has built stays with the instance, for the teardown.
Status dcmpSetup(SONDREL_DATA* block, ZelInstance*& instance, RequestMode mode);

// Until the input ends, the host's buffer is full, the host stops the request or something fails.
Status dcmpRun(ZelInstance& instance);

// Decodes from the input's read window into the output's write window, as they stand, and moves both records on.
// Ends with the signal that it needs input or room, or with a failure.
Status dcmpDecodeFrames(ZelInstance& instance);

// Fills the first buffers and opens the sound device. The play window does the rest.
Status dcmpStartPlay(ZelInstance& instance);

// Frees the instance whatever happens. Fails if the output could not be completed.
Status dcmpTeardown(ZelInstance& instance);

} // namespace zpk
