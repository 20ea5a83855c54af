// Samples and PCM files for tests.
#include "tests/support/pcm.h"

#include "platform/bytes.h"

#include <cmath>
#include <numbers>
#include <random>

namespace test {

using platform::ByteWriter;
using platform::fourcc;

// Makes repeatable samples, turns them into little-endian bytes and back, and puts bytes behind a
// WAV or AIFF header. The two file builders allocate the whole file first and fill it front to
// back, so the header size and the fields written must agree. Neither reorders the data: for
// big-endian samples, pass the bytes through swappedPairs first.
Samples noise(size_t count)
{
    std::minstd_rand random;
    Samples samples(count);
    // The remainder is 0 to 65534, so adding 1 gives 1 to 65535, and the cast to 16 bits cannot
    // give 0: 65535 becomes -1.
    for (int16_t& sample : samples)
        sample = static_cast<int16_t>(random() % UINT16_MAX + 1);
    return samples;
}

Samples tone(double hertz, uint32_t rate, size_t count, double amplitude)
{
    // Radians per sample: 1000 Hz at a rate of 8000 gives pi / 4, a period of 8 samples.
    const double step = 2 * std::numbers::pi * hertz / rate;
    Samples samples(count);
    for (size_t i = 0; i < count; ++i)
        samples[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(step * static_cast<double>(i))));
    return samples;
}

Bytes bytesOf(const Samples& samples)
{
    Bytes bytes(samples.size() * sizeof(int16_t));
    ByteWriter out(bytes);
    for (const int16_t sample : samples)
        out.s16le(sample);
    return bytes;
}

Samples samplesOf(std::span<const uint8_t> bytes)
{
    Samples samples(bytes.size() / sizeof(int16_t));
    platform::ByteReader in(bytes);
    for (int16_t& sample : samples)
        sample = in.s16le();
    return samples;
}

Bytes swappedPairs(Bytes bytes)
{
    // An odd last byte stays where it is. Comparing i + 1 also copes with no bytes at all, where
    // size() - 1 would wrap round.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        std::swap(bytes[i], bytes[i + 1]);
    return bytes;
}

Bytes wavFile(std::span<const uint8_t> data, const PcmLayout& layout)
{
    const auto size = static_cast<uint32_t>(data.size());
    // Bits round up to whole bytes: 12 bits in 2 channels take 2 * 2 = 4.
    const auto blockAlign = static_cast<uint16_t>((layout.bits + 7) / 8 * layout.channels);
    Bytes file(44 + size);
    ByteWriter out(file);
    out.fourcc(fourcc("RIFF"));
    // Counts what follows the first 8 bytes, hence 44 - 8.
    out.u32le(36 + size);
    out.fourcc(fourcc("WAVE"));
    out.fourcc(fourcc("fmt "));
    out.u32le(16);
    out.u16le(layout.wavTag);
    out.u16le(layout.channels);
    out.u32le(layout.rate);
    out.u32le(layout.rate * blockAlign);
    out.u16le(blockAlign);
    out.u16le(layout.bits);
    out.fourcc(fourcc("data"));
    out.u32le(size);
    out.bytes(data);
    return file;
}

Bytes aiffFile(std::span<const uint8_t> data, const PcmLayout& layout)
{
    const auto size = static_cast<uint32_t>(data.size());
    const int leadingZeros = std::countl_zero(layout.rate);
    Bytes file(54 + size);
    ByteWriter out(file);
    out.fourcc(fourcc("FORM"));
    out.u32be(46 + size);
    out.fourcc(fourcc("AIFF"));
    out.fourcc(fourcc("COMM"));
    out.u32be(18);
    out.u16be(layout.channels);
    // Counts frames, not samples: 720 bytes of 16-bit stereo are 180. Neither bits nor channels
    // may be 0, or this divides by zero.
    out.u32be(size / ((layout.bits + 7U) / 8 * layout.channels));
    out.u16be(layout.bits);
    // The mantissa's leading one is shifted to the top bit, and the exponent says where it was.
    // 8000 has 19 leading zeros, so the exponent is 0x3FFF + 12, 4096 being the highest power of
    // two in it.
    out.u16be(static_cast<uint16_t>(0x3FFF + 31 - leadingZeros)); // the rate, as an 80-bit number
    out.u32be(layout.rate << leadingZeros);
    out.u32be(0);
    out.fourcc(fourcc("SSND"));
    out.u32be(8 + size);
    out.zeros(8);
    out.bytes(data);
    return file;
}

} // namespace test
