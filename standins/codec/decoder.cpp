// Decodes frames at a speaking rate, and makes comfort noise.
#include "decoder.h"

#include "status.h"

#include <cstring>

namespace vocoder {

Decoder::Decoder() : Context(ownKind)
{
    binding = hooks_.binding();
    frame = &outputAddress_;
}

uint16_t Decoder::decode(CodecFrameRequest* request)
{
    if (request == nullptr || request->decode.pcm == nullptr)
        return BadArgument;
    request->decode.samplesProduced = 0;

    if (needsInput()) {
        FramePlace place(request->decode);
        if (!place.valid())
            return OutOfRange;
        if (request->decode.coded == nullptr || !place.fits())
            return ZPRERR_NEED_INPUT;
        takeFrame(place.read());
    }
    while (rendered_ < frameLength && !needsInput()) {
        if (!comfortNoise_)
            place_ = nextPlace();
        render(comfortNoise_ ? background_ : soundAt(place_));
    }
    comfortNoise_ = false;
    deliver(request->decode);
    return ZPR_OK;
}

uint16_t Decoder::needsWholeFrame(uint8_t* flag) const
{
    // Slowed speech still has output to give after the last frame has been read.
    if (flag == nullptr)
        return BadArgument;
    *flag = needsInput() ? 1 : 0;
    return ZPR_OK;
}

uint16_t Decoder::setWarp(float factor)
{
    if (limit(factor, minWarp, maxWarp) != factor)
        return OutOfRange;
    warp_ = factor;
    return ZPR_OK;
}

uint16_t Decoder::getWarp(float* factor) const
{
    if (factor == nullptr)
        return BadArgument;
    *factor = warp_;
    return ZPR_OK;
}

uint16_t Decoder::prepareComfortNoise()
{
    comfortNoise_ = true;
    return ZPR_OK;
}

int Decoder::nextPlace() const
{
    // A step that has just been shortened may end in a frame that has gone by.
    return std::max(place_ + static_cast<int>(0.5F * trackUnits / warp_), 0);
}

void Decoder::takeFrame(uint64_t bits)
{
    start_ = current_.end;
    current_ = unquantise(bits, start_);
    place_ -= trackUnits;
    hooks_.run(points_[PostUnquantise]);
    followBackground();
}

// The background is the quietest sound of late: its level creeps up until some frame lies below it.
void Decoder::followBackground()
{
    constexpr float creep = 1.02F;
    constexpr float faintest = 8;
    constexpr float loudest = 500;
    const Sound& sound = current_.end;
    if (sound.level <= background_.level * creep)
        background_.lines = sound.lines;
    background_.level = limit(std::min(sound.level, background_.level * creep), faintest, loudest);
}

Sound Decoder::soundAt(int place) const
{
    // Hooks may have left any pitch.
    Sound start = start_;
    Sound end = current_.end;
    start.pitch = limit(start.pitch, minPitch, maxPitch);
    end.pitch = limit(end.pitch, minPitch, maxPitch);

    Sound middle = between(start, end, current_.middleProgress);
    middle.level = current_.middleLevel;
    const float halves = 2 * static_cast<float>(place) / trackUnits;
    return halves <= 1 ? between(start, middle, halves) : between(middle, end, halves - 1);
}

void Decoder::render(const Sound& sound)
{
    synthesiser_.render(sound, std::span(output_).subspan(rendered_).first<hopLength>());
    rendered_ += hopLength;
}

void Decoder::deliver(CodecDecodeRequest& request)
{
    const bool complete = rendered_ == frameLength;
    writeFlag_ = complete ? 1 : 0;
    hooks_.run(points_[PostDecode]);
    if (!complete)
        return;
    rendered_ = 0;
    if (writeFlag_ == 0)
        return;
    samples = output_;
    std::memcpy(static_cast<void*>(request.pcm), samples.data(), sizeof samples);
    request.samplesProduced = frameLength;
}

} // namespace vocoder
