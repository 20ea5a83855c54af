// The ratio and filter tables, and the design of each filter as a Kaiser-windowed sinc.
#include "Source/SHARED/resampler_filters.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zpk {
namespace {

struct RatioRow {
    float ratio; // input rate over output rate
    StageShape stages[maxResamplerStages];
};

constexpr double ratioTolerance = 0.001;

// The long, sharp filter of a chain sits at the end with the lower rate; the others only have images to remove.
constexpr RatioRow ratios[] = {
    {2.0f, {{1, 2, 0}}},
    {0.5f, {{2, 1, 0}}},
    {1.5f, {{2, 3, 3}}},
    {0.66666f, {{3, 2, 3}}},
    {2.75625f, {{16, 21, 1}, {5, 7, 2}, {2, 3, 3}}},
    {0.36281f, {{3, 2, 3}, {7, 5, 2}, {21, 16, 1}}},
    {1.3781f, {{4, 3, 4}, {8, 7, 5}, {5, 7, 2}, {2, 3, 3}}},
    {0.7256f, {{3, 2, 3}, {7, 5, 2}, {7, 8, 5}, {3, 4, 4}}},
    {1.4f, {{5, 7, 2}}},
    {4.0f, {{1, 4, 6}}},
    {0.25f, {{4, 1, 6}}},
    {5.5125f, {{16, 21, 1}, {5, 7, 2}, {1, 3, 3}}},
    {0.181406f, {{3, 1, 3}, {7, 5, 2}, {21, 16, 1}}},
    {0.6890625f, {{4, 3, 7}, {4, 3, 4}, {8, 7, 5}, {5, 7, 2}}},
    {1.451247f, {{7, 5, 2}, {7, 8, 5}, {3, 4, 4}, {3, 4, 7}}},
    {0.34453124f, {{4, 3, 7}, {4, 3, 4}, {8, 7, 5}, {10, 7, 8}}},
    {2.9024944f, {{7, 10, 8}, {7, 8, 5}, {3, 4, 4}, {3, 4, 7}}},
};

struct FilterRow {
    uint32_t taps[3]; // by quality
    double cutoff;    // the -6 dB point, as a fraction of the raised rate
};

constexpr FilterRow filters[] = {
    {{55, 150, 340}, 0.24},   // 1/2, 2/1
    {{174, 269, 348}, 0.016}, // 16/21, 21/16
    {{77, 126, 167}, 0.056},  // 5/7, 7/5
    {{108, 293, 583}, 0.16},  // 2/3, 3/2, 1/3, 3/1
    {{24, 36, 52}, 0.12},     // 4/3, 3/4 inside a chain
    {{54, 79, 111}, 0.048},   // 8/7, 7/8
    {{121, 320, 715}, 0.12},  // 1/4, 4/1
    {{156, 383, 813}, 0.12},  // 4/3, 3/4 at the low end of a chain
    {{82, 120, 167}, 0.034},  // 10/7, 7/10
};

// By quality, for stop bands about 45, 65 and 80 dB down. Fewer taps give up depth to keep the pass band wide.
constexpr double kaiserBeta[] = {4, 6, 8};

// The modified Bessel function of the first kind and order 0, by its power series.
double besselI0(double x)
{
    constexpr double precision = 1e-12;
    double sum = 1;
    for (double k = 1, term = 1; term > precision * sum; ++k) {
        term *= x * x / (4 * k * k);
        sum += term;
    }
    return sum;
}

} // namespace

std::span<const StageShape> findStages(uint32_t inputRate, uint32_t outputRate)
{
    if (outputRate == 0)
        return {};
    const auto ratio = static_cast<float>(static_cast<double>(inputRate) / outputRate);
    for (const RatioRow& row : ratios) {
        if (std::abs(static_cast<double>(ratio) - row.ratio) <= ratioTolerance)
            return {row.stages, std::ranges::find(row.stages, 0u, &StageShape::up)};
    }
    return {};
}

uint32_t filterTaps(uint32_t filter, uint32_t quality)
{
    return filters[filter].taps[quality];
}

void designFilter(uint32_t filter, uint32_t quality, std::span<float> coefficients)
{
    const size_t last = coefficients.size() - 1;
    const double middle = static_cast<double>(last) / 2;
    double sum = 0;
    for (size_t i = 0; i <= last / 2; ++i) {
        const double offset = middle - static_cast<double>(i);
        const double angle = 2 * std::numbers::pi * filters[filter].cutoff * offset;
        const double sinc = angle == 0 ? 1 : std::sin(angle) / angle;
        const double window = besselI0(kaiserBeta[quality] * std::sqrt(1 - offset * offset / (middle * middle)));
        coefficients[i] = coefficients[last - i] = static_cast<float>(sinc * window);
        sum += (i == last - i ? 1 : 2) * sinc * window;
    }
    for (float& coefficient : coefficients)
        coefficient = static_cast<float>(coefficient / sum);
}

} // namespace zpk
