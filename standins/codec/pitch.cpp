// Normalised cross-correlation of the low band, with a preference for the peak that continues the melody.
#include "pitch.h"

#include "vectors.h"

namespace vocoder {
namespace {

constexpr int windowLength = 160;
static_assert(windowLength + maxPitch + 2 <= 2 * reach);

using Correlations = std::array<float, maxPitch + 2>;

// For each lag, of two windows that lie evenly about the centre of the samples.
Correlations correlate(const std::array<float, 2 * reach>& samples)
{
    std::array<double, 2 * reach + 1> energyBefore{};
    for (size_t n = 0; n < samples.size(); ++n)
        energyBefore[n + 1] = energyBefore[n] + square(samples[n]);
    const auto energy = [&](int start) {
        return static_cast<float>(energyBefore[start + windowLength] - energyBefore[start]) + 1;
    };

    Correlations correlations{};
    for (int lag = minPitch - 2; lag <= maxPitch + 1; ++lag) {
        const int start = reach - (windowLength + lag) / 2;
        correlations[lag] =
            dot<windowLength>(&samples[start], &samples[start + lag]) / std::sqrt(energy(start) * energy(start + lag));
    }
    return correlations;
}

// The top of the parabola through a peak and its neighbours.
PitchEstimate interpolatePeak(const Correlations& correlations, int lag)
{
    const float rise = correlations[lag] - correlations[lag - 1];
    const float fall = correlations[lag] - correlations[lag + 1];
    const float offset = (rise - fall) / (2 * (rise + fall));
    return {limit(static_cast<float>(lag) + offset, minPitch, maxPitch),
            correlations[lag] + offset * (rise - fall) / 4};
}

float octavesApart(float a, float b)
{
    return std::abs(std::log2(a / b));
}

} // namespace

void PitchTracker::append(std::span<const float, frameLength> samples)
{
    // Two real poles leave the first few harmonics, and weaken the formant that might be mistaken for them.
    constexpr float pole = 0.6F;
    auto out = std::copy(lowBand_.begin() + frameLength, lowBand_.end(), lowBand_.begin());
    for (const float sample : samples) {
        filter_[0] = mix(sample, filter_[0], pole);
        filter_[1] = mix(filter_[0], filter_[1], pole);
        *out++ = filter_[1];
    }
}

float PitchTracker::score(const PitchEstimate& candidate) const
{
    // Every multiple of the period correlates as well as the period does, so long ones are handicapped. The past counts
    // only as far as the present is in doubt; otherwise one wrong octave would keep itself going.
    constexpr float costOfLength = 0.1F; // each per octave
    constexpr float costOfJump = 0.5F;
    constexpr float costOfRarity = 0.2F;
    constexpr float widestJump = 0.5F;
    const float jump = square(last_.strength) * std::min(octavesApart(candidate.period, last_.period), widestJump);
    const float surprise = costOfJump * jump + costOfRarity * octavesApart(candidate.period, usualPeriod_);
    const float doubt = 1 - square(candidate.strength);
    return candidate.strength - costOfLength * std::log2(candidate.period) - doubt * surprise;
}

PitchEstimate PitchTracker::track(std::span<const float, frameLength> samples)
{
    append(samples);
    const Correlations correlations = correlate(lowBand_);

    PitchEstimate best{usualPeriod_, 0};
    float bestScore = -INFINITY;
    for (int lag = minPitch - 1; lag <= maxPitch; ++lag) {
        if (correlations[lag] <= std::max(correlations[lag - 1], 0.0F) || correlations[lag] < correlations[lag + 1])
            continue;
        const PitchEstimate candidate = interpolatePeak(correlations, lag);
        if (const float value = score(candidate); value > bestScore) {
            bestScore = value;
            best = candidate;
        }
    }

    constexpr float clearlyVoiced = 0.8F;
    constexpr float adaptation = 0.1F;
    if (best.strength > clearlyVoiced)
        usualPeriod_ *= std::pow(best.period / usualPeriod_, adaptation);
    last_ = best;
    return best;
}

} // namespace vocoder
