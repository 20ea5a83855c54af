// The dimensions of the codec, and the model of speech that its two halves share.
//
// Speech is a spectral envelope (linear prediction), excited by the harmonics of a pitch below some frequency and by
// noise above it. A frame describes the sound at its own end, and with a few more bits the sound at its middle.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace vocoder {

constexpr int sampleRate = 8000;
constexpr int frameLength = 180;
constexpr int hopLength = frameLength / 2;
constexpr int frameBits = 54;
constexpr int lookAheadFrames = 1;
constexpr int lpcOrder = 10;
constexpr int minPitch = 20; // periods, in samples
constexpr int maxPitch = 160;
constexpr int codedHarmonics = 6; // those whose amplitudes are sent; the higher ones follow the envelope
constexpr float fullScale = 32768;
constexpr float fullScaleDb = 90.3F; // decibels count from a root mean square of 1

constexpr float pi = std::numbers::pi_v<float>;

// Inside the codec a frequency is in radians per sample.
constexpr float fromHertz(float hertz)
{
    return hertz * 2 * pi / sampleRate;
}

using Lpc = std::array<float, lpcOrder>;   // a1... of A(z) = 1 + a1/z + ...
using Lines = std::array<float, lpcOrder>; // the same filter as line spectral frequencies, rising
using Amplitudes = std::array<float, codedHarmonics>;

// What the encoder finds in a frame. Hooks may leave anything at all in the first five fields.
struct Analysis {
    float voicing = 0; // the share of the band that is periodic
    float pitch = maxPitch;
    float energy = 0; // mean square of the residual; as the envelope is scaled to unit gain, that of the speech too
    Lpc lpc{};
    Amplitudes amplitudes{}; // of the residual's first harmonics
    float middleEnergyRatio = 1;
    float middleProgress = 0; // how far the envelope has come from the last frame's at the middle, 0 to 1
};

// The sound at one instant, as the decoder knows it.
struct Sound {
    float voicing = 0;
    float pitch = maxPitch;
    float level = 0; // root mean square
    Lines lines{};
    Amplitudes emphasis{}; // decibels by which the first harmonics stand out from the envelope
};

// Like std::clamp, but what is not a number becomes the lower bound.
constexpr float limit(float value, float low, float high)
{
    return value > low ? std::min(value, high) : low;
}

constexpr float mix(float from, float to, float share)
{
    return from + share * (to - from);
}

constexpr float square(float value)
{
    return value * value;
}

constexpr float decibelsPerNeper = 20 / std::numbers::ln10_v<float>;

inline float toDecibels(float amplitude)
{
    return decibelsPerNeper * std::log(amplitude);
}

inline float fromDecibels(float decibels)
{
    return std::exp(decibels / decibelsPerNeper);
}

} // namespace vocoder
