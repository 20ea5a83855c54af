// Arithmetic on short arrays, in forms that a compiler can vectorise.
#pragma once

#include "format.h"

#include <numeric>

namespace vocoder {

template <int size>
struct ComplexArray {
    std::array<float, size> re{};
    std::array<float, size> im{};
};

// exp(j (first + k step)) for each k.
template <int size>
ComplexArray<size> phasors(float first, float step)
{
    // What is known so far, turned by its own length, is as much again.
    ComplexArray<size> z{{std::cos(first)}, {std::sin(first)}};
    double turnRe = std::cos(double{step});
    double turnIm = std::sin(double{step});
    for (int known = 1; known < size; known *= 2) {
        const auto re = static_cast<float>(turnRe);
        const auto im = static_cast<float>(turnIm);
        for (int k = 0; k < std::min(known, size - known); ++k) {
            z.re[known + k] = z.re[k] * re - z.im[k] * im;
            z.im[known + k] = z.re[k] * im + z.im[k] * re;
        }
        turnIm *= 2 * turnRe;
        turnRe = 2 * turnRe * turnRe - 1;
    }
    return z;
}

// Phasors whose step grows: the one that leads to element k is step + k bend.
template <int size>
ComplexArray<size> chirp(float first, float step, float bend)
{
    const auto steps = phasors<size>(step, bend);
    ComplexArray<size> z{{std::cos(first)}, {std::sin(first)}};
    for (int k = 1; k < size; ++k) {
        z.re[k] = z.re[k - 1] * steps.re[k] - z.im[k - 1] * steps.im[k];
        z.im[k] = z.re[k - 1] * steps.im[k] + z.im[k - 1] * steps.re[k];
    }
    return z;
}

// A step of Horner's rule at many points at once: sum = (sum + coefficient) z.
template <int size>
void hornerStep(ComplexArray<size>& sum, float re, float im, const ComplexArray<size>& z)
{
    for (int k = 0; k < size; ++k) {
        const float a = sum.re[k] + re;
        const float b = sum.im[k] + im;
        sum.re[k] = a * z.re[k] - b * z.im[k];
        sum.im[k] = a * z.im[k] + b * z.re[k];
    }
}

template <int length>
float dot(const float* a, const float* b)
{
    constexpr int lanes = 8;
    static_assert(length % lanes == 0);
    std::array<float, lanes> sums{};
    for (int n = 0; n < length; n += lanes) {
        for (int lane = 0; lane < lanes; ++lane)
            sums[lane] += a[n + lane] * b[n + lane];
    }
    return std::reduce(sums.begin(), sums.end());
}

template <size_t size>
void scale(std::array<float, size>& values, float factor)
{
    for (float& value : values)
        value *= factor;
}

} // namespace vocoder
