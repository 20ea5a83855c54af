// The sound device over ALSA's default PCM, non-blocking.
//
// Queued buffers pass through ALSA's ring whenever the message loop serves the device. How full the ring is tells how
// much has been played, and how long the loop may sleep.
#include "platform/sound.h"

#include "platform/posix/message_queue.h"
#include "platform/scope_guard.h"

#include <algorithm>
#include <memory>
#include <new>

extern "C" { // ALSA leaves this out for one of its functions
#include <alsa/asoundlib.h>
}

namespace platform {
namespace {

using std::chrono::milliseconds;
using Frames = snd_pcm_sframes_t;

// The ring bridges the time that the host spends away from its message loop.
constexpr unsigned ringMicroseconds = 500'000;

// A device's position may move in steps, so waiting for the last few frames must not turn into spinning.
constexpr milliseconds shortestSleep{5};

struct Stream {
    snd_pcm_t* pcm;
    Window window;
    SoundFormat format;
    bool playing;
    Frames ringFrames;
    WaveHeader* queue; // oldest first
    Frames moved;      // through the ring, counted from the start of the oldest buffer
    bool running;
    bool broken; // by a failure that ALSA cannot recover from, such as an unplugged card

    const SoundMessages& messages() const { return playing ? playMessages : recordMessages; }
    Frames framesIn(const WaveHeader& header) const { return header.length / format.frameBytes(); }

    void post(uint32_t message, WaveHeader* header = nullptr)
    {
        postMessage(window, message, reinterpret_cast<uintptr_t>(this), reinterpret_cast<intptr_t>(header));
    }
};

void returnOldest(Stream& stream)
{
    WaveHeader* header = stream.queue;
    const Frames frames = std::min(stream.moved, stream.framesIn(*header));
    if (!stream.playing)
        header->recorded = static_cast<uint32_t>(frames * stream.format.frameBytes());
    stream.moved -= frames;
    stream.queue = header->next;
    stream.post(stream.messages().returned, header);
}

void returnAll(Stream& stream)
{
    while (stream.queue != nullptr)
        returnOldest(stream);
}

// Makes an ALSA call that counts frames. After an underrun or an overrun it starts again with an empty ring.
template <typename Call>
Frames recovering(Stream& stream, Call call)
{
    Frames result = call();
    if (result < 0 && result != -EAGAIN) {
        const int status = result == -ESTRPIPE ? snd_pcm_prepare(stream.pcm) // resuming could block
                                               : snd_pcm_recover(stream.pcm, static_cast<int>(result), 1);
        stream.broken |= status < 0;
        if (status >= 0)
            result = call();
    }
    return std::max<Frames>(result, 0);
}

// Frames that are in the ring and have not been played yet.
Frames unplayed(Stream& stream)
{
    const Frames room = recovering(stream, [&] { return snd_pcm_avail(stream.pcm); });
    return std::clamp<Frames>(stream.ringFrames - room, 0, stream.moved);
}

// Moves as much between the buffers and the ring as goes without waiting.
void transfer(Stream& stream)
{
    Frames offset = stream.moved;
    for (WaveHeader* header = stream.queue; header != nullptr; header = header->next) {
        const Frames frames = stream.framesIn(*header);
        while (offset < frames) {
            uint8_t* data = header->data + offset * stream.format.frameBytes();
            const auto wanted = static_cast<snd_pcm_uframes_t>(std::min(frames - offset, stream.ringFrames));
            const Frames count = recovering(stream, [&] {
                return stream.playing ? snd_pcm_writei(stream.pcm, data, wanted)
                                      : snd_pcm_readi(stream.pcm, data, wanted);
            });
            if (count == 0)
                return;
            offset += count;
            stream.moved += count;
        }
        offset -= frames;
    }
}

milliseconds serve(void* device)
{
    Stream& stream = *static_cast<Stream*>(device);
    if (!stream.running || stream.queue == nullptr)
        return notNeeded;
    transfer(stream);

    const Frames waiting = stream.playing ? unplayed(stream) : 0;
    // ALSA starts by itself only on a full ring, and a short sound may never fill it.
    if (snd_pcm_state(stream.pcm) == SND_PCM_STATE_PREPARED && (waiting > 0 || !stream.playing))
        stream.broken |= snd_pcm_start(stream.pcm) < 0;

    while (stream.queue != nullptr && (stream.broken || stream.moved - waiting >= stream.framesIn(*stream.queue)))
        returnOldest(stream);
    if (stream.queue == nullptr)
        return notNeeded;

    const Frames untilReturn = stream.framesIn(*stream.queue) - (stream.moved - waiting);
    const Frames sleep = std::min(untilReturn, stream.ringFrames / 4);
    return std::max(milliseconds(sleep * std::milli::den / stream.format.rate), shortestSleep);
}

void emptyRing(Stream& stream)
{
    snd_pcm_drop(stream.pcm);
    stream.broken |= snd_pcm_prepare(stream.pcm) < 0;
}

SoundResult openPcm(Stream& stream)
{
    // ALSA would explain a missing device on standard error. The caller gets a code for it.
    const snd_local_error_handler_t previous =
        snd_lib_error_set_local([](const char*, int, const char*, int, const char*, va_list) {});
    const ScopeGuard restore([previous] { snd_lib_error_set_local(previous); });

    const snd_pcm_stream_t direction = stream.playing ? SND_PCM_STREAM_PLAYBACK : SND_PCM_STREAM_CAPTURE;
    if (const int status = snd_pcm_open(&stream.pcm, "default", direction, SND_PCM_NONBLOCK); status < 0)
        return status == -EBUSY ? soundBusy : soundNoDriver;

    const snd_pcm_format_t samples = stream.format.bitsPerSample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
    snd_pcm_uframes_t ring = 0;
    snd_pcm_uframes_t period = 0;
    if (snd_pcm_set_params(stream.pcm, samples, SND_PCM_ACCESS_RW_INTERLEAVED, stream.format.channels,
                           stream.format.rate, 1, ringMicroseconds) < 0 ||
        snd_pcm_get_params(stream.pcm, &ring, &period) < 0) {
        snd_pcm_close(stream.pcm);
        return soundBadFormat;
    }
    stream.ringFrames = static_cast<Frames>(ring);
    return soundOk;
}

template <typename Action>
SoundResult withStream(SoundDevice device, Action action)
{
    return device.handle != nullptr ? action(*static_cast<Stream*>(device.handle)) : soundBadHandle;
}

} // namespace

SoundResult soundOpen(SoundDevice& device, const SoundFormat& format, Window window)
{
    if ((format.bitsPerSample != 8 && format.bitsPerSample != 16) || format.frameBytes() == 0 || format.rate == 0)
        return soundBadFormat;
    const bool playing = device.direction == SoundDirection::Play;
    std::unique_ptr<Stream> stream(
        new (std::nothrow) Stream{.window = window, .format = format, .playing = playing, .running = playing});
    if (stream == nullptr)
        return soundNoMemory;
    if (const SoundResult result = openPcm(*stream))
        return result;

    serveWithWindow(window, serve, stream.get());
    stream->post(stream->messages().opened);
    device.handle = stream.release();
    return soundOk;
}

SoundResult soundPrepare(SoundDevice device, WaveHeader& /*header*/)
{
    return withStream(device, [](Stream&) { return soundOk; });
}

SoundResult soundUnprepare(SoundDevice device, WaveHeader& header)
{
    return withStream(device, [&](Stream& stream) {
        const WaveHeader* queued = stream.queue;
        while (queued != nullptr && queued != &header)
            queued = queued->next;
        return queued != nullptr ? soundStillQueued : soundOk;
    });
}

SoundResult soundQueue(SoundDevice device, WaveHeader& header)
{
    return withStream(device, [&](Stream& stream) {
        if (stream.broken)
            return soundError;
        WaveHeader** end = &stream.queue;
        while (*end != nullptr)
            end = &(*end)->next;
        header.next = nullptr;
        *end = &header;
        return soundOk;
    });
}

SoundResult soundStart(SoundDevice device)
{
    return withStream(device, [](Stream& stream) {
        stream.running = true;
        return stream.broken ? soundError : soundOk;
    });
}

// Not every device can pause. But a buffer is kept until it has been played, so what is dropped can be sent again.
SoundResult soundPause(SoundDevice device)
{
    return withStream(device, [](Stream& stream) {
        if (stream.playing)
            stream.moved -= unplayed(stream);
        stream.running = false;
        emptyRing(stream);
        return soundOk;
    });
}

SoundResult soundReset(SoundDevice device)
{
    return withStream(device, [](Stream& stream) {
        stream.running = stream.playing;
        emptyRing(stream);
        returnAll(stream);
        return soundOk;
    });
}

SoundResult soundClose(SoundDevice device)
{
    return withStream(device, [](Stream& stream) {
        if (stream.queue != nullptr)
            return soundStillQueued;
        snd_pcm_close(stream.pcm);
        serveWithWindow(stream.window, nullptr, nullptr);
        stream.post(stream.messages().closed);
        delete &stream;
        return soundOk;
    });
}

} // namespace platform
