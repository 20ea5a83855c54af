// The fast Fourier transform, in the one size that the codec needs, and power spectra.
#pragma once

#include "vectors.h"

namespace vocoder {

constexpr int fftSize = 256;

// Power at evenly spaced frequencies, from 0 to just below pi.
using Spectrum = std::array<float, fftSize>;
constexpr float binWidth = pi / fftSize;

// Forward and unscaled.
ComplexArray<fftSize> fft(const ComplexArray<fftSize>& input);

// The squared magnitudes of the transform of twice as many real samples.
Spectrum powerSpectrum(const std::array<float, 2 * fftSize>& samples);

// The power between any two frequencies of a spectrum.
class BandPower {
public:
    explicit BandPower(const Spectrum& power)
    {
        double sum = 0;
        for (int bin = 0; bin < fftSize; ++bin)
            below_[bin + 1] = sum += power[bin];
    }

    float total() const { return static_cast<float>(below_.back()); }

    float around(float centre, float width) const
    {
        return static_cast<float>(upTo(centre + width / 2) - upTo(centre - width / 2));
    }

private:
    double upTo(float frequency) const
    {
        const float place = limit(frequency * (1 / binWidth) + 0.5F, 0, fftSize);
        const int bin = std::min(static_cast<int>(place), fftSize - 1);
        return below_[bin] + (place - static_cast<float>(bin)) * (below_[bin + 1] - below_[bin]);
    }

    std::array<double, fftSize + 1> below_{};
};

} // namespace vocoder
