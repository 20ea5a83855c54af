// The records and headers that tell which codec made some compressed speech, and where its frames begin.
#pragma once

#include "Source/SHARED/container.h"

namespace zpk {

constexpr uint32_t formatRecordId = fourcc("ZEL.");
constexpr uint32_t effectRecordId = fourcc("ZEfL");
constexpr uint32_t formatRecordSize = 16;
constexpr uint32_t streamHeaderSize = 24;

enum class Padding { None, ToEven };

// Calls visit(id, body) for each {id, size, body} that lies within the area, until it returns false. A header with
// nothing after it is not a record.
template <typename Visit>
void zelioWalkRecords(ByteView area, Padding padding, Visit visit)
{
    for (ByteReader in(area); in.remaining() > chunkHeaderSize;) {
        const uint32_t id = in.fourcc();
        const uint32_t size = in.u32le();
        const ByteView body = in.bytes(size);
        if (!in.ok() || !visit(id, body))
            return;
        if (padding == Padding::ToEven)
            skipPad(in, size);
    }
}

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
