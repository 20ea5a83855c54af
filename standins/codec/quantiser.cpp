// Scalars are quantised evenly on a suitable scale. The two vectors are predicted from the frame before, and what is
// left is sent as a gain and a direction. The prediction leaks, so a decoder that misses a frame soon catches up.
#include "quantiser.h"

#include "pyramid.h"

#include <bit>

namespace vocoder {
namespace {

struct Fields {
    uint32_t pitch = 0;
    uint32_t voicing = 0;
    uint32_t level = 0;
    uint32_t middleLevel = 0;
    uint32_t middleProgress = 0;
    uint32_t standsAlone = 0; // 1: the vectors are not predicted
    uint32_t linesGain = 0;
    uint32_t linesShape = 0;
    uint32_t emphasis = 0; // 0: none; otherwise a gain and a shape
};

// 2^bits values, evenly spaced.
struct Scale {
    int bits;
    float low;
    float high;

    constexpr uint32_t size() const { return 1U << bits; }
    float last() const { return static_cast<float>(size() - 1); }
    float value(uint32_t index) const { return mix(low, high, static_cast<float>(index) / last()); }
    uint32_t index(float value) const
    {
        // The lowest and highest index stand for the ends themselves, so there is one step fewer
        // than there are values. On the voicing scale 0.5 becomes 1.5, is rounded to index 2 and
        // comes back as 0.67.
        return static_cast<uint32_t>(std::lround(limit((value - low) / (high - low), 0, 1) * last()));
    }
};

constexpr Scale pitchScale{7, 0, 3}; // octaves above minPitch
constexpr Scale voicingScale{2, 0, 1};
constexpr Scale levelScale{6, 0, fullScaleDb}; // the lowest stands for silence
constexpr Scale progressScale{2, 0.15F, 0.85F};
constexpr Scale linesGainScale{3, -2.8F, -0.5F}; // natural logarithms

// Decibels from the mean of the levels at the frame's two ends.
constexpr std::array middleLevels{-10.0F, -5.4F, -2.5F, -0.7F, 0.7F, 2.5F, 5.4F, 10.0F};

constexpr int linesPulses = 9;
constexpr int linesShapeBits = 22;
// What a lost frame leaves wrong in the warped lines shrinks by about this factor in each
// predicted frame, to roughly a tenth after 18 of them.
constexpr float linesPrediction = 0.88F;
constexpr float leastLineGap = fromHertz(50);
static_assert(pyramidSize(lpcOrder, linesPulses) <= 1U << linesShapeBits);

constexpr int emphasisPulses = 2;
constexpr int emphasisBits = 8;
constexpr float emphasisPrediction = 0.5F;
constexpr std::array emphasisGains{2.5F, 5.5F, 10.0F}; // decibels
constexpr uint32_t emphasisShapes = pyramidSize(codedHarmonics, emphasisPulses);
// Code 0 is taken by no emphasis, hence the 1. Two pulses in d dimensions make 2 d d shapes, so
// three gains fit into 8 bits up to d = 6, which needs 217 codes.
static_assert(1 + emphasisGains.size() * emphasisShapes <= 1U << emphasisBits);

// The frame, from its most significant bit on.
constexpr struct {
    // Packing and unpacking both walk this table, so the place and width of a row define the
    // format, and a field without a row would not reach the decoder. The width of middleLevel
    // comes from trailing zero bits, which is right only while the number of middle levels is a
    // power of two: 8 entries, 3 bits.
    uint32_t Fields::*field;
    int bits;
} layout[] = {
    {&Fields::pitch, pitchScale.bits},
    {&Fields::voicing, voicingScale.bits},
    {&Fields::level, levelScale.bits},
    {&Fields::middleLevel, std::countr_zero(middleLevels.size())},
    {&Fields::middleProgress, progressScale.bits},
    {&Fields::standsAlone, 1},
    {&Fields::linesGain, linesGainScale.bits},
    {&Fields::linesShape, linesShapeBits},
    {&Fields::emphasis, emphasisBits},
};
static_assert(std::accumulate(layout, std::end(layout), 0, [](int sum, auto row) { return sum + row.bits; }) ==
              frameBits);

// Keeps the fields that have given the least error so far.
struct Best {
    Fields fields;
    float error = INFINITY;

    void offer(const Fields& candidate, float candidateError)
    {
        // A tie keeps the earlier candidate, and an error that is not a number is never taken. The
        // starting fields survive if nothing better is offered.
        if (candidateError < error)
            *this = {candidate, candidateError};
    }
};

template <size_t size>
using Vector = std::array<float, size>;

template <size_t size>
Vector<size> addScaled(Vector<size> sum, float factor, const Vector<size>& other)
{
    for (size_t i = 0; i < size; ++i)
        sum[i] += factor * other[i];
    return sum;
}

template <size_t size>
float squaredDistance(const Vector<size>& a, const Vector<size>& b)
{
    const auto difference = addScaled(a, -1, b);
    return std::inner_product(difference.begin(), difference.end(), difference.begin(), 0.0F);
}

template <size_t size>
uint32_t shapeTowards(const Vector<size>& target, const Vector<size>& from, int pulses)
{
    std::array<int, size> word;
    // Only the direction of the difference counts here. Its length is left to the gain.
    findPulses(addScaled(target, -1, from), pulses, word);
    return pyramidIndex(word);
}

// The direction that a shape stands for, with length 1.
template <size_t size>
Vector<size> directionOf(uint32_t shape, int pulses)
{
    std::array<int, size> word;
    pyramidWord(shape, pulses, word);
    Vector<size> direction;
    std::copy(word.begin(), word.end(), direction.begin());
    // With at least one pulse the word is not all zeros, so the length in the divisor is at least
    // 1.
    scale(direction, 1 / std::sqrt(squaredDistance(direction, {})));
    return direction;
}

// Lines are coded on a scale like the ear's: linear below a knee, logarithmic above it.
constexpr float knee = fromHertz(500);

Lines warped(Lines lines)
{
    // From zero to the knee takes up ln 2 = 0.69 of the scale, and so does the stretch from the
    // knee to three times the knee.
    for (float& line : lines)
        line = std::log(1 + line / knee);
    return lines;
}

// Also puts the lines in order and apart, which is what makes the filter stable.
Lines unwarped(Lines lines)
{
    // Sorting comes first, or a line out of order would drag up those after it. The first pass
    // then lifts each line to at least the gap above its lower neighbour: 300, 310 and 600 Hz
    // become 300, 350 and 600. That can push the top lines past pi, so the second pass works down
    // from there.
    std::sort(lines.begin(), lines.end());
    float bound = 0;
    for (float& line : lines)
        line = bound = std::max((std::exp(line) - 1) * knee, bound + leastLineGap);
    bound = pi;
    for (int i = lpcOrder - 1; i >= 0; --i)
        lines[i] = bound = std::min(lines[i], bound - leastLineGap);
    return lines;
}

// Speech leans towards the low frequencies, which draws all its lines down a little.
const Lines usualLines = []() noexcept {
    constexpr float lean = fromHertz(100);
    Lines lines = flatLines();
    for (float& line : lines)
        line -= lean;
    return warped(lines);
}();

Lines predictLines(const Fields& fields, const Sound& previous)
{
    if (fields.standsAlone != 0)
        return usualLines;
    // Only the distance from the usual lines is scaled, so the prediction decays towards them and
    // not towards zero. A warped line that was 0.5 above its usual place is expected 0.44 above
    // it.
    return addScaled(usualLines, linesPrediction, addScaled(warped(previous.lines), -1, usualLines));
}

float linesGain(const Fields& fields)
{
    // The gains run from 0.06 to 0.61, each about 1.39 times the one before. None is zero, so a
    // shape always moves the prediction a little.
    return std::exp(linesGainScale.value(fields.linesGain));
}

Fields chooseLines(Fields fields, const Lines& lines, const Sound& previous)
{
    const Lines target = warped(lines);
    Best best{fields};
    // Starts from what the caller asked for: from 0 both ways are tried, from 1 only the one
    // without prediction. On a tie the predicted one stays.
    for (; fields.standsAlone <= 1; ++fields.standsAlone) {
        const Lines predicted = predictLines(fields, previous);
        // The shape depends on the prediction but not on the gain, so it is searched for once and
        // then tried with each of the 8 gains.
        fields.linesShape = shapeTowards(target, predicted, linesPulses);
        const Lines direction = directionOf<lpcOrder>(fields.linesShape, linesPulses);
        for (fields.linesGain = 0; fields.linesGain < linesGainScale.size(); ++fields.linesGain)
            best.offer(fields, squaredDistance(addScaled(predicted, linesGain(fields), direction), target));
    }
    return best.fields;
}

Amplitudes predictEmphasis(const Fields& fields, const Sound& previous)
{
    return addScaled({}, fields.standsAlone != 0 ? 0 : emphasisPrediction, previous.emphasis);
}

Amplitudes emphasisOf(const Fields& fields, const Sound& previous)
{
    // For code 0 the subtraction wraps around, which does no harm because the test below looks at
    // the code itself first.
    const uint32_t gain = (fields.emphasis - 1) / emphasisShapes;
    // No emphasis means zero decibels throughout, so the prediction is dropped as well. Codes
    // beyond the last gain end here too, which keeps the index into emphasisGains in range.
    if (fields.emphasis == 0 || gain >= emphasisGains.size())
        return {};
    const auto direction = directionOf<codedHarmonics>((fields.emphasis - 1) % emphasisShapes, emphasisPulses);
    return addScaled(predictEmphasis(fields, previous), emphasisGains[gain], direction);
}

Fields chooseEmphasis(Fields fields, Amplitudes target, const Sound& previous)
{
    constexpr float widestRatio = 10;
    // Holds the target within 20 dB either way and keeps an amplitude of zero out of the
    // logarithm.
    for (float& amplitude : target)
        amplitude = toDecibels(limit(amplitude, 1 / widestRatio, widestRatio));
    const uint32_t shape = shapeTowards(target, predictEmphasis(fields, previous), emphasisPulses);

    // Code 0 decodes to zeros, so its error is the target's own squared length. A gain and shape
    // must beat that to be sent.
    Best best{fields, squaredDistance(target, {})};
    for (uint32_t gain = 0; gain < emphasisGains.size(); ++gain) {
        fields.emphasis = 1 + gain * emphasisShapes + shape;
        best.offer(fields, squaredDistance(emphasisOf(fields, previous), target));
    }
    return best.fields;
}

float levelOf(const Fields& fields)
{
    // Index 0 gives a true zero, where the scale alone would give 0 dB, an amplitude of 1.
    return fields.level == 0 ? 0 : fromDecibels(levelScale.value(fields.level));
}

float middleLevelOf(const Fields& fields, const Sound& previous)
{
    // The mean is taken of amplitudes, not of decibels: ends at 100 and 300 with index 6 give 200
    // raised by 5.4 dB, about 372. Between two silent ends the middle is silent whatever the
    // index.
    return (previous.level + levelOf(fields)) / 2 * fromDecibels(middleLevels[fields.middleLevel]);
}

Fields chooseLevels(Fields fields, const Analysis& analysis, const Sound& previous)
{
    const float energy = limit(analysis.energy, 0, square(fullScale));
    // Must be set before the loop below, because middleLevelOf works from the rounded level that
    // the decoder will have, not from the measured one.
    fields.level = levelScale.index(toDecibels(std::sqrt(energy)));
    const float target = std::sqrt(energy * analysis.middleEnergyRatio);
    Best best{fields};
    for (fields.middleLevel = 0; fields.middleLevel < middleLevels.size(); ++fields.middleLevel)
        best.offer(fields, std::abs(middleLevelOf(fields, previous) - target));
    return best.fields;
}

} // namespace

uint64_t quantise(const Analysis& analysis, const Sound& previous, bool mustStandAlone)
{
    // The scale counts octaves: twice minPitch is 1, which becomes index 42 and is decoded as 1.99
    // times minPitch.
    Fields fields{.pitch = pitchScale.index(std::log2(analysis.pitch / minPitch)),
                  .voicing = voicingScale.index(analysis.voicing),
                  .middleProgress = progressScale.index(analysis.middleProgress),
                  .standsAlone = mustStandAlone};
    fields = chooseLevels(fields, analysis, previous);
    // Must come before chooseEmphasis, whose prediction depends on the standsAlone that is settled
    // here. If the filter cannot be turned into lines, the previous lines are coded again.
    fields = chooseLines(fields, toLines(analysis.lpc).value_or(previous.lines), previous);
    fields = chooseEmphasis(fields, analysis.amplitudes, previous);

    uint64_t bits = 0;
    // Each value must fit its width, or it would spill into the field packed before it. The limits
    // of the scales and the assertions on the shapes see to that.
    for (const auto& row : layout)
        bits = bits << row.bits | fields.*row.field;
    return bits;
}

DecodedFrame unquantise(uint64_t bits, const Sound& previous)
{
    Fields fields;
    int shift = frameBits;
    for (const auto& row : layout) {
        shift -= row.bits;
        // The remainder removes the fields that come earlier in the frame and, in the first row,
        // any bits above the frame.
        fields.*row.field = static_cast<uint32_t>(bits >> shift) % (1U << row.bits);
    }

    const Lines direction = directionOf<lpcOrder>(fields.linesShape, linesPulses);
    // The lines are unwarped only after the direction has been added, so whatever the gain and
    // shape do to them, they end up in order and apart.
    return {.end = {.voicing = voicingScale.value(fields.voicing),
                    .pitch = minPitch * std::exp2(pitchScale.value(fields.pitch)),
                    .level = levelOf(fields),
                    .lines = unwarped(addScaled(predictLines(fields, previous), linesGain(fields), direction)),
                    .emphasis = emphasisOf(fields, previous)},
            .middleLevel = middleLevelOf(fields, previous),
            .middleProgress = progressScale.value(fields.middleProgress)};
}

} // namespace vocoder
