// Changes the pitch of decoded speech, by rewriting each frame's pitch period before the codec synthesises it.
#pragma once

#include "status.h"
#include "zpk_plugin.h"

namespace mimons {

// The pitch starts as the speaker's own. A failure leaves nothing behind.
bool attachPitchShift(const CodecContext& decoder);

// The pitch is either relative to the speaker's or absolute. Setting one makes the other unreadable.
Status setRelativePitch(CodecContext* decoder, float semitones);
Status getRelativePitch(CodecContext* decoder, float* semitones);
Status setAbsolutePitch(CodecContext* decoder, float hertz);
Status getAbsolutePitch(CodecContext* decoder, float* hertz);

// The codec's range, both ends included.
Status getMinAbsolutePitch(CodecContext* decoder, float* hertz);
Status getMaxAbsolutePitch(CodecContext* decoder, float* hertz);

} // namespace mimons
