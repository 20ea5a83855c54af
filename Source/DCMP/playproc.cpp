// The play window and the controls of a playback.
#include "Source/DCMP/playproc.h"

#include "Source/DCMP/dcmpress.h"

namespace zpk {
namespace {

using Phase = Playback::Phase;
using platform::SoundResult;
using platform::WaveHeader;

// The instance may be gone afterwards.
void announceEnd(ZelInstance& instance)
{
    // Read before the callback, which may free the instance.
    const bool autoFree = instance.output->autoFree;
    notifyStatus(instance, ZELSTATUS_PLAY_DONE);
    if (autoFree)
        dcmpTeardown(instance);
}

void endNow(ZelInstance& instance, Playback& playback)
{
    // Set before the end is announced, so that a teardown from there finds the playback over and
    // playStop leaves the closed device alone.
    playback.phase = Phase::Over;
    channelCloseDevice(playback.channel);
    announceEnd(instance);
}

void reportDeviceFailure(ZelInstance& instance, SoundResult result)
{
    raiseDeviceFailure(instance, ZPKERR_PLAYBACK, ZPKERR_PLAY_WRITE, result);
    notifyStatus(instance, ZPKERR_PLAY_WRITE);
}

SoundResult queue(Playback& playback, WaveHeader& header)
{
    const SoundResult result = platform::soundQueue(playback.channel.device, header);
    // Counts the buffers that the device holds. One that it refused will not come back, and
    // counting it would keep the draining from ever reaching zero.
    if (result == platform::soundOk)
        ++playback.queued;
    return result;
}

bool queueFirstBuffers(ZelInstance& instance, Playback& playback)
{
    const auto failed = [&](Status call, SoundResult result) {
        if (result != platform::soundOk)
            raiseDeviceFailure(instance, ZPKERR_PLAYBACK, call, result);
        return result != platform::soundOk;
    };
    // All buffers are prepared before the first is queued, so a failure here leaves nothing with
    // the device.
    for (SoundBuffer& buffer : playback.channel.buffers) {
        if (failed(ZPKERR_PREPARE_HEADER, channelPrepare(playback.channel, buffer)))
            return false;
    }
    for (SoundBuffer& buffer : playback.channel.buffers) {
        if (failed(ZPKERR_PLAY_WRITE, queue(playback, *buffer.header)))
            return false;
    }
    return true;
}

void onOpened(ZelInstance& instance, Playback& playback)
{
    // In any phase but Playing, nothing is queued and the playback ends at once.
    if (playback.phase == Phase::Playing) {
        if (queueFirstBuffers(instance, playback))
            return;
        notifyStatus(instance, ZELSTATUS_PLAYBACK_ERROR);
    }
    endNow(instance, playback);
}

// False if the host has asked for a stop.
bool refill(ZelInstance& instance, Playback& playback, WaveHeader& header)
{
    // After a failed prefill nothing is decoded below, and the buffer's old samples must not sound
    // again.
    header.length = 0;
    const Status status =
        playback.prefillFailure != ZPK_OK ? playback.prefillFailure : playFillBuffer(instance, header);
    if (instance.stopCode != 0)
        return false;

    // A full buffer and the end of input are the normal results. ZPKERR_PAUSED is recorded here
    // too, but does not end the playback.
    if (status != ZPKERR_NEED_OUTPUT && status != ZPKERR_END_OF_INPUT)
        errRaiseForInstance(ZPKERR_PLAYBACK, status, &instance);
    if (isPlayFailure(status))
        notifyStatus(instance, ZELSTATUS_PLAYBACK_ERROR);
    // What was decoded is still queued below, but from now on returned buffers are not refilled.
    if (isPlayFailure(status) || status == ZPKERR_END_OF_INPUT || instance.block->dwInputRemaining == 0)
        playback.phase = Phase::Draining;

    // The callback above may have asked for a stop, hence the new test. If queuing fails, the
    // buffers already with the device still play out.
    if (const SoundResult result = instance.stopCode == 0 ? queue(playback, header) : platform::soundOk) {
        playback.phase = Phase::Draining;
        reportDeviceFailure(instance, result);
    }
    return instance.stopCode == 0;
}

// True if the host's stop has ended the playback during a refill.
bool onReturned(ZelInstance& instance, Playback& playback, WaveHeader& header)
{
    // A refill that queues the buffer again restores the count. With three buffers it goes 3, 2, 3
    // while playing and 3, 2, 1, 0 while draining.
    --playback.queued;
    if (playback.phase == Phase::Stopped) {
        announceEnd(instance);
        return false;
    }
    // The refill may itself change the phase to Draining. If its buffer was also refused and no
    // other is out, the next test ends the playback at once.
    const bool stopped = playback.phase == Phase::Playing && !refill(instance, playback, header);
    if (stopped || (playback.phase == Phase::Draining && playback.queued == 0))
        endNow(instance, playback);
    // Taken from the local, since endNow may have freed the instance.
    return stopped;
}

bool handle(ZelInstance& instance, DeviceMessage message)
{
    Playback& playback = *playbackOf(instance);
    if (message.id == platform::playMessages.returned)
        return onReturned(instance, playback, *message.header);
    if (message.id == platform::playMessages.opened)
        onOpened(instance, playback);
    return false;
}

SoundChannel* channelOf(ZelInstance& instance)
{
    Playback* playback = playbackOf(instance);
    return playback != nullptr ? &playback->channel : nullptr;
}

// Before the start there is no device, and the call fails. After the end there is nothing left to control.
void control(ZelInstance& instance, SoundResult (*call)(platform::SoundDevice))
{
    const Playback* playback = playbackOf(instance);
    if (playback != nullptr && playback->phase == Phase::Over)
        return;
    if (const SoundResult result = playback != nullptr ? call(playback->channel.device) : platform::soundBadHandle)
        reportDeviceFailure(instance, result);
}

} // namespace

Status playFillBuffer(ZelInstance& instance, WaveHeader& header)
{
    OutputVars& output = *instance.output;
    outputSetBuffer(output, header.data, 0, 0, output.playback->channel.bufferSize);
    Status status = ZPK_OK;
    // Decoding ends with a signal or a failure, so the loop goes round again only after a refill
    // that returned ZPK_OK. Both windows are fetched anew each time, because decoding works on
    // them as they stand.
    while (status == ZPK_OK && instance.stopCode == 0) {
        inputGetReadWindow(*instance.input);
        outputGetWindow(output);
        status = dcmpDecodeFrames(instance);
        if (status == ZPKERR_NEED_INPUT && instance.stopCode == 0)
            status = instance.inputModule(instance.block, MODULE_REFILL);
    }
    // Set whatever the status, so that a last buffer that is only partly full is played too.
    header.length = output.fill;
    return status;
}

void playPause(ZelInstance& instance)
{
    control(instance, platform::soundPause);
}

void playResume(ZelInstance& instance)
{
    control(instance, platform::soundStart);
}

void playStop(ZelInstance& instance)
{
    Playback* playback = playbackOf(instance);
    // The teardown calls this for every request, also one that has no playback or whose device is
    // not open.
    if (playback == nullptr || playback->channel.device.handle == nullptr || playback->phase == Phase::Over)
        return;
    // Must come before the reset: onReturned would otherwise take the buffers given back for
    // played ones and refill them.
    playback->phase = Phase::Stopped;
    control(instance, platform::soundReset);
}

intptr_t playWindowProcedure(platform::Window window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    constexpr SoundWindow playWindow{platform::playMessages, channelOf, ZPKERR_BAD_OUTPUT_VARS, handle};
    return soundWindowProcedure(playWindow, window, message, wParam, lParam);
}

} // namespace zpk
