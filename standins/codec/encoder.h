// An encoder context: analysis, two hooks, quantisation.
#pragma once

#include "analyser.h"
#include "context.h"
#include "hooks.h"
#include "quantiser.h"

namespace vocoder {

class Encoder : public Context {
public:
    static constexpr uint8_t ownKind = ZPR_CONTEXT_ENCODER;

    Encoder() : Context(ownKind) { binding = hooks_.binding(); }

    uint16_t encode(CodecFrameRequest* request);

private:
    static constexpr int16_t order = lpcOrder;
    static constexpr int16_t harmonics = codedHarmonics;

    Analyser analyser_;
    Analysis analysis_;
    DecodedFrame decoded_; // the decoder's view of the last frame
    int openingFrames_ = lookAheadFrames + 1;

    enum { PostEncode, PostAmplitudes };
    CodecHook points_[2] = {{ZPR_HOOK_POST_ENCODE}, {ZPR_HOOK_POST_AMPLITUDES}};
    CodecVariable variables_[8] = {
        {ZPR_VAR_VOICING, analysis_.voicing},       {ZPR_VAR_RESIDUAL_ENERGY, analysis_.energy},
        {ZPR_VAR_PITCH, analysis_.pitch},           {ZPR_VAR_LPC, analysis_.lpc},
        {ZPR_VAR_AMPLITUDES, analysis_.amplitudes}, {ZPR_VAR_LPC_ORDER, order},
        {ZPR_VAR_MAX_HARMONICS, harmonics},         {ZPR_VAR_RATE, rate},
    };
    Hooks hooks_{points_, variables_};
};

} // namespace vocoder
