// Turns the parameters of a frame into its bits, and back.
#pragma once

#include "lpc.h"

namespace vocoder {

struct DecodedFrame {
    Sound end{.lines = flatLines()};
    float middleLevel = 0;
    float middleProgress = 0;
};

// `previous` is what the decoder made of the frame before. Parameters out of range are brought into it.
uint64_t quantise(const Analysis& analysis, const Sound& previous, bool mustStandAlone);

// Any bits give a stable filter and parameters in range.
DecodedFrame unquantise(uint64_t bits, const Sound& previous);

} // namespace vocoder
