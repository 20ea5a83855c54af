// Converts sample formats in one pass, sixteen bytes at a time.
#include "Source/SHARED/pcm_convert.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace zpk {
namespace {

// Chooses one conversion from the two formats and runs it over as many whole samples as both
// ranges allow, then returns the bytes read and written. pcmConvert picks between widening,
// narrowing, a byte swap, a sign flip and a plain copy; all but the copy hand mapSamples a small
// function that maps one sample. Those functions rely on how a little-endian machine loads a word,
// hence the check here. No state is kept between calls.
static_assert(std::endian::native == std::endian::little);

constexpr uint16_t byteBits = 8;
constexpr uint16_t wordBits = 16;
constexpr uint8_t signBit = 0x80;

// Maps each of `count` samples. Going through local arrays of a fixed length settles alignment and aliasing, which
// lets the compiler turn the inner loop into vector instructions.
template <typename From, typename To, typename Map>
void mapSamples(const uint8_t* source, uint8_t* target, size_t count, Map map)
{
    const auto mapRun = [&]<size_t length>() {
        for (; count >= length; count -= length) {
            From in[length];
            To out[length];
            std::memcpy(in, source, sizeof in);
            for (size_t i = 0; i < length; ++i)
                out[i] = static_cast<To>(map(in[i]));
            std::memcpy(target, out, sizeof out);
            source += sizeof in;
            target += sizeof out;
        }
    };
    // The lambda captures the pointers and the count by reference, so the second call goes on
    // where the first stopped. Widening 40 bytes takes two runs of 16 samples and then 8 single
    // ones.
    mapRun.template operator()<16 / std::min(sizeof(From), sizeof(To))>();
    mapRun.template operator()<1>();
}

PcmCounts counts(size_t consumed, size_t produced)
{
    return {static_cast<uint32_t>(consumed), static_cast<uint32_t>(produced)};
}

PcmCounts widen(const PcmFormat& from, std::span<const uint8_t> source, const PcmFormat& to, std::span<uint8_t> target)
{
    const size_t count = std::min(source.size(), target.size() / 2);
    // The byte becomes the high half of the word and the low half is zero. Unsigned 0xFF flips to
    // 0x7F and gives 0x7F00. For big-endian output it stays in the low half of the native word,
    // which is stored first, so memory holds 7F 00.
    const uint8_t flip = from.encoding == SampleEncoding::Signed ? 0 : signBit;
    if (to.byteOrder == ByteOrder::Little)
        mapSamples<uint8_t, uint16_t>(source.data(), target.data(), count,
                                      [=](uint8_t byte) { return (byte ^ flip) << byteBits; });
    else
        mapSamples<uint8_t, uint16_t>(source.data(), target.data(), count, [=](uint8_t byte) { return byte ^ flip; });
    return counts(count, 2 * count);
}

PcmCounts narrow(const PcmFormat& from, std::span<const uint8_t> source, const PcmFormat& to, std::span<uint8_t> target)
{
    const size_t count = std::min(source.size() / 2, target.size());
    // The low half of the word is dropped without rounding: 0x7FFF becomes 0x7F, or 0xFF when
    // unsigned. A big-endian word is loaded with its high byte in the low half, so the cast to a
    // byte is enough to pick it.
    const uint8_t flip = to.encoding == SampleEncoding::Unsigned ? signBit : 0;
    if (from.byteOrder == ByteOrder::Little)
        mapSamples<uint16_t, uint8_t>(source.data(), target.data(), count,
                                      [=](uint16_t word) { return (word >> byteBits) ^ flip; });
    else
        mapSamples<uint16_t, uint8_t>(source.data(), target.data(), count, [=](uint16_t word) { return word ^ flip; });
    return counts(2 * count, count);
}

PcmCounts swapBytes(std::span<const uint8_t> source, std::span<uint8_t> target)
{
    // With 5 source bytes and room for 8, two samples are written and 5 bytes count as consumed;
    // with room for 4, just 4 are consumed.
    const size_t count = std::min(source.size(), target.size()) / 2;
    mapSamples<uint16_t, uint16_t>(source.data(), target.data(), count,
                                   [](uint16_t word) { return word << byteBits | word >> byteBits; });
    // Half a sample at the end of the source is used up with the rest.
    return counts(source.size() <= target.size() ? source.size() : 2 * count, 2 * count);
}

bool signsDiffer(const PcmFormat& from, const PcmFormat& to)
{
    // An encoding that is neither of the two named values counts as no difference, so such bytes
    // are copied.
    return (from.encoding == SampleEncoding::Signed && to.encoding == SampleEncoding::Unsigned) ||
           (from.encoding == SampleEncoding::Unsigned && to.encoding == SampleEncoding::Signed);
}

} // namespace

PcmCounts pcmConvert(const PcmFormat& from, std::span<const uint8_t> source, const PcmFormat& to,
                     std::span<uint8_t> target)
{
    if (from.bits == byteBits && to.bits == wordBits)
        return widen(from, source, to, target);
    if (from.bits == wordBits && to.bits == byteBits)
        return narrow(from, source, to, target);
    if (from.bits == wordBits && from.byteOrder != to.byteOrder)
        return swapBytes(source, target);

    // Flipping the top bit undoes itself, so one function serves both directions. For 16-bit
    // samples the encoding is ignored.
    const size_t count = std::min(source.size(), target.size());
    if (from.bits == byteBits && to.bits == byteBits && signsDiffer(from, to))
        mapSamples<uint8_t, uint8_t>(source.data(), target.data(), count, [](uint8_t byte) { return byte ^ signBit; });
    else
        std::copy_n(source.data(), count, target.data());
    return counts(count, count);
}

} // namespace zpk
