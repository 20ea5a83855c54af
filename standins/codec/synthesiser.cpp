// A bank of harmonics with the envelope's own phases, and overlapping grains of noise.
#include "synthesiser.h"

namespace vocoder {
namespace {

constexpr float noiseBinWidth = pi / noiseBins;
constexpr int paddedHop = 92; // a whole number of vectors

const auto circle = phasors<fftSize>(0, 2 * pi / fftSize);
const auto fade = phasors<hopLength>(pi / 4 / hopLength, pi / 2 / hopLength); // re falls and im rises, at even power

// Whether a voice can slide between two pitches; if not, it is another voice.
bool glides(float a, float b)
{
    constexpr float widestSlide = 1.25F;
    return a < b * widestSlide && b < a * widestSlide;
}

// Shares a sound's power out among harmonics and noise. The results are in proportion; `power` is their total.
class Shaper {
public:
    explicit Shaper(const Sound& sound)
        : lpc_(toLpc(sound.lines)), envelope_(envelopeSpectrum(lpc_)), fundamental_(2 * pi / sound.pitch),
          voicing_(sound.voicing)
    {
        for (int k = 0; k < codedHarmonics; ++k)
            emphasis_[k] = square(fromDecibels(sound.emphasis[k]));
    }

    float power() const { return power_; }

    Voice voice()
    {
        // Delaying the high harmonics a little spreads each pitch pulse: it buzzes less, and clips later.
        constexpr float dispersion = -6;
        constexpr float highestHarmonic = fromHertz(3920);
        const float bend = dispersion * square(fundamental_);
        const auto delay = chirp<maxHarmonics>(bend / 2, bend, bend);
        const auto phase = inverseResponse(lpc_, phasors<maxHarmonics>(fundamental_, fundamental_));
        const BandPower bands(envelope_);

        Voice voice{.fundamental = fundamental_};
        for (int& k = voice.count; k < maxHarmonics; ++k) {
            const float frequency = fundamental_ * static_cast<float>(k + 1);
            if (frequency > highestHarmonic || voicedShare(frequency) == 0)
                break;
            const float amplitude = take(bands.around(frequency, fundamental_) * voicedShare(frequency), k);
            const float size = amplitude / std::sqrt(square(phase.re[k]) + square(phase.im[k]));
            voice.harmonics.re[k] = size * (phase.re[k] * delay.re[k] - phase.im[k] * delay.im[k]);
            voice.harmonics.im[k] = size * (phase.re[k] * delay.im[k] + phase.im[k] * delay.re[k]);
        }
        return voice;
    }

    Noise noise()
    {
        constexpr int firstAudibleBin = 2;
        Noise noise{};
        for (int bin = firstAudibleBin; bin < noiseBins; ++bin) {
            const float frequency = noiseBinWidth * static_cast<float>(bin);
            const int nearestHarmonic = static_cast<int>(frequency / fundamental_ - 0.5F);
            noise[bin] = take(2 * envelope_[2 * bin] * (1 - voicedShare(frequency)), nearestHarmonic);
        }
        return noise;
    }

private:
    float voicedShare(float frequency) const
    {
        constexpr float crossover = fromHertz(750);
        return voicing_ > 0 ? limit((voicing_ * pi - frequency) / crossover + 0.5F, 0, 1) : 0;
    }

    // The amplitude of a sinusoid that has this much of the envelope's power.
    float take(float power, int harmonic)
    {
        if (harmonic < codedHarmonics)
            power *= emphasis_[harmonic];
        power_ += power;
        return std::sqrt(2 * power);
    }

    Lpc lpc_;
    Spectrum envelope_;
    Amplitudes emphasis_{};
    float fundamental_;
    float voicing_;
    float power_ = 0;
};

// A voice's samples while its fundamental moves evenly between two frequencies.
std::array<float, paddedHop> sing(const Voice& voice, float phase, float from, float to)
{
    if (voice.count == 0)
        return {};
    const float bend = (to - from) / hopLength;
    const auto z = chirp<paddedHop>(phase, from - bend / 2, bend);
    ComplexArray<paddedHop> sum;
    for (int k = voice.count - 1; k >= 0; --k)
        hornerStep(sum, voice.harmonics.re[k], voice.harmonics.im[k], z);
    return sum.re;
}

} // namespace

Sound between(const Sound& from, const Sound& to, float share)
{
    Sound sound{.voicing = mix(from.voicing, to.voicing, share), .level = mix(from.level, to.level, share)};
    if (from.voicing == 0 || to.voicing == 0)
        sound.pitch = from.voicing > 0 ? from.pitch : to.pitch;
    else if (glides(from.pitch, to.pitch))
        sound.pitch = mix(from.pitch, to.pitch, share);
    else
        sound.pitch = share < 0.5F ? from.pitch : to.pitch;
    for (int i = 0; i < lpcOrder; ++i)
        sound.lines[i] = mix(from.lines[i], to.lines[i], share);
    for (int k = 0; k < codedHarmonics; ++k)
        sound.emphasis[k] = mix(from.emphasis[k], to.emphasis[k], share);
    return sound;
}

void Synthesiser::addVoice(const Voice& voice, Hop& hop)
{
    const float from = voice_.fundamental;
    const float to = voice.fundamental;
    const bool sliding = glides(from, to);
    const float start = sliding ? from : to;
    const auto leaving = sing(voice_, phase_, from, sliding ? to : from);
    const auto coming = sing(voice, phase_, start, to);
    for (int n = 0; n < hopLength; ++n)
        hop[n] += mix(leaving[n], coming[n], static_cast<float>(n) / hopLength);

    phase_ = std::fmod(phase_ + (start + to) / 2 * hopLength, 2 * pi);
    voice_ = voice;
}

void Synthesiser::addNoise(const Noise& noise, Hop& hop)
{
    // Only the phases are random. White noise through a filter would also flutter in level, band by band.
    ComplexArray<fftSize> spectrum;
    for (int bin = 0; bin < noiseBins; ++bin) {
        const auto phase = random_() % fftSize;
        spectrum.re[bin] = noise[bin] * circle.re[phase];
        spectrum.im[bin] = noise[bin] * circle.im[phase];
    }
    const auto grain = fft(spectrum).re;
    for (int n = 0; n < hopLength; ++n) {
        hop[n] += noiseTail_[n] + fade.im[n] * grain[n];
        noiseTail_[n] = fade.re[n] * grain[hopLength + n];
    }
}

void Synthesiser::render(const Sound& sound, std::span<int16_t, hopLength> pcm)
{
    Shaper shaper(sound);
    Voice voice = shaper.voice();
    Noise noise = shaper.noise();
    const float gain = sound.level / std::sqrt(shaper.power());
    scale(voice.harmonics.re, gain);
    scale(voice.harmonics.im, gain);
    scale(noise, gain);

    Hop hop{};
    addVoice(voice, hop);
    addNoise(noise, hop);
    for (int n = 0; n < hopLength; ++n)
        pcm[n] = static_cast<int16_t>(limit(hop[n], -fullScale, fullScale - 1));
}

} // namespace vocoder
