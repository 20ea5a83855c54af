// AIFF and AIFF-C, with PCM only. Both are read; AIFF-C is written.
#pragma once

#include "Source/SHARED/markers.h"

namespace zpk {

constexpr uint32_t formId = fourcc("FORM");
constexpr uint32_t aiffHeaderSize = 86;

// The format and the start of the sound must lie within the bytes. What follows both is not looked at.
Fault aiffReadHeader(ByteView bytes, FormatHeader& out);

// Makes markers of the body of a MARK chunk.
Fault aiffReadMarkers(MemManager* memory, ByteView markChunk, Markers& out);

void aiffWriteHeader(ByteWriter& out, const HeaderDescription& header);

} // namespace zpk
