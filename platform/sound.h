// The default sound device, for playing or recording PCM. It takes buffers in a queue and gives each back, played or
// filled, in a message to a hidden window. Use a device on the thread of its window.
#pragma once

#include "platform/message_window.h"

namespace platform {

enum class SoundDirection { Play, Record };

// Little-endian; 8-bit samples are unsigned.
struct SoundFormat {
    uint32_t rate;
    uint16_t channels;
    uint16_t bitsPerSample;

    constexpr uint16_t frameBytes() const { return static_cast<uint16_t>(bitsPerSample / 8 * channels); }
};

// Describes one buffer, in the layout that Windows uses. From soundQueue() until it comes back, both are the device's.
struct WaveHeader {
    uint8_t* data;
    uint32_t length;   // bytes to play, or room to record in
    uint32_t recorded; // bytes
    uintptr_t user;
    uint32_t deviceUse1[2];
    WaveHeader* next; // the device's too
    uintptr_t deviceUse2;
};

// What a device sends to its window. The header that comes back is in lParam.
struct SoundMessages {
    uint32_t opened;
    uint32_t closed;
    uint32_t returned;
};
constexpr SoundMessages playMessages{0x3BB, 0x3BC, 0x3BD};
constexpr SoundMessages recordMessages{0x3BE, 0x3BF, 0x3C0};

// 0, or a failure in the numbering of Windows, of which these are the ones that Linux gives as well.
using SoundResult = uint32_t;
constexpr SoundResult soundOk = 0;
constexpr SoundResult soundError = 1;
constexpr SoundResult soundBusy = 4;
constexpr SoundResult soundBadHandle = 5;
constexpr SoundResult soundNoDriver = 6;
constexpr SoundResult soundNoMemory = 7;
constexpr SoundResult soundBadFormat = 32;
constexpr SoundResult soundStillQueued = 33;

struct SoundDevice {
    SoundDirection direction;
    void* handle; // null while closed
};

// Opens the device in its direction. None of these calls waits for the sound.
SoundResult soundOpen(SoundDevice& device, const SoundFormat& format, Window window);

// A header is prepared once, at its greatest length, before it is first queued.
SoundResult soundPrepare(SoundDevice device, WaveHeader& header);
SoundResult soundUnprepare(SoundDevice device, WaveHeader& header);
SoundResult soundQueue(SoundDevice device, WaveHeader& header);

// Playing begins with the first buffer queued, recording with soundStart(), which also ends a pause.
SoundResult soundStart(SoundDevice device);
SoundResult soundPause(SoundDevice device);

// Stops, and gives every queued buffer back.
SoundResult soundReset(SoundDevice device);

// Refuses while a buffer is queued.
SoundResult soundClose(SoundDevice device);

} // namespace platform
