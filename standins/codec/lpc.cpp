// The Levinson-Durbin recursion, and the conversions between predictors and line spectral frequencies.
#include "lpc.h"

#include <utility>

namespace vocoder {
namespace {

constexpr int halfOrder = lpcOrder / 2;

// cos(lag w) at every bin w.
const auto cosines = []() noexcept {
    std::array<Spectrum, lpcOrder + 1> table{};
    for (int lag = 0; lag <= lpcOrder; ++lag) {
        for (int bin = 0; bin < fftSize; ++bin)
            table[lag][bin] = static_cast<float>(std::cos(std::numbers::pi * lag * bin / fftSize));
    }
    return table;
}();

const auto binPhasors = phasors<fftSize>(0, binWidth);

// A(z) is the mean of a symmetric and an antisymmetric polynomial, whose roots are the lines, in turn. This is the
// first half of one of them, without its fixed root at z = -1 (sign 1) or z = 1 (sign -1).
using HalfPolynomial = std::array<float, halfOrder + 1>;

HalfPolynomial linePolynomial(const Lpc& lpc, float sign)
{
    HalfPolynomial p{1};
    for (int i = 1; i <= halfOrder; ++i)
        p[i] = lpc[i - 1] + sign * (lpc[lpcOrder - i] - p[i - 1]);
    return p;
}

// Its value on the unit circle, apart from a linear phase, as a Chebyshev series in x = cos w.
float valueAt(const HalfPolynomial& p, float x)
{
    float newer = 0;
    float older = 0;
    for (int i = 0; i < halfOrder; ++i)
        older = std::exchange(newer, 2 * x * newer - older + p[i]);
    return x * newer - older + p[halfOrder] / 2;
}

// The roots in rising frequency go to every second line. False if some are missing.
bool findRoots(const HalfPolynomial& p, Lines& lines, int line)
{
    const Spectrum& grid = cosines[1];
    Spectrum values;
    for (int bin = 0; bin < fftSize; ++bin)
        values[bin] = valueAt(p, grid[bin]);
    for (int bin = 1; bin < fftSize && line < lpcOrder; ++bin) {
        if ((values[bin - 1] < 0) == (values[bin] < 0))
            continue;
        lines[line] = binWidth * (static_cast<float>(bin) - values[bin] / (values[bin] - values[bin - 1]));
        line += 2;
    }
    return line >= lpcOrder;
}

// The product of 1 + sign/z and the quadratic factors of every second line.
std::array<float, lpcOrder + 2> expand(const Lines& lines, int line, float sign)
{
    std::array<float, lpcOrder + 2> p{1, sign};
    for (; line < lpcOrder; line += 2) {
        const float middle = -2 * std::cos(lines[line]);
        for (int i = lpcOrder + 1; i >= 2; --i)
            p[i] += middle * p[i - 1] + p[i - 2];
        p[1] += middle;
    }
    return p;
}

} // namespace

Lpc fitEnvelope(const Spectrum& power)
{
    // A floor of white noise keeps the recursion well conditioned.
    constexpr double noiseFloor = 1e-5;
    std::array<double, lpcOrder + 1> correlation{};
    for (int lag = 0; lag <= lpcOrder; ++lag)
        correlation[lag] = dot<fftSize>(power.data(), cosines[lag].data()) - power[0] / 2;

    std::array<double, lpcOrder> a{};
    double error = correlation[0] * (1 + noiseFloor);
    for (int order = 0; order < lpcOrder && error > 0; ++order) {
        double sum = correlation[order + 1];
        for (int i = 0; i < order; ++i)
            sum += a[i] * correlation[order - i];
        const double reflection = -sum / error;
        const auto shorter = a;
        for (int i = 0; i < order; ++i)
            a[i] += reflection * shorter[order - 1 - i];
        a[order] = reflection;
        error *= 1 - reflection * reflection;
    }
    Lpc lpc;
    std::transform(a.begin(), a.end(), lpc.begin(), [](double value) { return static_cast<float>(value); });
    return lpc;
}

Spectrum envelopeSpectrum(const Lpc& lpc)
{
    const auto response = inverseResponse(lpc, binPhasors);
    Spectrum power;
    for (int bin = 0; bin < fftSize; ++bin)
        power[bin] = 1 / (square(response.re[bin]) + square(response.im[bin]));
    return power;
}

std::optional<Lines> toLines(const Lpc& lpc)
{
    Lines lines{};
    if (!findRoots(linePolynomial(lpc, 1), lines, 0) || !findRoots(linePolynomial(lpc, -1), lines, 1))
        return std::nullopt;
    for (int i = 1; i < lpcOrder; ++i) {
        if (!(lines[i] > lines[i - 1]))
            return std::nullopt;
    }
    return lines;
}

Lpc toLpc(const Lines& lines)
{
    const auto symmetric = expand(lines, 0, 1);
    const auto antisymmetric = expand(lines, 1, -1);
    Lpc lpc;
    for (int i = 0; i < lpcOrder; ++i)
        lpc[i] = (symmetric[i + 1] + antisymmetric[i + 1]) / 2;
    return lpc;
}

} // namespace vocoder
