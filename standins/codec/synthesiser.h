// Makes samples from a series of sounds, one for every hop.
#pragma once

#include "lpc.h"

#include <random>
#include <span>

namespace vocoder {

// The sound that lies a share of the way from one to another.
Sound between(const Sound& from, const Sound& to, float share);

constexpr int maxHarmonics = maxPitch / 2;

// The periodic part of a sound.
struct Voice {
    ComplexArray<maxHarmonics> harmonics; // amplitudes and phases
    int count = 0;
    float fundamental = 0;
};

// The rest: the amplitudes of sinusoids at evenly spaced frequencies.
constexpr int noiseBins = fftSize / 2;
using Noise = std::array<float, noiseBins>;

class Synthesiser {
public:
    // Goes from the sound of the last call to this one, which must be in range.
    void render(const Sound& sound, std::span<int16_t, hopLength> pcm);

private:
    using Hop = std::array<float, hopLength>;

    void addVoice(const Voice& voice, Hop& hop);
    void addNoise(const Noise& noise, Hop& hop);

    Voice voice_;
    float phase_ = 0; // of the fundamental
    Hop noiseTail_{};
    std::minstd_rand random_;
};

} // namespace vocoder
