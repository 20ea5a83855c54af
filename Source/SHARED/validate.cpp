// The checks that every request makes of its parameter block.
#include "Source/SHARED/validate.h"

#include "codechost/memory.h"

#include <cmath>

namespace zpk {
namespace {

struct Range {
    float lowest;
    float highest;
    Status tooLow;
    Status tooHigh;
};

constexpr Range warpRange{MIN_WARPED_LENGTH_FACTOR, MAX_WARPED_LENGTH_FACTOR, ZPKERR_WARP_TOO_SMALL,
                          ZPKERR_WARP_TOO_LARGE};
constexpr Range absolutePitchRange{MIN_ABSOLUTE_PITCH, MAX_ABSOLUTE_PITCH, ZPKERR_ABSOLUTE_PITCH_TOO_LOW,
                                   ZPKERR_ABSOLUTE_PITCH_TOO_HIGH};
constexpr Range relativePitchRange{MIN_RELATIVE_PITCH, MAX_RELATIVE_PITCH, ZPKERR_RELATIVE_PITCH_TOO_LOW,
                                   ZPKERR_RELATIVE_PITCH_TOO_HIGH};

// What is not a number lies beyond the end of the range that its sign points to.
Status checkRange(SONDREL_DATA& block, float value, const Range& range)
{
    if (value >= range.lowest && value <= range.highest)
        return ZPK_OK;
    const bool low = value < range.lowest || std::signbit(value);
    return errRaiseForData(low ? range.tooLow : range.tooHigh, 0, &block);
}

// The host names the class exactly when no header does.
Status checkClass(SONDREL_DATA& block)
{
    if (formatOf(block.dwInputType) != ZELTYPE_FORMAT_RAW) {
        if (block.dwCodecClassID != 0)
            return errRaiseForData(ZPKERR_CLASS_NOT_WANTED, block.dwCodecClassID, &block);
    } else if (locationOf(block.dwInputType) != ZELTYPE_LOCATION_STREAM && block.dwCodecClassID == 0) {
        return errRaiseForData(ZPKERR_RAW_NEEDS_CLASS, 0, &block);
    }
    return ZPK_OK;
}

Status checkControls(SONDREL_DATA& block)
{
    if (block.fWarpedLengthFactor == 0)
        block.fWarpedLengthFactor = 1;
    if (const Status status = checkRange(block, block.fWarpedLengthFactor, warpRange))
        return status;
    if (block.wPitchMode != ZPK_PITCH_RELATIVE)
        return checkRange(block, block.fAbsolutePitch, absolutePitchRange);
    return checkRange(block, block.fRelativePitch, relativePitchRange);
}

// Raw PCM needs one, and nothing else may have one.
Status checkInputSampleSize(SONDREL_DATA& block)
{
    const uint16_t size = block.wInputBytesPerSample;
    const bool raw = formatOf(block.dwInputType) == ZELTYPE_FORMAT_RAW;
    const bool compressed = isCompressed(block.dwInputType);
    if (size == 0)
        return raw && !compressed ? errRaiseForData(ZPKERR_RAW_NEEDS_SAMPLE_SIZE, 0, &block) : ZPK_OK;
    if (!raw)
        return errRaiseForData(ZPKERR_SAMPLE_SIZE_WITH_HEADER, size, &block);
    if (compressed)
        return errRaiseForData(ZPKERR_SAMPLE_SIZE_WITH_ZEL, size, &block);
    if (bytesOfSampleSize(size) == 0)
        return errRaiseForData(ZPKERR_INPUT_SAMPLE_SIZE, size, &block);
    return ZPK_OK;
}

} // namespace

Status zelBlockValidate(const SONDREL_DATA* block)
{
    if (!zprPtrCheck(block, sizeof(SONDREL_DATA)))
        return ZPKERR_NULL_BLOCK;
    return block->wSizeOfSondrelData == sizeof(SONDREL_DATA) ? ZPK_OK : ZPKERR_BLOCK_SIZE;
}

Status validateZelData(SONDREL_DATA* block)
{
    if (const Status status = zelBlockValidate(block))
        return status;
    if (block->hZelInstance != nullptr)
        return errRaiseForData(ZPKERR_BLOCK_IN_USE, 0, block);

    if (isCompressed(block->dwInputType)) {
        if (const Status status = checkClass(*block))
            return status;
        if (const Status status = checkControls(*block))
            return status;
    }
    if (const Status status = checkInputSampleSize(*block))
        return status;

    const uint16_t outputSize = block->wOutputBytesPerSample;
    if (outputSize != 0 && bytesOfSampleSize(outputSize) == 0)
        return errRaiseForData(ZPKERR_OUTPUT_SAMPLE_SIZE, outputSize, block);
    return ZPK_OK;
}

} // namespace zpk
