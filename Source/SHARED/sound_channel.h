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

struct SoundChannel {
    platform::Window window; // its data is the request instance
    platform::SoundDevice device;
    uint32_t bufferSize;
    std::array<SoundBuffer, 3> buffers;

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

// The request that a window's message is for, if it and its block are still there.
Status instanceOfWindow(platform::Window window, ZelInstance*& instance);

} // namespace zpk
