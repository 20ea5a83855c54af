// The record window.
#include "Source/CMP/recproc.h"

#include "Source/CMP/compress.h"
#include "Source/SHARED/soundin.h"

#include <algorithm>

namespace zpk {
namespace {

using Phase = Recording::Phase;
using platform::SoundResult;
using platform::WaveHeader;

// The device's last message frees the request. If it will not close, none comes, and the instance goes at once.
void stop(ZelInstance& instance, Recording& recording, bool keepOutput)
{
    recording.phase = Phase::Closing;
    instance.output->done = keepOutput;
    if (!channelCloseDevice(recording.channel))
        cmpTeardown(instance);
}

void fail(ZelInstance& instance, Recording& recording)
{
    notifyStatus(instance, ZELSTATUS_RECORD_ERROR);
    stop(instance, recording, false);
}

// False, with the failure recorded, unless the device call succeeded.
bool succeeded(ZelInstance& instance, Status call, SoundResult result)
{
    if (result != platform::soundOk)
        raiseDeviceFailure(instance, ZPKERR_RECORDING, call, result);
    return result == platform::soundOk;
}

bool queue(ZelInstance& instance, Recording& recording, WaveHeader& header)
{
    ++recording.queued;
    return succeeded(instance, ZPKERR_RECORD_ADD_BUFFER, platform::soundQueue(recording.channel.device, header));
}

bool start(ZelInstance& instance, Recording& recording)
{
    for (SoundBuffer& buffer : recording.channel.buffers) {
        if (!succeeded(instance, ZPKERR_PREPARE_HEADER, channelPrepare(recording.channel, buffer)) ||
            !queue(instance, recording, *buffer.header))
            return false;
    }
    return succeeded(instance, ZPKERR_RECORD_START, platform::soundStart(recording.channel.device));
}

// Puts the new samples behind those that made no whole frame last time.
void takeSamples(InputVars& input, const WaveHeader& header)
{
    const uint32_t left = input.validEnd - input.position;
    const uint32_t added = std::min(header.recorded, input.capacity - left);
    zprMemCopy(input.ownBuffer.get(), input.data + input.position, left);
    zprMemCopy(input.ownBuffer.get() + left, header.data, added);
    input.position = 0;
    input.validEnd = left + added;
}

Status encode(ZelInstance& instance)
{
    Status status = ZPK_OK;
    while (status == ZPK_OK && instance.stopCode == 0) {
        inputGetReadWindow(*instance.input);
        outputGetWindow(*instance.output);
        status = cmpEncodeFrames(instance);
        if (status == ZPKERR_NEED_OUTPUT && instance.stopCode == 0)
            status = instance.outputModule(instance.block, MODULE_FLUSH);
    }
    return status;
}

void onRecorded(ZelInstance& instance, Recording& recording, WaveHeader& header)
{
    takeSamples(*instance.input, header);
    const Status status = encode(instance);
    if (instance.stopCode != 0)
        return stop(instance, recording, true);

    if (status != ZPKERR_NEED_INPUT) {
        errRaiseForInstance(ZPKERR_RECORDING, status, &instance);
        if (status != ZPKERR_OUTPUT_FULL)
            return fail(instance, recording);
        progressSetRemaining(instance, 0);
    }
    // Nothing has been counted before the first frame, so only from then on does 0 mean the end.
    if (instance.block->dwInputRemaining == 0 && (status == ZPKERR_OUTPUT_FULL || instance.input->bytesConsumed > 0))
        recording.phase = Phase::Draining;
    if (!queue(instance, recording, header))
        fail(instance, recording);
}

// True if the buffer was encoded.
bool onReturned(ZelInstance& instance, Recording& recording, WaveHeader& header)
{
    --recording.queued;
    const Phase phase = recording.phase;
    if (phase == Phase::Recording)
        onRecorded(instance, recording, header);
    else if (phase == Phase::Draining && recording.queued == 0)
        stop(instance, recording, true);
    return phase == Phase::Recording;
}

bool handle(ZelInstance& instance, DeviceMessage message)
{
    Recording& recording = *instance.input->recording;
    if (message.id == platform::recordMessages.returned)
        return onReturned(instance, recording, *message.header);
    if (message.id == platform::recordMessages.closed)
        cmpTeardown(instance);
    else if (!start(instance, recording))
        fail(instance, recording);
    return false;
}

SoundChannel* channelOf(ZelInstance& instance)
{
    Recording* recording = instance.input != nullptr ? instance.input->recording : nullptr;
    return recording != nullptr ? &recording->channel : nullptr;
}

} // namespace

intptr_t recordWindowProcedure(platform::Window window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    constexpr SoundWindow recordWindow{platform::recordMessages, channelOf, ZPKERR_BAD_INPUT_VARS, handle};
    return soundWindowProcedure(recordWindow, window, message, wParam, lParam);
}

} // namespace zpk
