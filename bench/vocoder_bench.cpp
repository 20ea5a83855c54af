// The stand-in codec, with and without voice effects, against libcodec2 at the same bit rate.
#include "bench/ratios.h"
#include "tests/support/fake_heap.h"
#include "tests/support/speech/vocoder.h"

#include <benchmark/benchmark.h>
#ifdef HAVE_CODEC2
#include <codec2.h>
#endif

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

using namespace test;

// Measures the codec's speed, its allocations per frame and the intelligibility of decoded speech,
// each against a bar. The speed benchmarks all work on the same joined recordings and report no
// items, so a ratio compares whole passes over equal input. main() has to find the costliest
// effect before it registers anything, because a benchmark and a claim depend on it. Allocations
// and intelligibility are measured after the timed runs and do not change the exit status.
const Samples& allVoices()
{
    // Joined once, at the first call. main() makes that call while it prepares the coded input for
    // the decoding benchmark, so no timed run pays for the loading.
    static const Samples samples = [] {
        Samples joined;
        for (const char* name : speechNames) {
            const Samples voice = speech(name);
            joined.insert(joined.end(), voice.begin(), voice.end());
        }
        return joined;
    }();
    return samples;
}

const EffectDescriptor& effects()
{
    // The module is loaded once, and its first service is taken to be the effect service without a
    // check.
    static const auto* service = reinterpret_cast<const EffectDescriptor*>(loadServices("mimons.sdx")[0]);
    return *service;
}

// Both sides of the codec, with every service attached that the toolkit would attach.
struct Chain {
    VocoderEncoder encoder;
    VocoderDecoder decoder;

    explicit Chain(uint16_t effect = 0)
    {
        void* data = nullptr;
        // Voice activity is attached to the encoder alone, while the effect service goes to both
        // sides.
        bool failed = vocoder().vad.AttachContext(encoder.context()) != ZPR_OK;
        failed |= effects().GetEffectData(effect, &data) != ZPR_OK;
        // A failed attachment skips applying the effect to that context, but the loop goes on and
        // the failure is reported below.
        for (CodecContext* context : {encoder.context(), decoder.context()})
            failed |= effects().AttachContext(context) != ZPR_OK || effects().ApplyEffect(context, data) != ZPR_OK;
        // The data is freed before the throw, so a failure does not leak it. No frame has been
        // coded yet, so the contexts have to work without it from here on.
        effects().FreeEffectData(data);
        if (failed)
            throw std::runtime_error("the services do not attach");
    }

    Samples run(SampleView samples) { return decoder.decode(encoder.encodeAligned(samples)); }
};

uint16_t effectCount()
{
    // The service fills in both counts, so the unwanted one needs a place too.
    uint16_t count = 0;
    uint16_t families = 0;
    effects().GetEffectCounts(&count, &families);
    return count;
}

// Takes the fastest of seven rounds for each effect and returns the effect whose fastest is
// slowest. The rounds are the outer loop, so that a busy spell of the machine spreads over many
// effects and does not spoil every sample of one.
uint16_t costliestEffect()
{
    constexpr int rounds = 7;
    const Samples voice = speech("reader");
    // Starting at the maximum lets the first round replace every entry.
    std::vector fastest(effectCount(), std::chrono::steady_clock::duration::max());
    for (int round = 0; round < rounds; ++round) {
        for (uint16_t effect = 0; effect < fastest.size(); ++effect) {
            const auto start = std::chrono::steady_clock::now();
            // The time includes building the chain, as it does in the benchmark that uses the
            // result.
            Chain(effect).run(voice);
            fastest[effect] = std::min(fastest[effect], std::chrono::steady_clock::now() - start);
        }
    }
    return static_cast<uint16_t>(std::max_element(fastest.begin(), fastest.end()) - fastest.begin());
}

// Over every effect, from the first frame's encoding to the last one's decoding.
double allocationsPerFrame()
{
    const Samples voice = speech("reader");
    // Both buffers exist before counting starts and are reused, so the loop itself adds no
    // allocation.
    Samples decoded(vocoderFrame);
    Bytes coded(vocoderFrameBits);
    size_t allocations = 0;
    size_t frames = 0;
    for (uint16_t effect = 0; effect < effectCount(); ++effect) {
        // Creating the chain may allocate, so the count is read after it.
        const Chain chain(effect);
        const size_t before = heap::allocations();
        // A last partial frame is left out. The frame count runs on over all effects, so the
        // result is an average over all of them.
        for (size_t start = 0; start + vocoderFrame <= voice.size(); start += vocoderFrame, ++frames) {
            CodecFrameRequest in{.encode = {.pcm = &voice[start], .coded = coded.data(), .size = vocoderFrameBits}};
            CodecFrameRequest out{.decode = {.pcm = decoded.data(), .coded = coded.data(), .size = vocoderFrameBits}};
            if (vocoder().encoder.Encode(chain.encoder.context(), &in) != ZPR_OK ||
                vocoder().decoder.Decode(chain.decoder.context(), &out) != ZPR_OK)
                throw std::runtime_error("a frame failed");
        }
        allocations += heap::allocations() - before;
    }
    return static_cast<double>(allocations) / static_cast<double>(frames);
}

template <typename Work>
void add(const char* name, Work work)
{
    // The closure holds its own copy of the work, because the benchmark runs long after add() has
    // returned.
    benchmark::RegisterBenchmark(name, [work](benchmark::State& state) {
        for (auto _ : state)
            benchmark::DoNotOptimize(work());
    })->Unit(benchmark::kMillisecond);
}

#ifdef HAVE_CODEC2
struct Peer {
    // This member has to stay first: the two sizes below are read from the codec, and members are
    // initialized in the order of their declaration.
    std::unique_ptr<CODEC2, decltype(&codec2_destroy)> codec{codec2_create(CODEC2_MODE_2400), codec2_destroy};
    size_t frameSamples = codec2_samples_per_frame(codec.get());
    size_t frameBytes = codec2_bytes_per_frame(codec.get());

    // Samples beyond the last whole frame are dropped. At 160 samples and 6 bytes per frame, 1,000
    // samples give 6 frames, or 36 bytes, and 40 samples are left over. The samples come by value
    // because the library wants a pointer that is not const.
    Bytes encode(Samples samples) const
    {
        Bytes coded(samples.size() / frameSamples * frameBytes);
        for (size_t frame = 0; frame < coded.size() / frameBytes; ++frame)
            codec2_encode(codec.get(), &coded[frame * frameBytes], &samples[frame * frameSamples]);
        return coded;
    }

    Samples decode(const Bytes& coded) const
    {
        Samples samples(coded.size() / frameBytes * frameSamples);
        for (size_t frame = 0; frame < coded.size() / frameBytes; ++frame)
            codec2_decode(codec.get(), &samples[frame * frameSamples], &coded[frame * frameBytes]);
        return samples;
    }
};

// The peer does not state its delay, so it is given whichever suits it best.
double peerIntelligibility(const Samples& voice)
{
    // Each direction gets a codec of its own, so that the decoder does not start from the
    // encoder's state.
    const Samples decoded = Peer().decode(Peer().encode(voice));
    double best = 0;
    // Tries shifts of 0, 10, 20 samples and so on up to two of our frames, and keeps the best
    // score.
    for (size_t delay = 0; delay <= 2 * vocoderFrame; delay += 10)
        best = std::max(best, intelligibility(voice, SampleView(decoded).subspan(delay)));
    return best;
}

void addPeer()
{
    add("libcodec2/encode", [] { return Peer().encode(allVoices()); });
    // The input is coded once, at registration, so that the benchmark times decoding alone.
    add("libcodec2/decode", [coded = Peer().encode(allVoices())] { return Peer().decode(coded); });
    add("libcodec2/both", [] { return Peer().decode(Peer().encode(allVoices())); });
}
#endif

void printIntelligibility(const std::string& name)
{
    const Samples voice = speech(name);
    const double score = intelligibility(voice, Chain().run(voice));
    std::printf("intelligibility (STOI) of %-8s %.3f", name.c_str(), score);
#ifdef HAVE_CODEC2
    constexpr double bar = 0.9;
    const double peer = peerIntelligibility(voice);
    // The score is divided by the peer's: 0.81 over 0.90 gives 0.9, right at the bar.
    std::printf(", over libcodec2's %.3f %17.2f (at least %g)%s", peer, score / peer, bar,
                score / peer >= bar ? "" : " MISSED");
#endif
    std::puts("");
}

} // namespace

int main(int argc, char** argv)
{
    // Comes first, so that --help or an unknown flag ends the program before the long search for
    // the costliest effect.
    bench::initialize(argc, argv);
    const uint16_t costliest = costliestEffect();
    MimeonEffectInfo effect{};
    effects().GetEffectInfo(costliest, &effect);

    add("vocoder/encode", [] { return Chain().encoder.encode(allVoices()); });
    add("vocoder/decode", [coded = Chain().encoder.encode(allVoices())] { return Chain().decoder.decode(coded); });
    add("vocoder/both+effect", [costliest] { return Chain(costliest).run(allVoices()); });
#ifdef HAVE_CODEC2
    addPeer();
#endif

    using bench::Ratio;
    const int status = bench::runAndCompare(
        {{"encoding speed, over libcodec2's", "libcodec2/encode", "vocoder/encode", Ratio::AtLeast, 1},
         {"decoding speed, over libcodec2's", "libcodec2/decode", "vocoder/decode", Ratio::AtLeast, 1},
         {"speed of both with the costliest effect (" + std::string(effect.name) + "), over libcodec2's",
          "libcodec2/both", "vocoder/both+effect", Ratio::AtLeast, 1}});

    const double allocations = allocationsPerFrame();
    std::printf("%-76s %6.2f (at most 0)%s\n", "allocations per frame, over all effects", allocations,
                allocations > 0 ? " MISSED" : "");
    for (const char* name : speechNames)
        printIntelligibility(name);
    return status;
}
