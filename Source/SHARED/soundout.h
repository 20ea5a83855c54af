// The sound output module. It readies three buffers and opens the device; the play window (DCMP/playproc.h) does the
// rest.
#pragma once

#include "Source/SHARED/sound_channel.h"

namespace zpk {

struct Playback {
    enum class Phase {
        Ready,    // set up, and not started
        Playing,  // each buffer that comes back is filled again
        Draining, // the last buffer is queued
        Stopped,  // the host has had the device reset
        Over,     // the host has been told; whatever still comes back is ignored
    };

    SoundChannel channel;
    Phase phase;
    uint32_t queued;       // buffers that have not come back yet
    Status prefillFailure; // waits to be reported until there is a window message to do it from
};

// MODULE_FLUSH starts the playback.
Status soundoutEntry(SONDREL_DATA* block, uint32_t command);

} // namespace zpk
