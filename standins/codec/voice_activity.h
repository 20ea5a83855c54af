// Voice-activity detection and gain control. It works on an encoder from outside, through a hook, as an effect does.
#pragma once

#include <zpk_plugin.h>

namespace vocoder {

class VoiceActivity {
public:
    // The encoder owns what is attached, until it is detached or the encoder ends.
    static uint16_t attach(CodecContext* encoder);
    static uint16_t detach(CodecContext* encoder);
    static VoiceActivity* of(CodecContext* encoder);

    uint16_t silenceWindow = 20; // frames
    uint8_t triggerLevel = 128;  // 45 dB below full scale
    uint8_t referenceLevel = 0;  // 0: the speech keeps its own level
    uint16_t voiceState = 0;
    int16_t recordLevelChange = 0;

private:
    explicit VoiceActivity(const CodecApiBinding& codec);

    void onFrame();
    void followSpeech(float level);

    const CodecApi& api_;
    CodecVariable* energy_;
    int silentFrames_ = 0;
    float speechLevel_ = 0; // before the gain; 0 until somebody speaks
    float gainDb_ = 0;
};

} // namespace vocoder
