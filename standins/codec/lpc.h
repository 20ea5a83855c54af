// Linear prediction: fitting an all-pole envelope, its line spectral frequencies, and its frequency response.
#pragma once

#include "fft.h"

#include <optional>

namespace vocoder {

Lpc fitEnvelope(const Spectrum& power);
Spectrum envelopeSpectrum(const Lpc& lpc);

// Nothing if the filter is unstable, or not made of numbers.
std::optional<Lines> toLines(const Lpc& lpc);
Lpc toLpc(const Lines& lines);

// The lines of A(z) = 1.
constexpr Lines flatLines()
{
    Lines lines{};
    for (int i = 0; i < lpcOrder; ++i)
        lines[i] = pi * static_cast<float>(i + 1) / (lpcOrder + 1);
    return lines;
}

// The conjugate of A at points of the unit circle: it has the phase of the envelope, and the inverse of its magnitude.
template <int size>
ComplexArray<size> inverseResponse(const Lpc& lpc, const ComplexArray<size>& z)
{
    ComplexArray<size> sum;
    for (int i = lpcOrder - 1; i >= 0; --i)
        hornerStep(sum, lpc[i], 0, z);
    for (float& re : sum.re)
        re += 1;
    return sum;
}

} // namespace vocoder
