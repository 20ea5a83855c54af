// What encoders and decoders have in common.
#pragma once

#include "format.h"

#include <zpk_plugin.h>

namespace vocoder {

constexpr int bitsPerByte = 8;
constexpr uint8_t highestLevel = 255;
constexpr float levelsPerDecibel = highestLevel / fullScaleDb;

// The scale of every level that a host reads or sets: even in decibels, from 0 for silence to 255 for full scale.
inline float hostLevel(float meanSquare)
{
    return limit(toDecibels(std::sqrt(meanSquare)) * levelsPerDecibel, 0, highestLevel);
}

struct Context : CodecContext {
    explicit Context(uint8_t contextKind) : CodecContext{.magic = ZPR_CONTEXT_MAGIC, .kind = contextKind} {}

    uint8_t energyLevel() const
    {
        int64_t sum = 0;
        for (const int16_t sample : samples)
            sum += sample * sample;
        return static_cast<uint8_t>(std::lround(hostLevel(static_cast<float>(sum) / frameLength)));
    }

    // The last frame in or out. The host's buffers need not be aligned, so they are only ever copied.
    std::array<int16_t, frameLength> samples{};

    static constexpr int16_t rate = sampleRate;
};

// Null unless it is a context of that kind.
template <typename Kind>
Kind* contextAs(CodecContext* context)
{
    const bool matches = context != nullptr && context->magic == ZPR_CONTEXT_MAGIC && context->kind == Kind::ownKind;
    return matches ? static_cast<Kind*>(context) : nullptr;
}

// The place of a frame in a request's buffer. Bits fill each byte from its most significant end.
template <typename Request>
class FramePlace {
public:
    explicit FramePlace(Request& request) : request_(request) {}

    bool valid() const { return request_.partialByte < bitsPerByte; }
    bool fits() const { return request_.position + byteCount() <= request_.size; }

    uint64_t read()
    {
        uint64_t bits = 0;
        for (int i = 0; i < byteCount(); ++i)
            bits = bits << bitsPerByte | request_.coded[request_.position + i];
        bits = (bits >> spareBits()) % (uint64_t{1} << frameBits);
        advance();
        return bits;
    }

    void write(uint64_t bits)
    {
        uint8_t* bytes = request_.coded + request_.position;
        if (request_.partialByte > 0)
            bits |= uint64_t{bytes[0]} >> (bitsPerByte - request_.partialByte) << frameBits;
        bits <<= spareBits();
        for (int i = byteCount() - 1; i >= 0; --i, bits >>= bitsPerByte)
            bytes[i] = static_cast<uint8_t>(bits);
        advance();
    }

private:
    int endBit() const { return request_.partialByte + frameBits; }
    int byteCount() const { return (endBit() + bitsPerByte - 1) / bitsPerByte; }
    int spareBits() const { return byteCount() * bitsPerByte - endBit(); }

    void advance()
    {
        request_.position = static_cast<uint16_t>(request_.position + endBit() / bitsPerByte);
        request_.partialByte = static_cast<uint8_t>(endBit() % bitsPerByte);
    }

    Request& request_;
};

} // namespace vocoder
