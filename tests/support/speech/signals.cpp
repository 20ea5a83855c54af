// Plain, slow and independent of the code that they measure.
#include "tests/support/speech/signals.h"

#include "tests/support/files.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <numbers>
#include <numeric>
#include <random>

namespace test {
namespace {

using Series = std::vector<double>;

constexpr double pi = std::numbers::pi;
constexpr size_t windowLength = 204; // 25.5 ms
constexpr size_t hop = windowLength / 2;
constexpr size_t transformSize = 512;
constexpr double binHertz = double{speechRate} / transformSize;

double dot(std::span<const double> a, std::span<const double> b)
{
    return std::inner_product(a.begin(), a.end(), b.begin(), 0.0);
}

// An in-place fast Fourier transform by halves; the size has to be a power of two.
void transform(std::vector<std::complex<double>>& data)
{
    const size_t size = data.size();
    for (size_t i = 1, j = 0; i < size; ++i) {
        // j counts upwards with its bits in reverse order, so the carry runs from the top bit
        // down: for 8 values, i = 1, 2, 3 gives j = 4, 2, 6.
        for (size_t bit = size / 2; ((j ^= bit) & bit) == 0;)
            bit /= 2;
        // Without the comparison each pair would be swapped twice and end where it began.
        if (i < j)
            std::swap(data[i], data[j]);
    }
    // Pairs of finished transforms of length span are merged into one twice as long; odd is worked
    // out before either of its two places is overwritten.
    for (size_t span = 1; span < size; span *= 2) {
        const auto step = std::polar(1.0, -pi / static_cast<double>(span));
        std::complex<double> twiddle = 1;
        for (size_t k = 0; k < span; ++k, twiddle *= step) {
            for (size_t i = k; i < size; i += 2 * span) {
                const auto odd = twiddle * data[i + span];
                data[i + span] = data[i] - odd;
                data[i] += odd;
            }
        }
    }
}

// Half-overlapping frames under a Hann window.
std::vector<Series> framesOf(const Series& signal)
{
    Series window(windowLength);
    for (size_t n = 0; n < windowLength; ++n)
        window[n] = 0.5 - 0.5 * std::cos(2 * pi * static_cast<double>(n + 1) / (windowLength + 1));
    std::vector<Series> frames;
    // 1000 samples give 8 frames, starting at 0 to 714; the 82 samples after the last one are left
    // out, and a signal shorter than a window gives none.
    for (size_t start = 0; start + windowLength <= signal.size(); start += hop) {
        Series& frame = frames.emplace_back(window);
        for (size_t n = 0; n < windowLength; ++n)
            frame[n] *= signal[start + n];
    }
    return frames;
}

Series powerSpectrum(const Series& frame)
{
    std::vector<std::complex<double>> data(frame.begin(), frame.end());
    // Zeros fill the 204 samples up to 512. For real input the upper half of the result mirrors
    // the lower, so 256 bins are kept.
    data.resize(transformSize);
    transform(data);
    Series power(transformSize / 2);
    std::transform(data.begin(), data.begin() + std::ssize(power), power.begin(), [](auto z) { return std::norm(z); });
    return power;
}

double powerBetween(const Series& power, double lowHertz, double highHertz)
{
    // The low bin is included and the high one is not, so adjacent bands share none: from 133.6 to
    // 168.4 Hz means bins 9 and 10. Clamping covers edges below 0 and above 4000 Hz.
    const auto bin = [&](double hertz) {
        return power.begin() + std::clamp<ptrdiff_t>(std::lround(hertz / binHertz), 0, std::ssize(power));
    };
    return std::accumulate(bin(lowHertz), bin(highHertz), 0.0);
}

std::vector<Series> envelopesOf(const Series& signal)
{
    constexpr double lowestCentre = 150;
    std::vector<Series> bands(15);
    for (const Series& frame : framesOf(signal)) {
        const Series power = powerSpectrum(frame);
        for (size_t band = 0; band < bands.size(); ++band) {
            // The edges lie a sixth of an octave to either side of the centre. The top band would
            // run from 3394 to 4276 Hz and is cut at 4000.
            const double low = lowestCentre * std::exp2((static_cast<double>(band) - 0.5) / 3);
            bands[band].push_back(std::sqrt(powerBetween(power, low, low * std::cbrt(2))));
        }
    }
    return bands;
}

// Cuts from both signals the frames in which the first is more than 40 dB below its loudest.
void dropSilence(Series& clean, Series& degraded)
{
    constexpr double faintest = 1e-4;
    const auto cleanFrames = framesOf(clean);
    const auto degradedFrames = framesOf(degraded);
    double loudest = 0;
    for (const Series& frame : cleanFrames)
        loudest = std::max(loudest, dot(frame, frame));

    // Lengthening by one hop makes the frame's first half overlap the previous frame's second
    // half, where the two windows add up to nearly one. The initial hop of zeros gives the first
    // frame its full 204 places.
    const auto overlapAdd = [](Series& signal, const Series& frame) {
        signal.resize(signal.size() + hop);
        std::transform(frame.begin(), frame.end(), signal.end() - windowLength, signal.end() - windowLength,
                       std::plus());
    };
    clean = degraded = Series(hop);
    for (size_t i = 0; i < cleanFrames.size(); ++i) {
        // The clean frame decides for both signals, which keeps them aligned. The strict
        // comparison drops all frames when the clean signal is nothing but zeros.
        if (dot(cleanFrames[i], cleanFrames[i]) > faintest * loudest) {
            overlapAdd(clean, cleanFrames[i]);
            overlapAdd(degraded, degradedFrames[i]);
        }
    }
}

constexpr double tiny = 1e-12;

// Both series are taken by value because their means are subtracted in place. One of equal values
// gives about 0, as tiny keeps the divisor above zero.
double correlation(Series a, Series b)
{
    for (Series* series : {&a, &b}) {
        const double mean = std::accumulate(series->begin(), series->end(), 0.0) / static_cast<double>(series->size());
        for (double& value : *series)
            value -= mean;
    }
    return dot(a, b) / (std::sqrt(dot(a, a) * dot(b, b)) + tiny);
}

// The degraded envelope is brought to the clean one's energy, and its errors are limited to 15 dB above the signal.
double stretchScore(const Series& clean, Series degraded)
{
    const double ceiling = 1 + std::pow(10, 15.0 / 20);
    const double gain = std::sqrt(dot(clean, clean) / (dot(degraded, degraded) + tiny));
    for (size_t i = 0; i < clean.size(); ++i)
        degraded[i] = std::min(gain * degraded[i], ceiling * clean[i]);
    return correlation(clean, degraded);
}

// The pitch tracker is de Cheveigne and Kawahara's: the first deep dip of the normalised difference function.
constexpr size_t shortestPeriod = 18;
constexpr size_t longestPeriod = 167;
constexpr size_t pitchWindow = 200;

// Reads 368 values from samples on: the longest comparison, at lag 168, ends at index 199 + 168 =
// 367.
double pitchAt(const int32_t* samples)
{
    constexpr double deepEnough = 0.25;
    constexpr double nearlyAsDeep = 0.08;
    Series dips(longestPeriod + 2, 1);
    int64_t total = 0;
    for (size_t lag = 1; lag < dips.size(); ++lag) {
        // The start moves with the lag, from 75 at lag 18 to 0 at lag 168, so that the two windows
        // stay centred on the same instant.
        const int32_t* start = samples + (longestPeriod + 1 - lag) / 2;
        int64_t sum = 0;
        for (size_t n = 0; n < pitchWindow; ++n)
            sum += int64_t{start[n] - start[n + lag]} * (start[n] - start[n + lag]);
        total += sum;
        // The difference is divided by the mean of those up to this lag, which keeps small lags,
        // where it is low anyway, from passing for a period.
        if (total > 0)
            dips[lag] = static_cast<double>(sum) * static_cast<double>(lag) / static_cast<double>(total);
    }
    const double deepest = *std::min_element(dips.begin() + shortestPeriod, dips.end());
    // With no dip below 0.25 the loop does not run and the result is 0. Otherwise the first dip
    // almost as deep as the deepest wins, since multiples of the period can dip just as far.
    for (size_t lag = shortestPeriod; lag <= longestPeriod && deepest < deepEnough; ++lag) {
        const double fall = dips[lag - 1] - dips[lag];
        const double rise = dips[lag + 1] - dips[lag];
        // These signs also keep the divisor in the next line above zero. A parabola through the
        // three points refines the lag: 80 with a fall of 0.03 and a rise of 0.01 becomes 80.25,
        // or 99.7 Hz.
        if (dips[lag] < deepest + nearlyAsDeep && fall > 0 && rise >= 0)
            return speechRate / (static_cast<double>(lag) + (fall - rise) / (2 * (fall + rise)));
    }
    return 0;
}

} // namespace

Samples speech(const std::string& name)
{
    const Bytes bytes = readFile(TEST_SPEECH_DIR "/" + name + ".raw");
    Samples samples(bytes.size() / sizeof(int16_t));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(int16_t));
    return samples;
}

Samples vowel(double pitchHertz, double resonanceHertz, size_t length)
{
    constexpr double rootMeanSquare = 3000;
    constexpr double radius = 0.95;
    const auto pole = std::polar(radius, 2 * pi * resonanceHertz / speechRate);
    Series wave(length);
    // Harmonics stop below 4000 Hz, above which they would fold back. The pitch has to be above 0,
    // or the loop would not end.
    for (int harmonic = 1; harmonic * pitchHertz < speechRate / 2.0; ++harmonic) {
        const auto step = std::polar(1.0, 2 * pi * harmonic * pitchHertz / speechRate);
        // The resonance's response at this harmonic's frequency sets its starting size and phase,
        // so the vowel is steady from the first sample, with no onset.
        auto phasor = 1.0 / ((1.0 - pole / step) * (1.0 - std::conj(pole) / step));
        for (double& value : wave) {
            value += phasor.real();
            phasor *= step;
        }
    }
    const double gain = rootMeanSquare / std::sqrt(dot(wave, wave) / static_cast<double>(length));
    Samples samples;
    for (const double value : wave)
        samples.push_back(static_cast<int16_t>(gain * value));
    return samples;
}

Samples whiteNoise(int peak, size_t length)
{
    std::mt19937 random;
    Samples samples(length);
    for (int16_t& sample : samples)
        sample = static_cast<int16_t>(static_cast<int>(random() % (2 * peak + 1)) - peak);
    return samples;
}

double levelDb(SampleView samples)
{
    constexpr double fullScale = 32768;
    int64_t sum = 0;
    for (const int16_t sample : samples)
        sum += sample * sample;
    // No samples count as a mean of 0, which tiny turns into -120 dB. A root mean square of 3000
    // comes to about -20.8 dB.
    const double meanSquare = static_cast<double>(sum) / static_cast<double>(std::max<size_t>(samples.size(), 1));
    return 10 * std::log10(meanSquare / (fullScale * fullScale) + tiny);
}

std::vector<double> pitchTrack(SampleView samples)
{
    constexpr size_t step = speechRate / 100;
    constexpr size_t extent = pitchWindow + longestPeriod + 1;
    constexpr double faintDb = 15;

    // A running sum damps the upper formants, whose fine structure would hide a period between two whole lags.
    constexpr size_t smoothing = 6;
    std::vector<int32_t> smooth;
    // This leaves 5 values fewer than there are samples, so a stretch that fits in smooth also
    // fits in samples below.
    for (size_t n = 0; n + smoothing <= samples.size(); ++n)
        smooth.push_back(std::accumulate(&samples[n], &samples[n] + smoothing, 0));

    const double floor = levelDb(samples) - faintDb;
    Series track;
    for (size_t start = 0; start + extent <= smooth.size(); start += step)
        track.push_back(levelDb(samples.subspan(start, extent)) > floor ? pitchAt(&smooth[start]) : 0);
    return track;
}

double pitchQuantile(std::vector<double> track, double share)
{
    std::erase(track, 0.0);
    std::sort(track.begin(), track.end());
    // Takes the nearest value without interpolating: for four values and a share of 0.5, index 1.5
    // rounds to 2, the third. The share has to lie from 0 to 1.
    return track.empty() ? 0 : track[std::lround(share * static_cast<double>(track.size() - 1))];
}

double medianPitch(SampleView samples)
{
    return pitchQuantile(pitchTrack(samples), 0.5);
}

std::vector<double> pitchRatios(const std::vector<double>& numerator, const std::vector<double>& denominator)
{
    Series ratios;
    for (size_t i = 0; i < std::min(numerator.size(), denominator.size()); ++i)
        ratios.push_back(denominator[i] > 0 ? numerator[i] / denominator[i] : 0);
    return ratios;
}

double voicedShare(const std::vector<double>& track)
{
    const auto voiced = std::count_if(track.begin(), track.end(), [](double pitch) { return pitch > 0; });
    return track.empty() ? 0 : static_cast<double>(voiced) / static_cast<double>(track.size());
}

double spectralPeak(SampleView samples, double lowHertz, double highHertz)
{
    constexpr double halfWidth = 100;
    Series total(transformSize / 2);
    for (const Series& frame : framesOf({samples.begin(), samples.end()}))
        std::transform(total.begin(), total.end(), powerSpectrum(frame).begin(), total.begin(), std::plus());

    const auto powerAround = [&](double hertz) { return powerBetween(total, hertz - halfWidth, hertz + halfWidth); };
    double peak = lowHertz;
    // Starts at the first bin above lowHertz: 20, or 312.5 Hz, for 300. On a tie the lower
    // frequency stays, and a signal too short for a frame gives lowHertz.
    for (int bin = static_cast<int>(lowHertz / binHertz) + 1; bin * binHertz <= highHertz; ++bin) {
        if (powerAround(bin * binHertz) > powerAround(peak))
            peak = bin * binHertz;
    }
    return peak;
}

std::vector<std::vector<double>> bandEnvelopes(SampleView samples)
{
    return envelopesOf({samples.begin(), samples.end()});
}

double intelligibility(SampleView clean, SampleView degraded)
{
    constexpr ptrdiff_t stretch = 30;
    Series x(clean.begin(), clean.end());
    Series y(degraded.begin(), degraded.end());
    // Equal lengths give both signals the same number of frames, on which dropSilence() and the
    // loops below rely.
    y.resize(x.size());
    dropSilence(x, y);
    const auto cleanBands = envelopesOf(x);
    const auto degradedBands = envelopesOf(y);

    double sum = 0;
    int count = 0;
    for (size_t band = 0; band < cleanBands.size(); ++band) {
        // Stretches move on by one frame, so 50 frames give 21 per band and 315 scores over the 15
        // bands.
        for (ptrdiff_t start = 0; start + stretch <= std::ssize(cleanBands[band]); ++start, ++count) {
            const auto a = cleanBands[band].begin() + start;
            const auto b = degradedBands[band].begin() + start;
            sum += stretchScore({a, a + stretch}, {b, b + stretch});
        }
    }
    // Fewer than 30 frames left after the silence is cut leave nothing to average.
    return count > 0 ? sum / count : 0;
}

} // namespace test
