// An ALSA plug-in that behaves like a sound card: it moves in real time, and runs under or over when it is neglected.
// It plays 16-bit mono into a buffer that the test can see, and records a count that goes up by one with each sample.
#include "tests/platform/paced_pcm.h"

#include <algorithm>
#include <chrono>

#include <alsa/asoundlib.h>
#include <alsa/pcm_external.h>

namespace {

using std::chrono::steady_clock;

// Works out the card's position from the steady clock whenever ALSA asks for it, with no thread of
// its own. Played samples go from transfer() into a queue, and pointer() moves them to the shared
// card once their time has come; recorded samples are made up in transfer(). Each open PCM has its
// own state, while the card outlives them all and is what the tests inspect.
test::PacedCard card;

// During playback, written holds exactly the frames from position up to transferred. release()
// frees the object.
struct Pcm {
    snd_pcm_ioplug_t io;
    std::vector<int16_t> written; // since the ring was last emptied, and not yet played
    steady_clock::time_point started;
    int64_t position; // frames since then
    int64_t transferred;
    bool running;
};

Pcm& pcmOf(snd_pcm_ioplug_t* io)
{
    return *static_cast<Pcm*>(io->private_data);
}

int prepare(snd_pcm_ioplug_t* io)
{
    // Frames written but not yet played are dropped here, so a player must write them again after
    // a prepare.
    pcmOf(io).written.clear();
    pcmOf(io).position = pcmOf(io).transferred = 0;
    pcmOf(io).running = false;
    return card.unplugged ? -ENODEV : 0;
}

int start(snd_pcm_ioplug_t* io)
{
    pcmOf(io).started = steady_clock::now();
    pcmOf(io).running = true;
    return 0;
}

int stop(snd_pcm_ioplug_t* io)
{
    pcmOf(io).running = false;
    return 0;
}

snd_pcm_sframes_t pointer(snd_pcm_ioplug_t* io)
{
    Pcm& pcm = pcmOf(io);
    ++card.looks;
    if (card.unplugged)
        return -ENODEV;
    if (!pcm.running)
        return pcm.position;
    const int64_t now = (steady_clock::now() - pcm.started) * io->rate / std::chrono::seconds(1);
    const bool playing = io->stream == SND_PCM_STREAM_PLAYBACK;
    // The card can go as far as the data when playing, and as far as a full ring when recording.
    // At 8000 Hz with 2000 frames written, a look after 0.1 s finds 800 played; one after 0.3 s
    // would need 2400, so it plays the 2000 and reports an underrun.
    const int64_t limit = pcm.transferred + (playing ? 0 : static_cast<int64_t>(io->buffer_size));
    if (playing) {
        const auto end = pcm.written.begin() + (std::min(now, limit) - pcm.position);
        card.played.insert(card.played.end(), pcm.written.begin(), end);
        pcm.written.erase(pcm.written.begin(), end);
    }
    pcm.position = std::min(now, limit);
    if (now < limit)
        return pcm.position;
    pcm.running = false;
    ++card.xruns;
    return -EPIPE;
}

snd_pcm_sframes_t transfer(snd_pcm_ioplug_t* io, const snd_pcm_channel_area_t* areas, snd_pcm_uframes_t offset,
                           snd_pcm_uframes_t frames)
{
    int16_t* samples = static_cast<int16_t*>(areas->addr) + offset;
    // A recorded sample gets its number when it is read, so an overrun leaves no gap in the count.
    if (io->stream == SND_PCM_STREAM_PLAYBACK)
        pcmOf(io).written.insert(pcmOf(io).written.end(), samples, samples + frames);
    else
        std::generate_n(samples, frames, [] { return card.nextSample++; });
    pcmOf(io).transferred += static_cast<int64_t>(frames);
    return static_cast<snd_pcm_sframes_t>(frames);
}

int release(snd_pcm_ioplug_t* io)
{
    delete &pcmOf(io);
    return 0;
}

const snd_pcm_ioplug_callback_t callbacks{
    .start = start, .stop = stop, .pointer = pointer, .transfer = transfer, .close = release, .prepare = prepare};

} // namespace

test::PacedCard& test::pacedCard()
{
    return card;
}

extern "C" {

SND_PCM_PLUGIN_DEFINE_FUNC(paced)
{
    static_cast<void>(root);
    static_cast<void>(conf);
    auto* pcm = new Pcm{};
    // The flag lets pointer() return a position that keeps growing, not one wrapped at the buffer
    // size.
    pcm->io = {.version = SND_PCM_IOPLUG_VERSION,
               .name = "paced",
               .flags = SND_PCM_IOPLUG_FLAG_BOUNDARY_WA,
               .poll_fd = -1,
               .callback = &callbacks,
               .private_data = pcm};
    // Without a created PCM no close will ever call release(), so the state is freed here.
    if (const int status = snd_pcm_ioplug_create(&pcm->io, name, stream, mode); status < 0) {
        delete pcm;
        return status;
    }
    const unsigned access = SND_PCM_ACCESS_RW_INTERLEAVED;
    const unsigned format = SND_PCM_FORMAT_S16_LE;
    snd_pcm_ioplug_set_param_list(&pcm->io, SND_PCM_IOPLUG_HW_ACCESS, 1, &access);
    snd_pcm_ioplug_set_param_list(&pcm->io, SND_PCM_IOPLUG_HW_FORMAT, 1, &format);
    *pcmp = pcm->io.pcm;
    return 0;
}

SND_PCM_PLUGIN_SYMBOL(paced)
}
