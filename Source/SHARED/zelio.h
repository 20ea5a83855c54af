// The records and headers that tell which codec made some compressed speech, and where its frames begin.
#pragma once

#include "Source/SHARED/chunks.h"

namespace zpk {

constexpr uint32_t formatRecordId = fourcc("ZEL.");
constexpr uint32_t effectRecordId = fourcc("ZEfL");
constexpr uint32_t formatRecordSize = 16;
constexpr uint32_t streamHeaderSize = 24;

// In the extension of a compressed WAV's format chunk.
constexpr ChunkRule speechRecords{.sizeOrder = std::endian::little, .padded = false, .bareHeaderEnds = true};

// ---- In the format chunk of a compressed WAV ----

void zelioWriteFormatRecord(ByteWriter& out, uint32_t codec4CC);
void zelioWriteMimeonRecord(ByteWriter& out, ByteView effect);
Status zelioReadFormatRecord(ByteView body, uint32_t inputType, FormatRecord& out);

// ---- Before the first frame ----

struct FramePrefix {
    uint32_t size;
    uint16_t codecTag; // 0 if it names none
};

// For the data of a compressed WAV. Without a format record that begins with one of the two older headers.
Fault zelioReadCodecTag(ByteView data, const std::optional<FormatRecord>& formatRecord, FramePrefix& out);

Fault zelioReadBufferHeader(ByteView stream, FramePrefix& out);
Fault zelioWriteBufferHeader(ByteWriter& out, uint32_t classId);

// 0 for a tag that is not known.
uint32_t classOfCodecTag(uint16_t tag);

} // namespace zpk
