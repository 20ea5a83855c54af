// Samples for tests, and the PCM files that hold them, laid out by hand.
#pragma once

#include "tests/support/files.h"

namespace test {

using Samples = std::vector<int16_t>;

// The same full-scale values each time. None is 0, so a lost, repeated or added sample shows.
Samples noise(size_t count);

Samples tone(double hertz, uint32_t rate, size_t count, double amplitude = 10000);

// Little-endian, both.
Bytes bytesOf(const Samples& samples);
Samples samplesOf(std::span<const uint8_t> bytes);

Bytes swappedPairs(Bytes bytes);

struct PcmLayout {
    uint32_t rate = 8000;
    uint16_t bits = 16;
    uint16_t channels = 1;
    uint16_t wavTag = 1;
};

// The data goes in as it is, after a header of 44 and of 54 bytes.
Bytes wavFile(std::span<const uint8_t> data, const PcmLayout& layout = {});
Bytes aiffFile(std::span<const uint8_t> data, const PcmLayout& layout = {});

} // namespace test
