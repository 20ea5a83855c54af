// The four routines that work on decoded samples, with the oscillator and the delay line that they share.
// Frequencies and delays assume 8000 samples a second. Results are truncated to 16 bits, and wrap when they overflow.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace mimons {

// A sine wave that keeps its frequency and its amplitude however long it runs.
class Oscillator {
public:
    // To the nearest hundredth of a hertz. The first value is that of the wave's second sample after zero.
    void start(float hertz);
    double next();

private:
    uint32_t step_ = 0; // of the phase, for each sample
    uint32_t phase_ = 0;
    uint32_t untilAnchor_ = 0;
    double coefficient_ = 0;
    double older_ = 0;
    double newer_ = 0;
};

// A ring of past samples, written downwards.
class DelayLine {
public:
    static constexpr size_t capacity = 2500;

    // The samples stay, so an effect begins with what the one before it left.
    void setLength(size_t length) { length_ = length; }

    int16_t at(size_t delay) const { return ring_[(position_ + delay) % length_]; }
    double between(double delay) const;
    void push(int16_t sample);

private:
    std::array<int16_t, capacity> ring_{};
    size_t length_ = 1;
    size_t position_ = 0;
};

struct SampleSettings {
    float hertz = 0;
    uint16_t depth = 0; // how far the oscillator swings the delay, in samples
    uint16_t delay = 0;
    float feedbackGain = 0;
    float delayedGain = 0;
    float directGain = 0;
    float inputGain = 0;
    float outputGain = 0;

    constexpr size_t ringLength() const { return size_t{depth} + delay + 1; }
};

struct SampleState {
    SampleSettings settings;
    Oscillator oscillator;
    DelayLine line;
};

using SampleRoutine = void (*)(std::span<int16_t> samples, SampleState& state);

void ringModulate(std::span<int16_t> samples, SampleState& state);
void echo(std::span<int16_t> samples, SampleState& state);

// A modulated delay with feedback.
void flange(std::span<int16_t> samples, SampleState& state);

// A modulated delay, mixed half and half with the input.
void chorus(std::span<int16_t> samples, SampleState& state);

} // namespace mimons
