// The effects' decoder side: runs a routine over each frame of samples after the codec has synthesised it.
#pragma once

#include "catalogue.h"
#include "status.h"
#include "zpk_plugin.h"

namespace mimons {

// No effect is selected at first. A failure leaves nothing behind.
Status attachDecoderEffects(const CodecContext& decoder);
Status detachDecoderEffects(const CodecContext& decoder);

// Takes hold at the next frame.
Status selectDecoderEffect(const CodecContext& decoder, EffectId id);

} // namespace mimons
