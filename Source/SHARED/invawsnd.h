// The input module for files and for the host's buffers.
#pragma once

#include "Source/SHARED/input.h"

namespace zpk {

Status invawsndCommand(SONDREL_DATA* block, uint32_t command);

// Finds out what the input is from its first bytes, which are `input.data`, and leaves the position at its data.
Status invawsndParseHeader(ZelInstance& instance, ByteView bytes);

// Makes a file input go on from `startByte` and stop at `endByte`. Both count from the first byte of its data.
Status invawsndSeek(ZelInstance& instance, uint32_t startByte, uint32_t endByte);

// What priming and draining take of the input, for an encoder that lags by k frames less d samples.
struct FrameBudget {
    uint32_t drainBytes;    // make k + 1 coded frames
    uint32_t primingBytes;  // make k coded frames
    uint32_t silenceBytes;  // d samples, at the input's rate
    uint32_t preloadFrames; // go into the converter before its first block
};

// For an instance with an input and an encoder.
FrameBudget invawsndFrameBudget(const ZelInstance& instance);

} // namespace zpk
