// The effects' encoder side: changes a frame's voicing, pitch and envelope before the codec quantises them. The change
// travels in the compressed speech, so every decoder plays it.
#pragma once

#include "catalogue.h"
#include "status.h"
#include "zpk_plugin.h"

namespace mimons {

// No effect is selected at first. A failure leaves nothing behind.
Status attachEncoderEffects(const CodecContext& encoder);
Status detachEncoderEffects(const CodecContext& encoder);

// Takes hold at the next frame.
Status selectEncoderEffect(const CodecContext& encoder, EffectId id);

} // namespace mimons
