// Encodes one frame.
#include "encoder.h"

#include "status.h"

#include <cstring>

namespace vocoder {

uint16_t Encoder::encode(CodecFrameRequest* request)
{
    if (request == nullptr || request->encode.pcm == nullptr || request->encode.coded == nullptr)
        return BadArgument;
    FramePlace place(request->encode);
    if (!place.valid())
        return OutOfRange;
    if (!place.fits())
        return NoRoom;

    // The amplitudes are measured before the first hook: against a changed envelope they would undo the change.
    std::memcpy(samples.data(), static_cast<const void*>(request->encode.pcm), sizeof samples);
    analysis_ = analyser_.analyse(samples);
    hooks_.run(points_[PostEncode]);
    hooks_.run(points_[PostAmplitudes]);

    // Priming drops the frames of the look-ahead, so the one after them may be the first that a decoder sees.
    const bool opening = openingFrames_ > 0;
    if (opening)
        --openingFrames_;
    const uint64_t bits = quantise(analysis_, decoded_.end, opening);
    decoded_ = unquantise(bits, decoded_.end);
    place.write(bits);
    return ZPR_OK;
}

} // namespace vocoder
