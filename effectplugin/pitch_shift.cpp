// The pitch shift's state, its hook and its six operations.
#include "pitch_shift.h"

#include "codec.h"

#include <cmath>

namespace mimons {
namespace {

constexpr CallbackSite postUnquantise{"mimn post unquan callback", ZPR_HOOK_POST_UNQUANTISE, 2};

constexpr double semitoneRatio = 1.0594631f; // the twelfth root of 2
constexpr float maxSemitones = 24;

// Periods are in samples.
struct PitchShift {
    Variable<float> period;
    float rate;
    float longestPeriod;
    float shortestPeriod;

    bool isAbsolute = false;
    float absolutePeriod = 0;
    float semitones = 0;
    double ratio = 1; // of frequencies, for those semitones

    float lowestHertz() const { return rate / longestPeriod; }
    float highestHertz() const { return rate / shortestPeriod; }
};

float shiftedPeriod(const PitchShift& shift, float period)
{
    if (shift.isAbsolute)
        return shift.absolutePeriod;
    return std::fmin(std::fmax(static_cast<float>(period / shift.ratio), shift.shortestPeriod), shift.longestPeriod);
}

Status shiftPitch(PitchShift& shift)
{
    float period = 0;
    if (!shift.period.read(&period))
        return MIMNERR_NOT_DONE;
    period = shiftedPeriod(shift, period);
    if (!shift.period.write(&period))
        return MIMNERR_NOT_DONE;
    return ZPR_OK;
}

template <typename Operation>
Status withPitchShift(const CodecContext* context, Operation operation)
{
    if (!isContext(context))
        return MIMNERR_BAD_CONTEXT;
    if (context->kind != ZPR_CONTEXT_DECODER)
        return MIMNERR_NOT_A_DECODER;
    auto* shift = Codec(*context).find<PitchShift>(postUnquantise);
    return shift != nullptr ? operation(*shift) : MIMNERR_BAD_CONTEXT;
}

// False for a value that is not a number.
bool isWithin(float value, float least, float most)
{
    return value >= least && value <= most;
}

Status answer(float* out, float value)
{
    *out = value;
    return ZPR_OK;
}

} // namespace

bool attachPitchShift(const CodecContext& decoder)
{
    const Codec codec(decoder);
    int16_t rate = 0;
    int16_t longest = 0;
    int16_t shortest = 0;
    if (!codec.read(ZPR_VAR_RATE, rate) || !codec.read(ZPR_VAR_MAX_PITCH, longest) ||
        !codec.read(ZPR_VAR_MIN_PITCH, shortest))
        return false;

    std::unique_ptr<PitchShift> shift(new (std::nothrow) PitchShift{.period = codec.variable<float>(ZPR_VAR_PITCH),
                                                                    .rate = static_cast<float>(rate),
                                                                    .longestPeriod = static_cast<float>(longest),
                                                                    .shortestPeriod = static_cast<float>(shortest)});
    return shift && codec.attach<shiftPitch>(postUnquantise, std::move(shift));
}

Status setRelativePitch(CodecContext* decoder, float semitones)
{
    return withPitchShift(decoder, [=](PitchShift& shift) -> Status {
        if (!isWithin(semitones, -maxSemitones, maxSemitones))
            return MIMNERR_PITCH_RANGE;
        shift.isAbsolute = false;
        shift.semitones = semitones;
        shift.ratio = std::pow(semitoneRatio, semitones);
        return ZPR_OK;
    });
}

Status getRelativePitch(CodecContext* decoder, float* semitones)
{
    return withPitchShift(decoder, [=](const PitchShift& shift) {
        return shift.isAbsolute ? MIMNERR_OTHER_PITCH_MODE : answer(semitones, shift.semitones);
    });
}

Status setAbsolutePitch(CodecContext* decoder, float hertz)
{
    return withPitchShift(decoder, [=](PitchShift& shift) -> Status {
        if (!isWithin(hertz, shift.lowestHertz(), shift.highestHertz()))
            return MIMNERR_PITCH_RANGE;
        shift.isAbsolute = true;
        shift.absolutePeriod = shift.rate / hertz;
        return ZPR_OK;
    });
}

Status getAbsolutePitch(CodecContext* decoder, float* hertz)
{
    return withPitchShift(decoder, [=](const PitchShift& shift) {
        return shift.isAbsolute ? answer(hertz, shift.rate / shift.absolutePeriod) : MIMNERR_OTHER_PITCH_MODE;
    });
}

Status getMinAbsolutePitch(CodecContext* decoder, float* hertz)
{
    return withPitchShift(decoder, [=](const PitchShift& shift) { return answer(hertz, shift.lowestHertz()); });
}

Status getMaxAbsolutePitch(CodecContext* decoder, float* hertz)
{
    return withPitchShift(decoder, [=](const PitchShift& shift) { return answer(hertz, shift.highestHertz()); });
}

} // namespace mimons
