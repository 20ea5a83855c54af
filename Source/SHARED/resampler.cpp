// The resampler's stages and its output queue.
#include "Source/SHARED/resampler.h"

#include "Source/SHARED/resampler_filters.h"
#include "platform/memory.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace zpk {
namespace {

// Four floats in a register. Every processor that the toolkit runs on has these, and all round alike.
constexpr size_t lanes = 4;
using Vector = float __attribute__((vector_size(lanes * sizeof(float))));

template <typename T>
using Block = std::unique_ptr<T[], platform::BlockDeleter>;

// Zero-filled, or null.
template <typename T>
Block<T> allocateArray(uint64_t count)
{
    if (count > PTRDIFF_MAX / sizeof(T))
        return nullptr;
    return Block<T>(static_cast<T*>(platform::allocateBlock(static_cast<size_t>(count) * sizeof(T))));
}

constexpr uint64_t divideUp(uint64_t dividend, uint64_t divisor)
{
    return (dividend + divisor - 1) / divisor;
}

constexpr uint32_t saturated(uint64_t value)
{
    return static_cast<uint32_t>(std::min<uint64_t>(value, UINT32_MAX));
}

// One change of rate. Each group of `down` samples that enters makes `up` samples, one from each branch of the filter.
struct Stage {
    uint32_t up = 0;
    uint32_t down = 0;
    size_t branchLength = 0; // a whole number of vectors
    Block<float> branches;   // in the order of their turns; each reversed, so that it runs forwards over the history
    // For each channel: the last branchLength - 1 samples that were used up, the pending ones, and room for a block.
    Block<float> histories;
    size_t historyLength = 0;
    size_t pending = 0; // less than a group, between calls

    float* history(uint32_t channel) const { return &histories[channel * historyLength]; }
    float* entrance(uint32_t channel) const { return history(channel) + branchLength - 1 + pending; }
};

// Interleaved samples that wait for their block to fill.
struct SampleQueue {
    Block<int16_t> samples;
    size_t capacity = 0; // frames
    size_t count = 0;
};

} // namespace

struct Resampler {
    ResamplerSettings settings;
    std::array<Stage, maxResamplerStages> stages;
    size_t stageCount = 0;
    Block<float> chainOutput; // of one channel
    SampleQueue queue;
};

namespace {

bool buildBranches(Stage& stage, uint32_t filter, uint32_t quality)
{
    const uint32_t taps = filterTaps(filter, quality);
    stage.branchLength = static_cast<size_t>(divideUp(divideUp(taps, stage.up), lanes)) * lanes;
    stage.branches = allocateArray<float>(stage.up * stage.branchLength);
    const Block<float> prototype = allocateArray<float>(taps);
    if (!stage.branches || !prototype)
        return false;

    designFilter(filter, quality, {prototype.get(), taps});
    for (uint32_t phase = 0; phase < stage.up; ++phase) {
        float* coefficient = stage.branches.get() + (phase + 1) * stage.branchLength;
        // Raising the rate puts zeros between the samples, and the factor makes up for the level that they cost.
        for (uint32_t tap = phase * stage.down % stage.up; tap < taps; tap += stage.up)
            *--coefficient = static_cast<float>(stage.up) * prototype[tap];
    }
    return true;
}

bool buildStages(Resampler& resampler, std::span<const StageShape> shapes)
{
    uint64_t entering = resampler.settings.inputBlock;
    for (const StageShape& shape : shapes) {
        Stage& stage = resampler.stages[resampler.stageCount++];
        stage.up = shape.up;
        stage.down = shape.down;
        if (!buildBranches(stage, shape.filter, resampler.settings.quality))
            return false;
        const uint64_t historyLength = stage.branchLength + stage.down + entering;
        stage.histories = allocateArray<float>(historyLength * resampler.settings.channels);
        if (!stage.histories)
            return false;
        stage.historyLength = static_cast<size_t>(historyLength);
        entering = divideUp(entering, stage.down) * stage.up;
    }
    resampler.chainOutput = allocateArray<float>(entering);
    return resampler.chainOutput != nullptr;
}

// Room for a block that is nearly full, for the next, and for all that the stages may have held back.
bool buildQueue(Resampler& resampler, std::span<const StageShape> shapes)
{
    uint64_t heldBack = 0;
    for (const StageShape& shape : shapes)
        heldBack = divideUp(shape.up * heldBack, shape.down) + shape.up;
    const uint64_t capacity = heldBack + 2 * uint64_t{resampler.settings.outputBlock};
    resampler.queue.samples = allocateArray<int16_t>(capacity * resampler.settings.channels);
    resampler.queue.capacity = static_cast<size_t>(capacity);
    return resampler.queue.samples != nullptr;
}

bool isValid(const ResamplerSettings& settings)
{
    return settings.quality <= resamplerBestQuality && settings.channels >= 1 && settings.channels <= UINT16_MAX &&
           settings.inputBlock >= 1 && std::max(settings.inputBlock, settings.outputBlock) <= INT32_MAX &&
           settings.outputBlock >= resamplerOutputBlock(settings.inputRate, settings.outputRate, settings.inputBlock);
}

Vector load(const float* values)
{
    Vector vector;
    std::memcpy(&vector, values, sizeof vector);
    return vector;
}

// The sums of neighbouring lanes: first those of `a`, then those of `b`.
Vector addPairs(Vector a, Vector b)
{
    return __builtin_shufflevector(a, b, 0, 2, 4, 6) + __builtin_shufflevector(a, b, 1, 3, 5, 7);
}

// One branch over four stretches of history at once: each coefficient is fetched once, and no sum waits for another.
Vector sampleDotProducts(const float* branch, size_t length, const float* a, const float* b, const float* c,
                         const float* d)
{
    Vector sumA{}, sumB{}, sumC{}, sumD{};
    for (size_t i = 0; i < length; i += lanes) {
        const Vector coefficients = load(branch + i);
        sumA += coefficients * load(a + i);
        sumB += coefficients * load(b + i);
        sumC += coefficients * load(c + i);
        sumD += coefficients * load(d + i);
    }
    return addPairs(addPairs(sumA, sumB), addPairs(sumC, sumD));
}

void filterGroups(const Stage& stage, const float* history, size_t groups, float* output)
{
    for (uint32_t phase = 0; phase < stage.up; ++phase) {
        const float* branch = &stage.branches[phase * stage.branchLength];
        const float* oldest = history + phase * stage.down / stage.up;
        for (size_t first = 0; first < groups; first += lanes) {
            // Lanes beyond the last group repeat it.
            const auto group = [&](size_t lane) { return std::min(first + lane, groups - 1); };
            const auto stretch = [&](size_t lane) { return oldest + group(lane) * stage.down; };
            const Vector sums =
                sampleDotProducts(branch, stage.branchLength, stretch(0), stretch(1), stretch(2), stretch(3));
#pragma GCC unroll 4
            for (size_t lane = 0; lane < lanes; ++lane)
                output[group(lane) * stage.up + phase] = sums[lane];
        }
    }
}

// Filters the whole groups of a channel that has just gained `entered` samples, and returns how many samples it made.
// The stage's count of pending samples serves every channel, so it is left to the caller.
size_t runStage(const Stage& stage, uint32_t channel, size_t entered, float* output)
{
    float* history = stage.history(channel);
    const size_t groups = (stage.pending + entered) / stage.down;
    filterGroups(stage, history, groups, output);
    if (groups > 0)
        std::copy(history + groups * stage.down, stage.entrance(channel) + entered, history);
    return groups * stage.up;
}

// Takes one channel through every stage, and returns the number of samples in chainOutput.
size_t runChain(const Resampler& resampler, uint32_t channel, const int16_t* input, size_t count)
{
    float* entrance = resampler.stages[0].entrance(channel);
    for (size_t i = 0; i < count; ++i)
        entrance[i] = input[i * resampler.settings.channels + channel];

    for (size_t i = 0; i < resampler.stageCount; ++i) {
        const bool isLast = i + 1 == resampler.stageCount;
        float* output = isLast ? resampler.chainOutput.get() : resampler.stages[i + 1].entrance(channel);
        count = runStage(resampler.stages[i], channel, count, output);
    }
    return count;
}

void advanceStages(Resampler& resampler, size_t entered)
{
    for (Stage& stage : std::span(resampler.stages).first(resampler.stageCount)) {
        const size_t present = stage.pending + entered;
        stage.pending = present % stage.down;
        entered = present / stage.down * stage.up;
    }
}

int16_t toSample(float value)
{
    return static_cast<int16_t>(std::clamp(static_cast<int32_t>(value), INT16_MIN, INT16_MAX));
}

// At most an input block.
void feed(Resampler& resampler, const int16_t* input, size_t frames)
{
    SampleQueue& queue = resampler.queue;
    const uint32_t channels = resampler.settings.channels;
    int16_t* tail = queue.samples.get() + queue.count * channels;
    size_t queued = 0;
    for (uint32_t channel = 0; channel < channels; ++channel) {
        queued = std::min(runChain(resampler, channel, input, frames), queue.capacity - queue.count);
        for (size_t i = 0; i < queued; ++i)
            tail[i * channels + channel] = toSample(resampler.chainOutput[i]);
    }
    queue.count += queued;
    advanceStages(resampler, frames);
}

uint32_t deliverBlock(Resampler& resampler, int16_t* output)
{
    SampleQueue& queue = resampler.queue;
    const size_t channels = resampler.settings.channels;
    const uint32_t block = resampler.settings.outputBlock;
    if (queue.count < block)
        return 0;
    int16_t* samples = queue.samples.get();
    std::copy_n(samples, block * channels, output);
    std::copy(samples + block * channels, samples + queue.count * channels, samples);
    queue.count -= block;
    return block;
}

} // namespace

int32_t resamplerCreate(OwnedResampler& out, const ResamplerSettings& settings)
{
    const std::span<const StageShape> shapes = findStages(settings.inputRate, settings.outputRate);
    if (shapes.empty() || !isValid(settings))
        return RESAMPLER_BAD_ARGUMENT;

    void* block = platform::allocateBlock(sizeof(Resampler));
    if (block == nullptr)
        return RESAMPLER_NO_MEMORY;
    OwnedResampler resampler(new (block) Resampler{.settings = settings});
    if (!buildStages(*resampler, shapes))
        return RESAMPLER_NO_MEMORY;
    if (!buildQueue(*resampler, shapes))
        return RESAMPLER_NO_QUEUE_MEMORY;
    out = std::move(resampler);
    return RESAMPLER_OK;
}

void resamplerDestroy(Resampler* resampler)
{
    if (resampler == nullptr)
        return;
    std::destroy_at(resampler);
    platform::releaseBlock(resampler);
}

uint32_t resamplerProcess(Resampler& resampler, const int16_t* input, int16_t* output, uint32_t frames)
{
    while (frames > 0) {
        const uint32_t piece = std::min(frames, resampler.settings.inputBlock);
        feed(resampler, input, piece);
        input += size_t{piece} * resampler.settings.channels;
        frames -= piece;
    }
    return deliverBlock(resampler, output);
}

uint32_t resamplerMaxOutput(const Resampler& resampler, uint16_t blocks)
{
    // A call delivers one block at most, so each block after the slowest takes a call of its own.
    uint64_t most = 0;
    for (uint64_t slowest = 1; slowest <= blocks; ++slowest) {
        uint64_t frames = slowest * resampler.settings.outputBlock;
        for (size_t i = resampler.stageCount; i-- > 0;)
            frames = divideUp(frames, resampler.stages[i].up) * resampler.stages[i].down;
        most = std::max(most, frames + (blocks - slowest) * resampler.settings.inputBlock);
    }
    return saturated(most);
}

uint32_t resamplerOutputBlock(uint32_t inputRate, uint32_t outputRate, uint32_t inputBlock)
{
    const std::span<const StageShape> shapes = findStages(inputRate, outputRate);
    uint32_t up = 1;
    uint32_t down = 1;
    for (const StageShape& shape : shapes) {
        up *= shape.up;
        down *= shape.down;
    }
    const uint32_t made = shapes.empty() ? 0 : rateScaleCeil(down, up, inputBlock);
    return std::max(made, rateScaleCeil(inputRate, outputRate, inputBlock));
}

uint32_t rateScaleFloor(uint32_t inputRate, uint32_t outputRate, uint32_t outputFrames)
{
    return outputRate == 0 ? 0 : saturated(uint64_t{outputFrames} * inputRate / outputRate);
}

uint32_t rateScaleCeil(uint32_t inputRate, uint32_t outputRate, uint32_t inputFrames)
{
    return inputRate == 0 ? 0 : saturated(divideUp(uint64_t{inputFrames} * outputRate, inputRate));
}

} // namespace zpk
