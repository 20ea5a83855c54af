// RIFF WAVE, with PCM or with compressed speech.
#pragma once

#include "Source/SHARED/chunks.h"
#include "Source/SHARED/fileio.h"
#include "Source/SHARED/markers.h"

namespace zpk {

constexpr uint32_t riffId = fourcc("RIFF");
constexpr uint32_t bigEndianRiffId = fourcc("RIFX");
constexpr uint32_t dataChunkId = fourcc("data");

// The chunks of a WAV file and of its lists. The samples need not all be there for a header to be read.
constexpr uint32_t riffReadInPart[] = {dataChunkId};
constexpr ChunkRule riffChunks{
    .sizeOrder = std::endian::little, .padded = true, .bareHeaderEnds = false, .readInPart = riffReadInPart};

constexpr uint16_t waveTagPcm = 1;
constexpr uint16_t waveTagSpeech = 0x0062;

// The tag that is written, and three more that are read.
constexpr bool isSpeechTag(uint16_t tag)
{
    constexpr uint16_t firstOther = 116;
    constexpr uint16_t lastOther = 118;
    return tag == waveTagSpeech || (tag >= firstOther && tag <= lastOther);
}

// The data chunk must begin within the bytes. INFO lists before it are offered to the items.
Status waveioReadHeader(ByteView bytes, uint32_t inputType, std::span<ZEL_INFO_ITEM> items, FormatHeader& out);

// The writer needs that much room.
uint64_t waveioHeaderSize(const HeaderDescription& header);
void waveioWriteHeader(ByteWriter& out, const HeaderDescription& header);

// Makes markers of the body of a cue chunk, named by the labels in that of a LIST, which may be empty.
Fault waveioReadCuePoints(MemManager* memory, ByteView cues, ByteView list, Markers& out);

// Reads the chunks that follow the data, for their markers and INFO lists, and returns to where the file was.
Fault waveioImportMarkers(MemManager* memory, FileRecord& file, const FormatHeader& header,
                          std::span<ZEL_INFO_ITEM> items, Markers& out);

} // namespace zpk
