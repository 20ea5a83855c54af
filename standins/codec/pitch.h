// Follows the pitch of speech from frame to frame.
#pragma once

#include "format.h"

#include <span>

namespace vocoder {

// The analysis looks this many samples to either side of an instant.
constexpr int reach = lookAheadFrames * frameLength;

struct PitchEstimate {
    float period = maxPitch;
    float strength = 0; // the normalised correlation of samples a period apart
};

class PitchTracker {
public:
    // The pitch `reach` samples before the end of these samples.
    PitchEstimate track(std::span<const float, frameLength> samples);

private:
    void append(std::span<const float, frameLength> samples);
    float score(const PitchEstimate& candidate) const;

    std::array<float, 2 * reach> lowBand_{};
    std::array<float, 2> filter_{};
    PitchEstimate last_;
    float usualPeriod_ = 60; // the speaker's, averaged over clearly voiced frames
};

} // namespace vocoder
