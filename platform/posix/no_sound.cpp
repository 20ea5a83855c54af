// The sound device of a build without ALSA: there is no driver, so nothing is ever open.
#include "platform/sound.h"

namespace platform {

SoundResult soundOpen(SoundDevice& /*device*/, const SoundFormat& /*format*/, Window /*window*/)
{
    return soundNoDriver;
}

SoundResult soundPrepare(SoundDevice /*device*/, WaveHeader& /*header*/)
{
    return soundBadHandle;
}

SoundResult soundUnprepare(SoundDevice /*device*/, WaveHeader& /*header*/)
{
    return soundBadHandle;
}

SoundResult soundQueue(SoundDevice /*device*/, WaveHeader& /*header*/)
{
    return soundBadHandle;
}

SoundResult soundStart(SoundDevice /*device*/)
{
    return soundBadHandle;
}

SoundResult soundPause(SoundDevice /*device*/)
{
    return soundBadHandle;
}

SoundResult soundReset(SoundDevice /*device*/)
{
    return soundBadHandle;
}

SoundResult soundClose(SoundDevice /*device*/)
{
    return soundBadHandle;
}

} // namespace platform
