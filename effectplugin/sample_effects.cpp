// Ring modulation, echo, flanger and chorus, a sample at a time.
#include "sample_effects.h"

#include <cmath>
#include <numbers>

namespace mimons {
namespace {

constexpr uint32_t sampleRate = 8000;
constexpr uint32_t stepsPerHertz = 100;
constexpr uint32_t fullTurn = sampleRate * stepsPerHertz;

// The recursion costs one multiplication a sample but drifts, most of all at the lowest frequencies. After this many
// samples it starts again from the phase, which is a whole number and so exact.
constexpr uint32_t anchorInterval = 256;

double angleOf(uint32_t phase)
{
    return 2 * std::numbers::pi * phase / fullTurn;
}

int16_t truncated(double value)
{
    return static_cast<int16_t>(static_cast<int32_t>(value));
}

int16_t scaled(int16_t sample, double gain)
{
    return truncated(sample * gain);
}

int16_t mixed(const SampleSettings& settings, double direct, double delayed)
{
    return scaled(truncated(direct * settings.directGain + delayed * settings.delayedGain), settings.outputGain);
}

double sweptSample(SampleState& state)
{
    return state.line.between(state.oscillator.next() * state.settings.depth + state.settings.delay);
}

} // namespace

void Oscillator::start(float hertz)
{
    step_ = static_cast<uint32_t>(std::lround(hertz * stepsPerHertz));
    phase_ = 0;
    untilAnchor_ = 0;
    coefficient_ = 2 * std::cos(angleOf(step_));
}

double Oscillator::next()
{
    if (untilAnchor_ == 0) {
        older_ = std::sin(angleOf(phase_));
        newer_ = std::sin(angleOf(phase_ + step_));
        phase_ = (phase_ + anchorInterval * step_) % fullTurn;
        untilAnchor_ = anchorInterval;
    }
    --untilAnchor_;
    const double value = coefficient_ * newer_ - older_;
    older_ = newer_;
    newer_ = value;
    // Single precision rounds away what little drift there is, so that a crest is exactly 1.
    return static_cast<float>(value);
}

double DelayLine::between(double delay) const
{
    const auto whole = static_cast<size_t>(delay);
    const double nearer = at(whole);
    return nearer + (delay - static_cast<double>(whole)) * (at(whole + 1) - nearer);
}

void DelayLine::push(int16_t sample)
{
    ring_[position_] = sample;
    position_ = position_ == 0 ? length_ - 1 : position_ - 1;
    // A longer ring may have left the position beyond this one. It comes back a whole length at a time.
    if (position_ >= length_)
        position_ -= length_;
}

void ringModulate(std::span<int16_t> samples, SampleState& state)
{
    for (int16_t& sample : samples)
        sample = scaled(sample, state.oscillator.next());
}

void echo(std::span<int16_t> samples, SampleState& state)
{
    const SampleSettings& settings = state.settings;
    for (int16_t& sample : samples) {
        const double delayed = state.line.at(settings.delay);
        const int16_t input = scaled(sample, settings.inputGain);
        state.line.push(truncated(delayed * settings.feedbackGain + input));
        sample = mixed(settings, input, delayed);
    }
}

void flange(std::span<int16_t> samples, SampleState& state)
{
    const SampleSettings& settings = state.settings;
    for (int16_t& sample : samples) {
        const int16_t delayed = truncated(sweptSample(state));
        const int16_t input = scaled(sample, settings.inputGain);
        state.line.push(static_cast<int16_t>(input + scaled(delayed, settings.feedbackGain)));
        sample = mixed(settings, input, delayed);
    }
}

void chorus(std::span<int16_t> samples, SampleState& state)
{
    for (int16_t& sample : samples) {
        const double delayed = sweptSample(state);
        state.line.push(sample);
        sample = truncated((sample + delayed) / 2);
    }
}

} // namespace mimons
