// Speech to test with, and measurements of it. Everything is 16-bit mono at 8000 Hz.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace test {

using Samples = std::vector<int16_t>;
using SampleView = std::span<const int16_t>;

constexpr int speechRate = 8000;

// A few seconds of speech, which the build also leaves in TEST_SPEECH_DIR/<name>.wav. "reader" and "caller" are
// recordings of men, "raised" is a recording raised to a woman's pitch; "low" and "high" are synthetic voices.
Samples speech(const std::string& name);
inline constexpr std::array speechNames{"reader", "caller", "raised", "low", "high"};

// A steady vowel: pulses at a pitch through one resonance, at a root mean square of 3000.
Samples vowel(double pitchHertz, double resonanceHertz, size_t length);

// White noise between -peak and peak; the same on every run.
Samples whiteNoise(int peak, size_t length);

// The root mean square in decibels, with 0 for full scale and -120 for silence.
double levelDb(SampleView samples);

// The pitch in hertz, from 48 to 440, for every 10 ms; 0 where the sound is faint or not periodic.
std::vector<double> pitchTrack(SampleView samples);

// The value that this share of a track's voiced values lie below; 0 if it has none.
double pitchQuantile(std::vector<double> track, double share);
double medianPitch(SampleView samples);

// One track over the other wherever both are voiced, and 0 elsewhere.
std::vector<double> pitchRatios(const std::vector<double>& numerator, const std::vector<double>& denominator);

// The share of a track that is voiced.
double voicedShare(const std::vector<double>& track);

// Where the long-term spectrum, smoothed over 200 Hz, is highest between two frequencies.
double spectralPeak(SampleView samples, double lowHertz, double highHertz);

// The magnitude in each third of an octave from 150 Hz up, for every 12.8 ms: [band][time].
std::vector<std::vector<double>> bandEnvelopes(SampleView samples);

// The short-time objective intelligibility measure (STOI) of Taal and others: the mean correlation of band envelopes
// over stretches of 384 ms, leaving out silence. 1 is perfect. The two signals must be aligned in time.
double intelligibility(SampleView clean, SampleView degraded);

} // namespace test
