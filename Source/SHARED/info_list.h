// The LIST/INFO chunk, through which a host exchanges texts with WAV files.
#pragma once

#include "Source/SHARED/container.h"

namespace zpk {

constexpr uint32_t listChunkId = fourcc("LIST");

// Fills the items that ask for a text, and then the free ones. The first text with an id is the one kept. A list of
// another type changes nothing.
void infoListRead(ByteView listBody, std::span<ZEL_INFO_ITEM> items);

// The whole chunk, with the items that have a text.
uint32_t infoListSize(std::span<const ZEL_INFO_ITEM> items);
void infoListWrite(ByteWriter& out, std::span<const ZEL_INFO_ITEM> items);

} // namespace zpk
