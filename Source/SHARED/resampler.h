// The sample-rate converter: 16-bit frames in, fixed blocks out, through a chain of polyphase filters.
#pragma once

#include <cstdint>
#include <memory>

namespace zpk {

// These reach the host, as a result or as a secondary code.
constexpr int32_t RESAMPLER_OK = 0;
constexpr int32_t RESAMPLER_NO_MEMORY = 1;
constexpr int32_t RESAMPLER_BAD_ARGUMENT = 6; // also a pair of rates that the ratio table lacks
constexpr int32_t RESAMPLER_NO_QUEUE_MEMORY = -1;

constexpr uint32_t resamplerBestQuality = 2;

// Blocks are in frames of one sample for each channel, interleaved. An output block must hold all that an input block
// becomes, since a call delivers no more than one.
struct ResamplerSettings {
    uint32_t inputRate;
    uint32_t outputRate;
    uint32_t inputBlock;
    uint32_t outputBlock;
    uint32_t quality = resamplerBestQuality; // from 0
    uint32_t channels = 1;
};

struct Resampler;

void resamplerDestroy(Resampler* resampler);

struct ResamplerDeleter {
    void operator()(Resampler* resampler) const { resamplerDestroy(resampler); }
};

using OwnedResampler = std::unique_ptr<Resampler, ResamplerDeleter>;

// Takes all the memory that the resampler will need, straight from the platform.
int32_t resamplerCreate(OwnedResampler& out, const ResamplerSettings& settings);

// Takes `frames` frames. When a whole block is ready, writes it to `output` and returns its length in frames;
// otherwise returns 0. More than an input block may be given now and then, but what comes of it is lost once two
// output blocks are waiting.
uint32_t resamplerProcess(Resampler& resampler, const int16_t* input, int16_t* output, uint32_t frames);

// The input frames that are sure to yield that many output blocks when they are fed a block at a time; 0 for none.
uint32_t resamplerMaxOutput(const Resampler& resampler, uint16_t blocks);

// The shortest output block that resamplerCreate() accepts. It is rateScaleCeil(), or a little more when the rates are
// only near a ratio of the table: 8000 to 22000 Hz makes as many samples as 8000 to 22050 Hz.
uint32_t resamplerOutputBlock(uint32_t inputRate, uint32_t outputRate, uint32_t inputBlock);

// A number of frames at the output rate as frames at the input rate, rounded down. 0 if there is no output rate.
uint32_t rateScaleFloor(uint32_t inputRate, uint32_t outputRate, uint32_t outputFrames);

// A number of frames at the input rate as frames at the output rate, rounded up. 0 if there is no input rate.
uint32_t rateScaleCeil(uint32_t inputRate, uint32_t outputRate, uint32_t inputFrames);

} // namespace zpk
