// The play window, which keeps the sound device fed, and the controls of a playback.
// A failure here cannot be returned to the host. It goes into the error record and to the status callback.
#pragma once

#include "Source/SHARED/input.h"
#include "Source/SHARED/soundout.h"

namespace zpk {

// Null unless the sound output module has opened.
inline Playback* playbackOf(const ZelInstance& instance)
{
    return instance.output != nullptr ? instance.output->playback : nullptr;
}

// Decodes into a buffer until it is full, the input gives no more, the host asks for a stop or something fails.
Status playFillBuffer(ZelInstance& instance, platform::WaveHeader& header);

// Whether a result of playFillBuffer() rules out going on. An input function that pauses only leaves a gap.
constexpr bool isPlayFailure(Status status)
{
    return status != ZPK_OK && status != ZPKERR_NEED_OUTPUT && status != ZPKERR_END_OF_INPUT && status != ZPKERR_PAUSED;
}

void playPause(ZelInstance& instance);
void playResume(ZelInstance& instance);

// Resets the device. The buffers that it then gives back end the playback.
void playStop(ZelInstance& instance);

intptr_t playWindowProcedure(platform::Window window, uint32_t message, uintptr_t wParam, intptr_t lParam);

} // namespace zpk
