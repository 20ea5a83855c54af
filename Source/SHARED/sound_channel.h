// What playback and recording have in common: a hidden window, the sound device, and three buffers that go round.
#pragma once

#include "Source/SHARED/zelhndl.h"
#include "platform/memory.h"
#include "platform/sound.h"

#include <array>

namespace zpk {

constexpr const char* playWindowClass = "ZelPlayClass";
constexpr const char* recordWindowClass = "ZelRecordClass";

struct SoundBuffer {
    std::unique_ptr<platform::WaveHeader, platform::BlockDeleter> header;
    Owned<uint8_t[]> data;
    bool prepared;
};

struct DeviceMessage {
    uint32_t id;
    platform::WaveHeader* header; // of a buffer that has come back
};

struct SoundChannel {
    static constexpr size_t bufferCount = 3;

    platform::Window window; // its data is the request instance
    platform::SoundDevice device;
    uint32_t bufferSize;
    std::array<SoundBuffer, bufferCount> buffers;

    // The message being handled, then those that wait for it. There is room for the open, every buffer and the close.
    std::array<DeviceMessage, bufferCount + 2> inbox;
    size_t inboxCount;

    // Closes the device and destroys the window, so that no message reaches the request any more.
    ~SoundChannel();
};

Status channelCreateWindow(SoundChannel& channel, ZelInstance& instance, const char* windowClass);

// A buffer of the channel's size, with a header that describes all of it.
Status channelAllocateBuffer(const SoundChannel& channel, ZelInstance& instance, SoundBuffer& buffer, Status noMemory);

// Prepares the header for the whole buffer, however much of it is in use now.
platform::SoundResult channelPrepare(const SoundChannel& channel, SoundBuffer& buffer);

// Takes the buffers back from the device and closes it, if it is open. False if it stays open.
bool channelCloseDevice(SoundChannel& channel);

// Records a device call's failure, and over it the failure of playback or recording that follows from it.
void raiseDeviceFailure(ZelInstance& instance, Status general, Status call, platform::SoundResult result,
                        SourcePlace place = SourcePlace::here());

// What sets the play window and the record window apart.
struct SoundWindow {
    platform::SoundMessages messages;
    SoundChannel* (*channelOf)(ZelInstance& instance); // null if the request has none
    Status noChannel;
    bool (*handle)(ZelInstance& instance, DeviceMessage message); // may free the request
};

// Hands the device's messages to the handler, one at a time. A host's callback may dispatch messages, as a message box
// does; those that arrive that way wait until the handler that called it has returned.
intptr_t soundWindowProcedure(const SoundWindow& kind, platform::Window window, uint32_t message, uintptr_t wParam,
                              intptr_t lParam);

} // namespace zpk
