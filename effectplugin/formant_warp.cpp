// From predictor to spectrum, along the frequency axis, and back through the autocorrelation to a new predictor.
#include "formant_warp.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mimons {
namespace {

constexpr size_t order = FormantWarp::order;
using Polynomial = std::array<double, order + 1>;

// A zero of A(z) on the unit circle would be an infinite peak of the envelope. This makes it one of 100 dB.
constexpr double leastPower = 1e-10;

// The Levinson-Durbin recursion: the A(z) whose envelope has that autocorrelation.
Polynomial predictorFor(const std::array<double, order + 1>& lags)
{
    constexpr double leastError = 1e-20;
    constexpr double maxReflection = 0.99999999; // keeps the filter stable
    Polynomial a{1};
    double error = lags[0] != 0 ? lags[0] : leastError;
    for (size_t i = 1; i <= order; ++i) {
        double sum = 0;
        for (size_t j = 0; j < i; ++j)
            sum += a[j] * lags[i - j];
        const double reflection = std::clamp(sum / error, -maxReflection, maxReflection);
        const Polynomial before = a;
        for (size_t j = 1; j <= i; ++j)
            a[j] -= reflection * before[i - j];
        error *= 1 - reflection * reflection;
    }
    return a;
}

} // namespace

FormantWarp::FormantWarp()
{
    std::array<double, points> circle;
    for (size_t i = 0; i < points; ++i)
        circle[i] = std::cos(2 * std::numbers::pi * static_cast<double>(i) / points);
    for (size_t bin = 0; bin <= top; ++bin) {
        for (size_t lag = 0; lag <= order; ++lag)
            cosines_[bin][lag] = circle[bin * lag % points];
    }
}

void FormantWarp::apply(float factor, std::span<float, order> lpc) const
{
    const auto isFinite = [](auto value) { return std::isfinite(value); };
    if (!std::ranges::all_of(lpc, isFinite))
        return;
    const Polynomial warped = predictorFor(warpedAutocorrelation(inverseFilterPower(lpc), factor));
    for (size_t i = 0; i < order; ++i)
        lpc[i] = static_cast<float>(warped[i + 1]);
}

// |A|^2 is the cosine transform of the autocorrelation of A's own coefficients.
FormantWarp::Spectrum FormantWarp::inverseFilterPower(std::span<const float, order> lpc) const
{
    Polynomial a{1};
    std::ranges::copy(lpc, a.begin() + 1);
    Lags lags{};
    for (size_t lag = 0; lag <= order; ++lag) {
        for (size_t i = lag; i <= order; ++i)
            lags[lag] += (lag == 0 ? 1 : 2) * a[i] * a[i - lag];
    }

    Spectrum power{};
    for (size_t bin = 0; bin <= top; ++bin) {
        for (size_t lag = 0; lag <= order; ++lag)
            power[bin] += lags[lag] * cosines_[bin][lag];
    }
    return power;
}

// Unscaled, since the predictor does not depend on the scale.
FormantWarp::Lags FormantWarp::warpedAutocorrelation(const Spectrum& power, float factor) const
{
    Spectrum envelope;
    for (size_t bin = 0; bin <= top; ++bin) {
        const float position = std::min(static_cast<float>(bin) * factor, float{top});
        const size_t below = std::min(static_cast<size_t>(position), top - 1);
        const double fraction = position - static_cast<float>(below);
        envelope[bin] = 1 / std::max(power[below] + fraction * (power[below + 1] - power[below]), leastPower);
    }

    // The upper half of the circle repeats bins 128 down to 2, one place off a true mirror; that is part of how the
    // effects sound. So the point opposite a bin holds the value of the next bin.
    Lags lags{};
    for (size_t bin = 0; bin <= top; ++bin) {
        const double opposite = bin > 0 && bin < top ? envelope[bin + 1] : 0;
        for (size_t lag = 0; lag <= order; ++lag)
            lags[lag] += (envelope[bin] + opposite) * cosines_[bin][lag];
    }
    return lags;
}

} // namespace mimons
