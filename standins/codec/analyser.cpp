// Everything but the pitch is read from short-time spectra, taken at the middle and at the end of a frame.
#include "analyser.h"

#include <numeric>

namespace vocoder {
namespace {

constexpr float leastEnergy = 1e-3F; // added to every spectrum, so that silence divides by no zero
constexpr float leastVoicedStrength = 0.5F;
constexpr float unvoicedPitch = 90;   // only spaces the bands in which noise is measured
constexpr float periodsPerWindow = 3; // the fewest at which a Hann window's power does not ripple with the pitch

// The power spectrum about a sample, scaled so that it adds up to the mean square.
Spectrum spectrumAt(const float* centre, int halfLength)
{
    const auto turn = phasors<reach>(0, pi / static_cast<float>(halfLength));
    std::array<float, 2 * fftSize> windowed{};
    for (int n = 0; n < halfLength; ++n) {
        const float hann = (1 + turn.re[n]) / 2;
        windowed[reach + n] = hann * centre[n];
        windowed[reach - n] = hann * centre[-n];
    }
    constexpr float meanSquareOfHann = 0.375F;
    const float scale = 1 / (meanSquareOfHann * 2 * static_cast<float>(halfLength) * fftSize);
    Spectrum power = powerSpectrum(windowed);
    for (float& bin : power)
        bin = bin * scale + leastEnergy / fftSize;
    return power;
}

// Averaging over the spacing of the harmonics first keeps the poles from settling on single ones.
Lpc envelopeOf(const BandPower& bands, float spacing)
{
    Spectrum smooth;
    for (int bin = 0; bin < fftSize; ++bin)
        smooth[bin] = bands.around(std::min(binWidth * static_cast<float>(bin), pi - spacing / 2), spacing);
    return fitEnvelope(smooth);
}

// What the envelope leaves unexplained at each of the first harmonics.
Amplitudes residualAmplitudes(const BandPower& speech, const Lpc& lpc, float fundamental)
{
    const BandPower envelope(envelopeSpectrum(lpc));
    Amplitudes amplitudes;
    for (int k = 0; k < codedHarmonics; ++k) {
        const auto share = [&](const BandPower& bands) {
            return bands.around(fundamental * static_cast<float>(k + 1), fundamental) / bands.total();
        };
        amplitudes[k] = std::sqrt(share(speech) / share(envelope));
    }
    return amplitudes;
}

// On the parabola through the three nearest bins: straight lines would draw every peak onto a bin.
float interpolate(const Spectrum& spectrum, float place)
{
    const int bin = static_cast<int>(place - 0.5F) + 1;
    const float offset = place - static_cast<float>(bin);
    const float rise = spectrum[bin] - spectrum[bin - 1];
    const float fall = spectrum[bin] - spectrum[bin + 1];
    return spectrum[bin] + offset * (rise - fall - offset * (rise + fall)) / 2;
}

// The period, within a few per cent of an estimate, whose harmonics stand highest in the spectrum.
float refinePitch(const float* centre, float estimate)
{
    constexpr int steps = 8;
    constexpr float step = 0.006F;
    constexpr float highestHarmonic = fromHertz(3000);
    constexpr float shortestHalfWindow = 130;
    Spectrum spectrum = spectrumAt(centre, static_cast<int>(limit(2 * estimate, shortestHalfWindow, reach)));
    for (float& bin : spectrum)
        bin = std::sqrt(bin);
    const int harmonics = static_cast<int>(highestHarmonic * estimate / (2 * pi));

    float best = estimate;
    float bestSum = 0;
    for (int i = -steps; i <= steps; ++i) {
        const float period = estimate * (1 + step * static_cast<float>(i));
        const float spacing = 2 * pi / period / binWidth;
        float sum = 0;
        for (int k = 1; k <= harmonics; ++k)
            sum += interpolate(spectrum, spacing * static_cast<float>(k));
        if (sum > bestSum) {
            bestSum = sum;
            best = period;
        }
    }
    return limit(best, minPitch, maxPitch);
}

// How far up the spectrum of a voiced sound keeps to the comb of its pitch.
float voicingOf(const Spectrum& power, const PitchEstimate& pitch)
{
    constexpr int bands = 8;
    constexpr int bandBins = fftSize / bands;
    constexpr int alwaysVoiced = 2;
    const float chanceFit = (1 - pitch.strength) / 2; // a doubtful pitch needs more proof
    const auto comb = phasors<fftSize>(0, binWidth * pitch.period);

    int voicedBands = alwaysVoiced;
    float evidence = 0;
    for (int band = alwaysVoiced; band < bands; ++band) {
        const float* bins = &power[band * bandBins];
        const float fit = dot<bandBins>(bins, &comb.re[band * bandBins]) / std::reduce(bins, bins + bandBins);
        evidence += fit - chanceFit;
        if (evidence > 0) {
            voicedBands = band + 1;
            evidence = 0;
        }
    }
    return static_cast<float>(voicedBands) / bands;
}

// Where a point lies along the way between two others, from 0 to 1.
float progress(const Lines& from, const Lines& point, const Lines& to)
{
    float along = 0;
    float length = 0;
    for (int i = 0; i < lpcOrder; ++i) {
        const float weight = 1 / square(from[i] + to[i]); // the ear goes by ratios
        along += weight * (point[i] - from[i]) * (to[i] - from[i]);
        length += weight * square(to[i] - from[i]);
    }
    return length > 0 ? limit(along / length, 0, 1) : 0;
}

} // namespace

void Analyser::append(std::span<const int16_t, frameLength> pcm)
{
    // A state-variable Butterworth high-pass. Rumble would count towards the energy, and come back as louder speech.
    constexpr float cutOff = fromHertz(65);
    constexpr float damping = std::numbers::sqrt2_v<float>;
    float dither = 1e-6F; // keeps the filters from decaying into slow, denormal numbers
    auto out = std::copy(speech_.begin() + frameLength, speech_.end(), speech_.begin());
    for (const float sample : pcm) {
        dither = -dither;
        rumble_ += cutOff * rumbleSlope_;
        const float high = sample + dither - rumble_ - damping * rumbleSlope_;
        rumbleSlope_ += cutOff * high;
        *out++ = high * (1 - cutOff * damping / 2);
    }
}

Analysis Analyser::analyse(std::span<const int16_t, frameLength> pcm)
{
    append(pcm);
    PitchEstimate pitch = tracker_.track(std::span(speech_).last<frameLength>());
    const bool voiced = pitch.strength >= leastVoicedStrength;
    pitch.period = voiced ? refinePitch(&speech_[end], pitch.period) : unvoicedPitch;
    const int halfLength = static_cast<int>(limit(pitch.period * periodsPerWindow / 2, hopLength, reach));
    const float fundamental = 2 * pi / pitch.period;

    const Spectrum power = spectrumAt(&speech_[end], halfLength);
    const BandPower atEnd(power);
    const BandPower atMiddle(spectrumAt(&speech_[middle], halfLength));

    Analysis frame{.voicing = voiced ? voicingOf(power, pitch) : 0, .pitch = pitch.period, .energy = atEnd.total()};
    frame.lpc = envelopeOf(atEnd, fundamental);
    frame.amplitudes = residualAmplitudes(atEnd, frame.lpc, fundamental);
    frame.middleEnergyRatio = atMiddle.total() / atEnd.total();

    const Lines lines = toLines(frame.lpc).value_or(lastLines_);
    frame.middleProgress = progress(lastLines_, toLines(envelopeOf(atMiddle, fundamental)).value_or(lines), lines);
    lastLines_ = lines;
    return frame;
}

} // namespace vocoder
