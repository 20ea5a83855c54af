// Reading and writing INFO lists.
#include "Source/SHARED/info_list.h"

#include "Source/SHARED/chunks.h"

#include <array>

namespace zpk {
namespace {

constexpr uint32_t infoListType = fourcc("INFO");
constexpr ChunkRule infoTexts{.sizeOrder = std::endian::little, .padded = true, .bareHeaderEnds = true};
constexpr uint32_t maxTextSize = sizeof(ZEL_INFO_ITEM::szText);

// From ZELINFO_ARCHIVAL_LOCATION on.
constexpr std::array numberedCodes{fourcc("IARL"), fourcc("ICOP"), fourcc("INAM"),
                                   fourcc("ISFT"), fourcc("IENG"), fourcc("ICMT")};

uint32_t codeOf(uint32_t id)
{
    // An id below ZELINFO_ARCHIVAL_LOCATION wraps to a large index, so one comparison covers both
    // ends. ZELINFO_ARCHIVAL_LOCATION + 2 gives INAM; an id outside the table is taken as the code
    // itself.
    const uint32_t index = id - ZELINFO_ARCHIVAL_LOCATION;
    return index < numberedCodes.size() ? numberedCodes[index] : id;
}

uint32_t idOf(uint32_t code)
{
    const auto* found = std::find(numberedCodes.begin(), numberedCodes.end(), code);
    if (found == numberedCodes.end())
        return code;
    return ZELINFO_ARCHIVAL_LOCATION + static_cast<uint32_t>(found - numberedCodes.begin());
}

void offerText(std::span<ZEL_INFO_ITEM> items, uint32_t code, ByteView text)
{
    // The first item that is free or has this code decides, so a free item that stands before a
    // matching one takes the text.
    const auto item = std::find_if(items.begin(), items.end(), [code](const ZEL_INFO_ITEM& candidate) {
        return candidate.dwID == ZELINFO_FREE || codeOf(candidate.dwID) == code;
    });
    // An item that has a length of its own keeps its text, and the one from the input is dropped.
    if (item == items.end() || (item->dwID != ZELINFO_FREE && item->lLength != ZELINFO_FROM_INPUT))
        return;

    const size_t length = std::min<size_t>(text.size(), maxTextSize);
    item->dwID = idOf(code);
    item->lLength = static_cast<int32_t>(length);
    std::copy_n(text.begin(), length, item->szText);
    item->szText[maxTextSize - 1] = '\0';
}

// 0 for an item that is not written. The pad byte counts as text.
uint32_t storedSize(const ZEL_INFO_ITEM& item)
{
    // Lengths below zero must go before the cast, which would turn them into huge sizes.
    if (item.dwID == ZELINFO_FREE || item.lLength <= 0)
        return 0;
    return std::min(roundUpToEven(static_cast<uint32_t>(item.lLength)), maxTextSize);
}

} // namespace

void infoListRead(ByteView listBody, std::span<ZEL_INFO_ITEM> items)
{
    ByteReader in(listBody);
    if (in.fourcc() != infoListType)
        return;
    walkChunks(in, infoTexts, [items](const Chunk& text) {
        offerText(items, text.id, text.body);
        return true;
    });
}

uint32_t infoListSize(std::span<const ZEL_INFO_ITEM> items)
{
    // Counts the list's own chunk header, which the size field leaves out. One text of 5 bytes,
    // stored as 6, makes 12 + 8 + 6 = 26, and infoListWrite puts 18 in the field. Without texts
    // the list still takes 12 bytes.
    uint32_t size = chunkHeaderSize + sizeof infoListType;
    for (const ZEL_INFO_ITEM& item : items) {
        if (const uint32_t textSize = storedSize(item))
            size += chunkHeaderSize + textSize;
    }
    return size;
}

void infoListWrite(ByteWriter& out, std::span<const ZEL_INFO_ITEM> items)
{
    out.fourcc(listChunkId);
    out.u32le(infoListSize(items) - chunkHeaderSize);
    out.fourcc(infoListType);
    for (const ZEL_INFO_ITEM& item : items) {
        // The same test as in infoListSize, so that the chunks written add up to the size already
        // announced.
        if (const uint32_t textSize = storedSize(item)) {
            out.fourcc(codeOf(item.dwID));
            out.u32le(textSize);
            out.text({item.szText, textSize}, textSize);
        }
    }
}

} // namespace zpk
