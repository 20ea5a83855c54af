// The sound input module. It readies three buffers and opens the device; the record window (CMP/recproc.h) does the
// rest.
#pragma once

#include "Source/SHARED/sound_channel.h"

namespace zpk {

struct Recording {
    enum class Phase {
        Recording, // each buffer that comes back is encoded and queued again
        Draining,  // the output takes no more; the queued buffers run out
        Closing,   // waiting for the device's last message
    };

    SoundChannel channel;
    Phase phase;
    uint32_t queued; // buffers that have not come back yet
};

// MODULE_REFILL starts the recording.
Status soundinEntry(SONDREL_DATA* block, uint32_t command);

} // namespace zpk
