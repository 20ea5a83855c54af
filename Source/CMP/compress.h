// The compression pipeline: PCM from the input module, through the format converter and perhaps a resampler, into the
// encoder, whose frames go to the output module.
#pragma once

#include "Source/SHARED/pipeline.h"

namespace zpk {

// Whatever a failed set-up has built stays with the instance, for the teardown. The sound card is the input in
// RequestMode::Sound, and in no other.
Status cmpSetup(SONDREL_DATA* block, ZelInstance*& instance, RequestMode mode);

// Until the input ends and the last frames of a file are out, the host's buffer is full, the host stops the request
// or something fails.
Status cmpRun(ZelInstance& instance);

// Encodes from the input's read window into the output's write window, as they stand, and moves both records on.
// Ends with the signal that it needs input or room, or with a failure.
Status cmpEncodeFrames(ZelInstance& instance);

// The same between any two windows, without telling the records. `toTheEnd` says that no more input will follow:
// a resampler then gets the samples that make no whole block too, and no room is asked for after the last frame.
Status cmpEncodeWindow(ZelInstance& instance, ReadWindow& in, WriteWindow& out, bool toTheEnd);

// Takes up to a block of sample frames from the window, and gives a frame for the encoder if they complete one.
const int16_t* cmpTakeBlock(ZelInstance& instance, ReadWindow& in, uint32_t frames);

// The sample frames of input that make a block.
uint32_t cmpBlockLength(const ZelInstance& instance);

// Opens the sound device of a request set up in RequestMode::Sound. The record window does the rest.
Status cmpStartRecord(ZelInstance& instance);

// Frees the instance whatever happens. Fails if the last frames could not be encoded or the output not completed.
Status cmpTeardown(ZelInstance& instance);

} // namespace zpk
