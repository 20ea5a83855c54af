// The sound device over the Windows wave-audio services.
#include "platform/sound.h"

#include <cstddef>

#include <windows.h>

#include <mmsystem.h>

namespace platform {
namespace {

static_assert(sizeof(WaveHeader) == sizeof(WAVEHDR) && offsetof(WaveHeader, user) == offsetof(WAVEHDR, dwUser));
static_assert(playMessages.opened == MM_WOM_OPEN && playMessages.closed == MM_WOM_CLOSE &&
              playMessages.returned == MM_WOM_DONE);
static_assert(recordMessages.opened == MM_WIM_OPEN && recordMessages.closed == MM_WIM_CLOSE &&
              recordMessages.returned == MM_WIM_DATA);
static_assert(soundBadHandle == MMSYSERR_INVALHANDLE && soundStillQueued == WAVERR_STILLPLAYING);

// Calls the wave-output or the wave-input form of a service.
template <typename Output, typename Input, typename... Arguments>
SoundResult call(SoundDevice device, Output output, Input input, Arguments... arguments)
{
    if (device.direction == SoundDirection::Play)
        return output(static_cast<HWAVEOUT>(device.handle), arguments...);
    return input(static_cast<HWAVEIN>(device.handle), arguments...);
}

template <typename Output, typename Input>
SoundResult callWith(WaveHeader& header, SoundDevice device, Output output, Input input)
{
    return call(device, output, input, reinterpret_cast<WAVEHDR*>(&header), UINT{sizeof(WAVEHDR)});
}

template <typename Handle>
SoundResult open(MMRESULT(WINAPI* service)(Handle*, UINT, LPCWAVEFORMATEX, DWORD_PTR, DWORD_PTR, DWORD),
                 SoundDevice& device, const WAVEFORMATEX& format, Window window)
{
    Handle handle = nullptr;
    const MMRESULT result =
        service(&handle, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(window), 0, CALLBACK_WINDOW);
    device.handle = result == MMSYSERR_NOERROR ? handle : nullptr;
    return result;
}

} // namespace

SoundResult soundOpen(SoundDevice& device, const SoundFormat& format, Window window)
{
    const WAVEFORMATEX pcm{.wFormatTag = WAVE_FORMAT_PCM,
                           .nChannels = format.channels,
                           .nSamplesPerSec = format.rate,
                           .nAvgBytesPerSec = format.rate * format.frameBytes(),
                           .nBlockAlign = format.frameBytes(),
                           .wBitsPerSample = format.bitsPerSample};
    return device.direction == SoundDirection::Play ? open(waveOutOpen, device, pcm, window)
                                                    : open(waveInOpen, device, pcm, window);
}

SoundResult soundPrepare(SoundDevice device, WaveHeader& header)
{
    return callWith(header, device, waveOutPrepareHeader, waveInPrepareHeader);
}

SoundResult soundUnprepare(SoundDevice device, WaveHeader& header)
{
    return callWith(header, device, waveOutUnprepareHeader, waveInUnprepareHeader);
}

SoundResult soundQueue(SoundDevice device, WaveHeader& header)
{
    return callWith(header, device, waveOutWrite, waveInAddBuffer);
}

SoundResult soundStart(SoundDevice device)
{
    return call(device, waveOutRestart, waveInStart);
}

SoundResult soundPause(SoundDevice device)
{
    return call(device, waveOutPause, waveInStop);
}

SoundResult soundReset(SoundDevice device)
{
    return call(device, waveOutReset, waveInReset);
}

SoundResult soundClose(SoundDevice device)
{
    return call(device, waveOutClose, waveInClose);
}

} // namespace platform
