// A decoder context.
//
// The coded frames make a track of sounds. The synthesiser takes one from it for every half frame of output, and the
// speaking rate is only how far along the track each such hop moves; so the pitch stays as it is.
#pragma once

#include "context.h"
#include "hooks.h"
#include "quantiser.h"
#include "synthesiser.h"

namespace vocoder {

constexpr float minWarp = 0.2F;
constexpr float maxWarp = 5;

class Decoder : public Context {
public:
    static constexpr uint8_t ownKind = ZPR_CONTEXT_DECODER;

    Decoder();

    // Reads a frame or none, and produces a whole frame or nothing.
    uint16_t decode(CodecFrameRequest* request);
    uint16_t needsWholeFrame(uint8_t* flag) const;
    uint16_t setWarp(float factor);
    uint16_t getWarp(float* factor) const;
    uint16_t prepareComfortNoise();

private:
    static constexpr int trackUnits = 1 << 16; // to a coded frame
    static constexpr int16_t shortestPeriod = minPitch;
    static constexpr int16_t longestPeriod = maxPitch;
    static constexpr uint16_t length = frameLength;
    static constexpr float quietRoom = 30; // the background's level until a frame tells better

    int nextPlace() const;
    bool needsInput() const { return !comfortNoise_ && nextPlace() > trackUnits; }
    void takeFrame(uint64_t bits);
    void followBackground();
    Sound soundAt(int place) const;
    void render(const Sound& sound);
    void deliver(CodecDecodeRequest& request);

    Sound start_; // of the frame being played: the end of the one before
    DecodedFrame current_;
    int place_ = trackUnits; // of the last hop, from start_
    float warp_ = 1;

    Synthesiser synthesiser_;
    std::array<int16_t, frameLength> output_{};
    int rendered_ = 0; // samples in output_
    int16_t* outputAddress_ = output_.data();
    uint8_t writeFlag_ = 0;

    Sound background_{.level = quietRoom, .lines = flatLines()};
    bool comfortNoise_ = false;

    enum { PostUnquantise, PostDecode };
    CodecHook points_[2] = {{ZPR_HOOK_POST_UNQUANTISE}, {ZPR_HOOK_POST_DECODE}};
    CodecVariable variables_[6] = {
        {ZPR_VAR_PITCH, current_.end.pitch}, {ZPR_VAR_WRITE_FLAG, writeFlag_}, {ZPR_VAR_MIN_PITCH, shortestPeriod},
        {ZPR_VAR_MAX_PITCH, longestPeriod},  {ZPR_VAR_FRAME_LENGTH, length},   {ZPR_VAR_RATE, rate},
    };
    Hooks hooks_{points_, variables_};
};

} // namespace vocoder
