// Measures the parameters of the speech model, a frame at a time.
#pragma once

#include "lpc.h"
#include "pitch.h"

namespace vocoder {

class Analyser {
public:
    // Takes a frame of samples, and describes the one before it.
    Analysis analyse(std::span<const int16_t, frameLength> pcm);

private:
    static constexpr int middle = reach;
    static constexpr int end = middle + hopLength;

    void append(std::span<const int16_t, frameLength> pcm);

    std::array<float, end + reach> speech_{};
    float rumble_ = 0; // the state of the high-pass filter
    float rumbleSlope_ = 0;
    PitchTracker tracker_;
    Lines lastLines_ = flatLines();
};

} // namespace vocoder
