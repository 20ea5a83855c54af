// The sample-format converter: between 8 and 16 bits, the two byte orders, and signed and unsigned bytes.
#pragma once

#include <cstdint>
#include <span>

namespace zpk {

enum class ByteOrder : uint16_t { Big = 1, Little = 2 };

// Only 8-bit samples are ever unsigned; their silence is 0x80.
enum class SampleEncoding : uint16_t { Signed = 1, Unsigned = 2 };

// The defaults are what codecs and the resampler work in.
struct PcmFormat {
    uint16_t bits = 16;
    ByteOrder byteOrder = ByteOrder::Little;
    SampleEncoding encoding = SampleEncoding::Signed;
};

// In bytes.
struct PcmCounts {
    uint32_t consumed;
    uint32_t produced;
};

// Converts as many samples as the source has and the target takes. Sizes other than 8 and 16 bits are copied as they
// are. The two ranges need no alignment and must not overlap.
PcmCounts pcmConvert(const PcmFormat& from, std::span<const uint8_t> source, const PcmFormat& to,
                     std::span<uint8_t> target);

} // namespace zpk
