// A radix-2 transform in constant geometry: every pass is the same long loop, which suits vector units.
#include "fft.h"

#include <bit>

namespace vocoder {
namespace {

constexpr int half = fftSize / 2;
constexpr int passes = std::countr_zero(unsigned{fftSize});

struct Tables {
    std::array<ComplexArray<half>, passes> twiddles;
    std::array<uint8_t, fftSize> reversed{};
    ComplexArray<fftSize> halfSteps; // exp(-j pi k / fftSize)

    Tables() noexcept
    {
        for (int k = 0; k < fftSize; ++k) {
            halfSteps.re[k] = std::cos(pi * static_cast<float>(k) / fftSize);
            halfSteps.im[k] = -std::sin(pi * static_cast<float>(k) / fftSize);
            reversed[k] = static_cast<uint8_t>(reversed[k / 2] / 2 + k % 2 * half);
        }
        for (int pass = 0; pass < passes; ++pass) {
            for (int k = 0; k < half; ++k) {
                twiddles[pass].re[k] = halfSteps.re[2 * (k >> pass << pass)];
                twiddles[pass].im[k] = halfSteps.im[2 * (k >> pass << pass)];
            }
        }
    }
};

const Tables tables;

void butterflies(const ComplexArray<fftSize>& in, const ComplexArray<half>& twiddle, ComplexArray<fftSize>& out)
{
    for (int k = 0; k < half; ++k) {
        const float re = in.re[k] - in.re[k + half];
        const float im = in.im[k] - in.im[k + half];
        out.re[2 * k] = in.re[k] + in.re[k + half];
        out.im[2 * k] = in.im[k] + in.im[k + half];
        out.re[2 * k + 1] = re * twiddle.re[k] - im * twiddle.im[k];
        out.im[2 * k + 1] = re * twiddle.im[k] + im * twiddle.re[k];
    }
}

} // namespace

ComplexArray<fftSize> fft(const ComplexArray<fftSize>& input)
{
    static_assert(passes % 2 == 0);
    ComplexArray<fftSize> data = input;
    ComplexArray<fftSize> other;
    for (int pass = 0; pass < passes; pass += 2) {
        butterflies(data, tables.twiddles[pass], other);
        butterflies(other, tables.twiddles[pass + 1], data);
    }
    for (int k = 0; k < fftSize; ++k) {
        other.re[k] = data.re[tables.reversed[k]];
        other.im[k] = data.im[tables.reversed[k]];
    }
    return other;
}

Spectrum powerSpectrum(const std::array<float, 2 * fftSize>& samples)
{
    // The even and the odd samples go through one transform together, and are told apart by their symmetry.
    ComplexArray<fftSize> packed;
    for (int n = 0; n < fftSize; ++n) {
        packed.re[n] = samples[2 * n];
        packed.im[n] = samples[2 * n + 1];
    }
    const auto z = fft(packed);
    const auto& turn = tables.halfSteps;

    Spectrum power{square(z.re[0] + z.im[0])};
    for (int k = 1; k < fftSize; ++k) {
        const int mirror = fftSize - k;
        const float oddRe = z.im[k] + z.im[mirror];
        const float oddIm = z.re[mirror] - z.re[k];
        const float re = z.re[k] + z.re[mirror] + oddRe * turn.re[k] - oddIm * turn.im[k];
        const float im = z.im[k] - z.im[mirror] + oddRe * turn.im[k] + oddIm * turn.re[k];
        power[k] = (square(re) + square(im)) / 4;
    }
    return power;
}

} // namespace vocoder
