// The window, the device and the buffers of a playback or a recording.
#include "Source/SHARED/sound_channel.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace zpk {

// Sees a playback or recording through from window and buffers to teardown, with the device's
// messages coming in through the window procedure. The inbox is what keeps the handling of one
// message from starting inside that of another. Teardown has a fixed order: the device closes
// while its headers and window still exist, then the window goes, and the buffers are freed last,
// as members.
SoundChannel::~SoundChannel()
{
    if (!channelCloseDevice(*this)) {
        // The device may yet touch the buffers. Losing them is the lesser harm.
        for (SoundBuffer& buffer : buffers) {
            std::ignore = buffer.header.release();
            std::ignore = buffer.data.release();
        }
    }
    if (window != nullptr)
        platform::destroyWindow(window);
}

Status channelCreateWindow(SoundChannel& channel, ZelInstance& instance, const char* windowClass)
{
    channel.window = platform::createWindow(windowClass, &instance);
    return channel.window != nullptr ? ZPK_OK : errRaiseForInstance(ZPKERR_CREATE_WINDOW, 0, &instance);
}

// A failure halfway leaves the header with the buffer, which frees it along with the channel.
Status channelAllocateBuffer(const SoundChannel& channel, ZelInstance& instance, SoundBuffer& buffer, Status noMemory)
{
    buffer.header.reset(static_cast<platform::WaveHeader*>(platform::allocateBlock(sizeof(platform::WaveHeader))));
    if (buffer.header == nullptr)
        return errRaiseForInstance(ZPKERR_ALLOC_WAVE_HEADER, sizeof(platform::WaveHeader), &instance);
    if (allocate(instance.memory, buffer.data, channel.bufferSize) != ZPR_OK)
        return errRaiseForInstance(noMemory, channel.bufferSize, &instance);
    *buffer.header = {
        .data = buffer.data.get(), .length = channel.bufferSize, .user = reinterpret_cast<uintptr_t>(&instance)};
    return ZPK_OK;
}

platform::SoundResult channelPrepare(const SoundChannel& channel, SoundBuffer& buffer)
{
    // The device is shown the full length, then the header gets its own back: with 1000 of 12288
    // bytes in use, it is prepared for 12288 and says 1000 again afterwards.
    const uint32_t inUse = std::exchange(buffer.header->length, channel.bufferSize);
    const platform::SoundResult result = platform::soundPrepare(channel.device, *buffer.header);
    buffer.header->length = inUse;
    buffer.prepared = result == platform::soundOk;
    return result;
}

bool channelCloseDevice(SoundChannel& channel)
{
    // Nobody can try again after us, and a device left open is lost to the host.
    constexpr int attempts = 2;
    for (int attempt = 0; attempt < attempts && channel.device.handle != nullptr; ++attempt) {
        // The reset makes the device give up queued buffers, which could not be unprepared
        // otherwise. A buffer that fails keeps its flag, so the second attempt takes up only
        // those.
        platform::soundReset(channel.device);
        for (SoundBuffer& buffer : channel.buffers) {
            if (buffer.prepared)
                buffer.prepared = platform::soundUnprepare(channel.device, *buffer.header) != platform::soundOk;
        }
        if (platform::soundClose(channel.device) == platform::soundOk)
            channel.device.handle = nullptr;
    }
    return channel.device.handle == nullptr;
}

void raiseDeviceFailure(ZelInstance& instance, Status general, Status call, platform::SoundResult result,
                        SourcePlace place)
{
    // The second record carries the first one's status as its detail, which links the general
    // failure to the call behind it.
    errRaiseForInstance(call, result, &instance, place);
    errRaiseForInstance(general, call, &instance, place);
}

intptr_t soundWindowProcedure(const SoundWindow& kind, platform::Window window, uint32_t message, uintptr_t wParam,
                              intptr_t lParam)
{
    if (message != kind.messages.opened && message != kind.messages.returned && message != kind.messages.closed)
        return platform::defaultWindowProcedure(window, message, wParam, lParam);
    auto* instance = static_cast<ZelInstance*>(platform::windowData(window));
    SONDREL_DATA* block = nullptr;
    if (const Status status = zelBlockFromInstance(instance, block))
        return status;
    SoundChannel* channel = kind.channelOf(*instance);
    if (channel == nullptr)
        return kind.noChannel;

    // The count drops only after a handler returns, so a nonzero count means that an outer call is
    // in the loop below. If a buffer returns while the open message is handled, it waits in the
    // second slot and the outer call takes it next.
    const bool busy = channel->inboxCount > 0;
    if (channel->inboxCount < channel->inbox.size())
        channel->inbox[channel->inboxCount++] = {message, reinterpret_cast<platform::WaveHeader*>(lParam)};
    if (busy)
        return 0;

    for (;;) {
        const bool result = kind.handle(*instance, channel->inbox.front());
        // The handler may have freed the request and the channel with it, so this must be known
        // before the count is touched.
        const bool freed = platform::windowData(window) == nullptr;
        if (freed || --channel->inboxCount == 0)
            return result;
        std::shift_left(channel->inbox.begin(), channel->inbox.end(), 1);
    }
}

} // namespace zpk
