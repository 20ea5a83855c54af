// Searching and numbering the pyramid. Words are ordered by their first element, 0, 1, -1, 2, -2..., then by the rest.
#include "pyramid.h"

#include "format.h"

namespace vocoder {
namespace {

// With no dimensions left there is one word for zero pulses and none for more. That forces the
// last element of a word to take whatever pulses remain.
constexpr auto sizes = [] {
    std::array<std::array<uint64_t, maxPulses + 1>, maxDimensions + 1> table{};
    for (int dimensions = 0; dimensions <= maxDimensions; ++dimensions) {
        for (int pulses = 0; pulses <= maxPulses; ++pulses)
            table[dimensions][pulses] = pyramidSize(dimensions, pulses);
    }
    return table;
}();

int nextValue(int value)
{
    return value > 0 ? -value : 1 - value;
}

} // namespace

void findPulses(std::span<const float> target, int pulses, std::span<int> word)
{
    // Each pulse goes where it raises the normalised correlation most.
    std::fill(word.begin(), word.end(), 0);
    float correlation = 0;
    int energy = 0;
    for (int pulse = 0; pulse < pulses; ++pulse) {
        size_t best = 0;
        float bestScore = 0;
        for (size_t i = 0; i < word.size(); ++i) {
            // The energy is a sum of squares, so a magnitude m that grows to m + 1 adds 2m + 1. A
            // target of zeros never beats bestScore, and every pulse then lands on the first
            // element, which still makes a valid word.
            const float score =
                square(correlation + std::abs(target[i])) / static_cast<float>(energy + 2 * std::abs(word[i]) + 1);
            if (score > bestScore) {
                bestScore = score;
                best = i;
            }
        }
        correlation += std::abs(target[best]);
        energy += 2 * std::abs(word[best]) + 1;
        word[best] += target[best] < 0 ? -1 : 1;
    }
}

uint32_t pyramidIndex(std::span<const int> word)
{
    uint64_t index = 0;
    int pulses = 0;
    // Runs from the last element, so that `pulses` is what this element and those after it hold.
    // In two dimensions with one pulse, (-1, 0) passes 0, which begins 2 words, and 1, which
    // begins 1, and gets index 3.
    for (size_t rest = 0; rest < word.size(); ++rest) {
        const int element = word[word.size() - 1 - rest];
        pulses += std::abs(element);
        for (int value = 0; value != element; value = nextValue(value))
            index += sizes[rest][pulses - std::abs(value)];
    }
    return static_cast<uint32_t>(index);
}

void pyramidWord(uint32_t index, int pulses, std::span<int> word)
{
    uint64_t left = index % sizes[word.size()][pulses];
    size_t rest = word.size();
    for (int& element : word) {
        --rest;
        // `left` is below the number of words that rest + 1 elements can form, so this stops
        // before the magnitude exceeds `pulses`.
        for (element = 0; left >= sizes[rest][pulses - std::abs(element)]; element = nextValue(element))
            left -= sizes[rest][pulses - std::abs(element)];
        pulses -= std::abs(element);
    }
}

} // namespace vocoder
