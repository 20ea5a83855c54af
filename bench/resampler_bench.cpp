// The resampler at its best quality against libspeexdsp at its own, in the blocks that the pipelines use.
#include "Source/SHARED/resampler.h"
#include "bench/ratios.h"

#include <random>

#include <benchmark/benchmark.h>
#ifdef HAVE_SPEEXDSP
#include <speex/speex_resampler.h>
#endif

namespace {

// Times six conversions, between the codec's rate and three others in both directions, and asks
// that ours be at least four times as fast as the peer. Both sides go through convertBlocks() with
// the same settings, so they get the same input and block sizes, and their times can be divided.
// main() registers each pair under names built from the rates, and the ratios find the times again
// by those names.
constexpr uint32_t codecRate = 8000;
constexpr uint32_t codecFrame = 180;

// Whichever side runs at the codec's rate holds one frame, 180 samples or 22.5 ms, and the other
// side's block follows from the two rates.
zpk::ResamplerSettings blocksBetween(uint32_t inputRate, uint32_t outputRate)
{
    if (outputRate == codecRate)
        return {inputRate, outputRate, zpk::rateScaleFloor(inputRate, outputRate, codecFrame), codecFrame};
    return {inputRate, outputRate, codecFrame, zpk::resamplerOutputBlock(inputRate, outputRate, codecFrame)};
}

template <typename Convert>
void convertBlocks(benchmark::State& state, const zpk::ResamplerSettings& settings, Convert convert)
{
    // The default seed is fixed, so both resamplers and every repetition convert the same noise.
    std::minstd_rand random;
    std::vector<int16_t> input(settings.inputBlock);
    // Dividing by 4 keeps the noise within -8192 to 8191, a quarter of full scale.
    for (int16_t& sample : input)
        sample = static_cast<int16_t>(static_cast<int16_t>(random()) / 4);
    std::vector<int16_t> output(settings.outputBlock);

    for (auto _ : state) {
        convert(input.data(), output.data());
        benchmark::DoNotOptimize(output.data());
    }
    // Items are input samples, for both sides alike, so the block size cancels out of the ratio.
    state.SetItemsProcessed(state.iterations() * settings.inputBlock);
}

void ours(benchmark::State& state, const zpk::ResamplerSettings& settings)
{
    zpk::OwnedResampler resampler;
    // The error reaches the reporter, which makes the program's exit status 1.
    if (zpk::resamplerCreate(resampler, settings) != zpk::RESAMPLER_OK)
        return state.SkipWithError("no resampler");
    convertBlocks(state, settings, [&](const int16_t* input, int16_t* output) {
        zpk::resamplerProcess(*resampler, input, output, settings.inputBlock);
    });
}

#ifdef HAVE_SPEEXDSP
void peer(benchmark::State& state, const zpk::ResamplerSettings& settings)
{
    SpeexResamplerState* resampler =
        speex_resampler_init(1, settings.inputRate, settings.outputRate, SPEEX_RESAMPLER_QUALITY_MAX, nullptr);
    if (resampler == nullptr)
        return state.SkipWithError("no resampler");
    convertBlocks(state, settings, [&](const int16_t* input, int16_t* output) {
        // The library overwrites both counts with what it took and made, so they are set anew for
        // each block.
        spx_uint32_t taken = settings.inputBlock;
        spx_uint32_t made = settings.outputBlock;
        speex_resampler_process_int(resampler, 0, input, &taken, output, &made);
    });
    speex_resampler_destroy(resampler);
}
#endif

} // namespace

int main(int argc, char** argv)
{
    bench::initialize(argc, argv);
    std::vector<bench::Ratio> ratios;
    for (const uint32_t rate : {11025, 16000, 44100}) {
        for (const zpk::ResamplerSettings& settings :
             {blocksBetween(rate, codecRate), blocksBetween(codecRate, rate)}) {
            const std::string rates = std::to_string(settings.inputRate) + "_to_" + std::to_string(settings.outputRate);
            benchmark::RegisterBenchmark(("resampler_" + rates).c_str(), ours, settings);
#ifdef HAVE_SPEEXDSP
            benchmark::RegisterBenchmark(("speexdsp_" + rates).c_str(), peer, settings);
#endif
            // The peer's time is the numerator: a value of 4 means that ours needs a quarter of
            // it. Without the peer the line is still printed, as not measured.
            ratios.push_back({"Resampling " + std::to_string(settings.inputRate) + " to " +
                                  std::to_string(settings.outputRate) + " Hz, times as fast as libspeexdsp",
                              "speexdsp_" + rates, "resampler_" + rates, bench::Ratio::AtLeast, 4});
        }
    }
    return bench::runAndCompare(ratios);
}
