// Moves the formants of a spectral envelope along the frequency axis, as a longer or a shorter vocal tract would.
#pragma once

#include <array>
#include <span>

namespace mimons {

class FormantWarp {
public:
    static constexpr size_t order = 10;

    FormantWarp();

    // `lpc` holds a1 to a10 of A(z) = 1 + a1/z + ... A factor above 1 lowers the formants by that factor. Coefficients
    // that are not finite are left as they are.
    void apply(float factor, std::span<float, order> lpc) const;

private:
    static constexpr size_t points = 256;     // round the unit circle
    static constexpr size_t top = points / 2; // the bin at half the sampling rate

    using Lags = std::array<double, order + 1>;
    using Spectrum = std::array<double, top + 1>;

    Spectrum inverseFilterPower(std::span<const float, order> lpc) const;
    Lags warpedAutocorrelation(const Spectrum& power, float factor) const;

    // Only eleven lags go into each transform or come out of it, so plain sums are quicker than an FFT.
    std::array<Lags, top + 1> cosines_; // cos(2 pi bin lag / points)
};

} // namespace mimons
