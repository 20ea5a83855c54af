// What the containers' readers find in a header, and what their writers are told.
//
// A reader is a function of the bytes that it is given, which start at the input's first. It raises no error.
#pragma once

#include "Source/SHARED/pcm_convert.h"
#include "codechost/status.h"
#include "platform/bytes.h"
#include "zpk.h"

#include <optional>

namespace zpk {

using platform::ByteReader;
using platform::ByteWriter;
using platform::fourcc;

using ByteView = std::span<const uint8_t>;

constexpr uint32_t unknownFrames = 0xFFFFFFFF;
constexpr uint32_t chunkHeaderSize = 8;

// A failure that is yet to be raised. False if there is none.
struct Fault {
    Status code = ZPK_OK;
    uint32_t secondary = 0;

    explicit operator bool() const { return code != ZPK_OK; }
};

// The codec that a compressed WAV names in its format chunk.
struct FormatRecord {
    uint32_t codec4CC;
    uint16_t skipCount; // bytes of the data chunk before the first frame
};

// The views point into the bytes that were read.
struct FormatHeader {
    uint32_t formatWord; // the WAV tag; 1 for other PCM, and the class for raw coded frames
    uint16_t dataKind;   // ZPK_DATA_PCM and so on
    uint16_t channels;
    uint16_t bitsPerSample;
    uint16_t blockAlign;
    uint32_t samplingRate;
    uint32_t bitsPerSecond;
    uint32_t dataOffset;
    uint32_t dataBytes;
    uint32_t frames; // 0 if the header does not say
    std::optional<FormatRecord> formatRecord;
    std::optional<ByteView> effect;
    std::optional<ByteView> markChunk; // AIFF
};

struct HeaderDescription {
    enum class Kind : uint16_t { Raw = 1, Wave = 2, Aiff = 3, Stream = 0xFFFE };

    Kind kind;
    bool compressed;
    uint32_t codec4CC;
    uint32_t classId;
    uint16_t channels;
    uint16_t bitsPerSample;
    uint16_t blockAlign;
    uint32_t samplingRate;
    uint32_t bitsPerSecond;
    uint32_t frames;
    uint32_t totalLength; // from the header's first byte
    uint32_t dataBytes;
    ByteView effect;
    std::optional<std::span<const ZEL_INFO_ITEM>> infoItems; // an empty array still makes a list
};

// Chunks start on even offsets.
template <typename Size>
constexpr Size roundUpToEven(Size size)
{
    return size + size % 2;
}

// The pad byte after a body of that size. The very last one may be missing.
inline void skipPad(ByteReader& in, uint32_t bodySize)
{
    if (bodySize % 2 != 0 && in.remaining() != 0)
        in.skip(1);
}

} // namespace zpk
