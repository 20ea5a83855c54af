// A pyramid vector quantiser: its code words are the integer vectors whose magnitudes add up to a number of pulses.
// They are found and numbered by arithmetic, so there is no code book to train or to store.
#pragma once

#include <cstdint>
#include <span>

namespace vocoder {

constexpr int maxDimensions = 10;
constexpr int maxPulses = 9;

// How many code words there are.
constexpr uint64_t pyramidSize(int dimensions, int pulses)
{
    uint64_t sizes[maxPulses + 1] = {1};
    for (int dimension = 0; dimension < dimensions; ++dimension) {
        uint64_t below = 0; // the smaller pyramids of one dimension fewer, each of which comes with two signs
        for (int k = 0; k <= pulses; ++k) {
            const uint64_t own = sizes[k];
            sizes[k] += 2 * below;
            below += own;
        }
    }
    return sizes[pulses];
}

// The code word whose direction is closest to the target's.
void findPulses(std::span<const float> target, int pulses, std::span<int> word);

uint32_t pyramidIndex(std::span<const int> word);

// An index beyond the last wraps around.
void pyramidWord(uint32_t index, int pulses, std::span<int> word);

} // namespace vocoder
