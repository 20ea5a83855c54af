// Priming and draining.
#include "Source/CMP/cmpmisc.h"

#include "Source/CMP/compress.h"
#include "Source/SHARED/invawsnd.h"
#include "platform/scope_guard.h"

#include <algorithm>

namespace zpk {
namespace {

constexpr uint8_t unsignedSilence = 0x80;

bool isBracketed(const SONDREL_DATA& block)
{
    return locationOf(block.dwInputType) == ZELTYPE_LOCATION_FILE &&
           locationOf(block.dwOutputType) != ZELTYPE_LOCATION_STREAM;
}

// Fills `size` bytes of the flush buffer with silence, puts `count` bytes of the input at `offset` among it, and gives
// a window on the whole. The input is not moved on.
ReadWindow padWithSilence(ZelInstance& instance, uint32_t size, uint32_t offset, uint32_t count)
{
    const InputVars& input = *instance.input;
    const bool isUnsigned = input.bytesPerSample == 1 && input.sampleEncoding == SampleEncoding::Unsigned;
    uint8_t* const buffer = instance.output->flushBuffer.get();
    zprMemFill(buffer, isUnsigned ? unsignedSilence : 0, size);
    zprMemCopy(buffer + offset, input.data + input.position, count);
    return {.data = buffer, .end = size};
}

// The data may begin near the end of the file's first block, after a long header for instance.
Status gatherInput(ZelInstance& instance, uint32_t bytes)
{
    if (bytes <= unreadBytes(inputGetReadWindow(*instance.input)))
        return ZPK_OK;
    const Status status = instance.inputModule(instance.block, MODULE_REFILL);
    return status == ZPKERR_END_OF_INPUT ? ZPK_OK : status;
}

// The frames are written beyond the output's fill and never counted.
Status encodeAndDrop(ZelInstance& instance, ReadWindow& in)
{
    OutputVars& output = *instance.output;
    const platform::ScopeGuard uncounted([&output, kept = output.codedFrames] { output.codedFrames = kept; });
    for (;;) {
        const WriteWindow start = outputGetWindow(output);
        WriteWindow out = start;
        const Status status = cmpEncodeWindow(instance, in, out, true);
        if (status != ZPKERR_NEED_OUTPUT)
            return status == ZPKERR_NEED_INPUT ? ZPK_OK : status;
        // A module's own buffer is simply used again. The host's cannot be flushed, and so is reported as full.
        if (isHostBuffer(instance.block->dwOutputType) || out.position == start.position) {
            if (const Status flushed = pipelineFlush(instance))
                return flushed;
        }
    }
}

Status encodeAndKeep(ZelInstance& instance, ReadWindow& in)
{
    for (;;) {
        WriteWindow& out = outputGetWindow(*instance.output);
        const Status status = cmpEncodeWindow(instance, in, out, true);
        outputSetPosition(*instance.output, out.position);
        if (status != ZPKERR_NEED_OUTPUT)
            return status == ZPKERR_NEED_INPUT ? ZPK_OK : status;
        if (const Status flushed = pipelineFlush(instance))
            return flushed;
    }
}

// The bytes after the last whole block. None if the host has given up before the input got that far.
uint32_t partialBlockBytes(ZelInstance& instance)
{
    InputVars& input = *instance.input;
    const uint32_t frames = unreadBytes(inputGetReadWindow(input)) / inputGetFrameBytes(input);
    return input.lastBlock && frames <= cmpBlockLength(instance) ? frames * inputGetFrameBytes(input) : 0;
}

} // namespace

Status cmpmiscFinishFileInput(ZelInstance& instance)
{
    if (!isBracketed(*instance.block))
        return ZPK_OK;
    const FrameBudget budget = invawsndFrameBudget(instance);
    if (budget.primingBytes == 0)
        return ZPK_OK;

    const uint32_t speechBytes = budget.primingBytes - budget.silenceBytes;
    if (const Status status = gatherInput(instance, speechBytes))
        return status;
    const uint32_t unread = unreadBytes(inputGetReadWindow(*instance.input));
    // An input with nothing in it gives no frames, as it does from a buffer: not even those of the silence that would
    // prime the codec and drain it.
    if (unread == 0 && instance.input->lastBlock) {
        instance.output->drainStage = OutputVars::Drain::Done;
        return ZPK_OK;
    }
    if (speechBytes > unread)
        return errRaiseForInstance(ZPKERR_INPUT_TOO_SMALL, budget.primingBytes, &instance);
    ReadWindow leadIn = padWithSilence(instance, budget.primingBytes, budget.silenceBytes, speechBytes);

    // With this head start the converter answers every block with a frame.
    for (uint32_t left = budget.preloadFrames; left != 0;) {
        const uint32_t frames = std::min(left, cmpBlockLength(instance));
        cmpTakeBlock(instance, leadIn, frames);
        left -= frames;
    }
    if (const Status status = encodeAndDrop(instance, leadIn))
        return status;
    inputAdvance(*instance.input, speechBytes);
    return ZPK_OK;
}

Status cmpmiscFlushInput(ZelInstance& instance)
{
    OutputVars& output = *instance.output;
    if (!isBracketed(*instance.block) || output.drainStage == OutputVars::Drain::Done)
        return ZPK_OK;
    if (output.drainStage == OutputVars::Drain::NotYet) {
        const FrameBudget budget = invawsndFrameBudget(instance);
        const uint32_t speechBytes = partialBlockBytes(instance);
        const uint32_t size = speechBytes != 0 ? budget.drainBytes : budget.primingBytes;
        output.drainStage = size != 0 ? OutputVars::Drain::Running : OutputVars::Drain::Done;
        if (size == 0)
            return ZPK_OK;
        output.drain = padWithSilence(instance, size, 0, speechBytes);
    }
    if (isHostBuffer(instance.block->dwOutputType) && !zprPtrCheck(output.buffer, output.size))
        return errRaiseForInstance(ZPKERR_WRITE_HEADER, secondaryOf(output.buffer), &instance);

    const Status status = encodeAndKeep(instance, output.drain);
    if (status == ZPK_OK)
        output.drainStage = OutputVars::Drain::Done;
    return status;
}

} // namespace zpk
