// The output module for files and for the host's buffers.
#pragma once

#include "Source/SHARED/input.h"

namespace zpk {

// The close returns the first failure in completing the output. After a run that ended in ZPKERR_OUTPUT_FULL it
// reports in the block how far the buffer was filled.
Status outvawpEntry(SONDREL_DATA* block, uint32_t command);

// ---- Shared with the function output ----

// Fills the output slot with a record that has the output's format and, for a compression, its flush buffer.
Status outputOpenRecord(ZelInstance& instance);

// Gives the record a buffer of that size, or more if one frame needs more. A failure empties the slot.
Status outputTakeOwnBuffer(ZelInstance& instance, uint32_t size, Status noMemory);

// For when the buffer's bytes have gone out. A partly filled byte moves to its start.
void outputRestartBuffer(OutputVars& output);

} // namespace zpk
