// The resampler's tables: the ratios that it knows, the stages that make each, and the stages' low-pass filters.
#pragma once

#include <cstdint>
#include <span>

namespace zpk {

// Raises the rate by `up`, filters, and lowers the rate by `down`.
struct StageShape {
    uint32_t up;
    uint32_t down;
    uint32_t filter;
};

constexpr size_t maxResamplerStages = 4;

// The stages between two rates, in order. None if the table has no such ratio.
std::span<const StageShape> findStages(uint32_t inputRate, uint32_t outputRate);

uint32_t filterTaps(uint32_t filter, uint32_t quality);

// Fills filterTaps() coefficients: a symmetric low-pass filter with a gain of 1 at 0 Hz.
void designFilter(uint32_t filter, uint32_t quality, std::span<float> coefficients);

} // namespace zpk
