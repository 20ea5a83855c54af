// What each effect does to an encoder's frames, and the two hooks that do it.
#include "encoder_effects.h"

#include "codec.h"
#include "formant_warp.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace mimons {
namespace {

constexpr CallbackSite postEncode{"mimn post encode callback", ZPR_HOOK_POST_ENCODE, effectPriority};
constexpr CallbackSite postAmplitudes{"mimn post calc res amps callback", ZPR_HOOK_POST_AMPLITUDES, effectPriority};

// Every effect holds the pitch between these.
constexpr float lowestHertz = 65;
constexpr float highestHertz = 500;

// The periods, in samples, between which speakers are taken to range: 500 and 64 Hz at a rate of 8000 Hz.
constexpr float shortestSpokenPeriod = 16;
constexpr float longestSpokenPeriod = 125;

constexpr float alternationHertz = 66.27f; // between the two notes of AlternatePitch

constexpr float clearlyVoiced = 0.65f;
constexpr float faintlyVoiced = 0.25f;
constexpr float pitchScaleStep = 0.05f;

enum Routine {
    NoChange,
    MapPitch, // the whole spoken range into a narrow band, which flattens the intonation
    ScalePitch,
    Unvoice,
    AlternatePitch,
};

constexpr float noWarp = 0;

struct EncoderRow {
    EffectId id;
    Routine routine;
    float warp = noWarp;
    float bandWidth = 0; // hertz
    float bandOffset = 0;
    float pitchScale = 0;
};

constexpr EncoderRow rows[] = {
    {101, MapPitch, noWarp, 30, 165.88f},
    {102, MapPitch, noWarp, 30, 104.41f},
    {103, MapPitch, noWarp, 30, 227.35f},
    {104, MapPitch, 1.45f, 15, 85.0f},
    {105, MapPitch, 0.8794f, 15, 146.47f},
    {106, MapPitch, noWarp, 30, 133.53f},
    {107, MapPitch, noWarp, 30, 188.53f},
    {108, MapPitch, noWarp, 30, 188.53f},
    {109, MapPitch, noWarp, 30, 188.53f},
    {204, MapPitch, noWarp, 30, 110.88f},
    {.id = 401, .routine = ScalePitch, .warp = 1.3f, .pitchScale = 0.4244f},
    {.id = 402, .routine = ScalePitch, .warp = 1.19f, .pitchScale = 0.6495f},
    {.id = 403, .routine = ScalePitch, .warp = 1.06f, .pitchScale = 1.0497f},
    {.id = 404, .routine = ScalePitch, .warp = 0.94f, .pitchScale = 1.7121f},
    {.id = 405, .routine = ScalePitch, .warp = 0.7f, .pitchScale = 4.1989f},
    {.id = 501, .routine = ScalePitch, .warp = 0.64f, .pitchScale = 0.4816f},
    {.id = 502, .routine = ScalePitch, .warp = 1.23f, .pitchScale = 2.95f},
    {.id = 503, .routine = ScalePitch, .warp = 0.82f, .pitchScale = 2.5742f},
    {504, MapPitch, 0.67f, 15, 101.18f},
    {601, MapPitch, noWarp, 30, 133.53f},
    {602, MapPitch, 0.6735f, 15, 101.18f},
    {603, MapPitch, 0.6735f, 15, 101.18f},
    {701, Unvoice, 0.6f},
    {702, Unvoice},
    {703, AlternatePitch},
};

// The pitch of the clearly voiced frames since the effect was selected.
struct MeanPitch {
    double sum = 0;
    double count = 0;

    void add(float hertz)
    {
        const double weight = count == 0 ? 2 : 1; // the first frame steadies the start
        sum += weight * hertz;
        count += weight;
    }
};

struct EncoderEffects {
    Variable<float> voicingVariable;
    Variable<float> energyVariable;
    Variable<float> periodVariable;
    Variable<float> lpcVariable;
    Variable<float> amplitudesVariable;
    float rate;
    size_t lpcOrder;
    size_t harmonics;
    std::unique_ptr<float[]> lpc;
    std::unique_ptr<float[]> amplitudes;
    FormantWarp warp;

    EncoderRow effect{noEffect, NoChange}; // its pitch scale adapts to the speaker
    MeanPitch meanPitch;
    bool lowerNoteIsNext = false;
    float savedEnergy = 0; // from the frame's first hook to its second
};

// Nudges the scale while it would take this speaker beyond the limits, where the intonation would be lost.
void adaptPitchScale(EncoderEffects& state, float voicing, float hertz)
{
    if (!std::isfinite(hertz) || hertz <= 0)
        return;
    MeanPitch& mean = state.meanPitch;
    if (voicing > clearlyVoiced)
        mean.add(hertz);
    if (voicing > faintlyVoiced) {
        const double scaled = (mean.count > 0 ? mean.sum / mean.count : hertz) * state.effect.pitchScale;
        if (scaled < lowestHertz)
            state.effect.pitchScale += pitchScaleStep;
        if (scaled > highestHertz)
            state.effect.pitchScale -= pitchScaleStep;
    }
}

float changedPitch(EncoderEffects& state, float hertz)
{
    const EncoderRow& effect = state.effect;
    const float lowestSpoken = state.rate / longestSpokenPeriod;
    const float highestSpoken = state.rate / shortestSpokenPeriod;
    switch (effect.routine) {
    case MapPitch:
        return effect.bandWidth / (highestSpoken - lowestSpoken) * hertz + effect.bandOffset;
    case ScalePitch:
        return effect.pitchScale * hertz;
    case AlternatePitch:
        return std::exchange(state.lowerNoteIsNext, !state.lowerNoteIsNext) ? lowestSpoken
                                                                            : lowestSpoken + alternationHertz;
    default:
        return hertz;
    }
}

// A pitch that is not a number becomes the lowest.
float limitedPitch(float hertz)
{
    return hertz > lowestHertz ? std::min(hertz, highestHertz) : lowestHertz;
}

Status changeParameters(EncoderEffects& state)
{
    float voicing = 0;
    float energy = 0;
    float period = 0;
    if (!state.voicingVariable.read(&voicing) || !state.energyVariable.read(&energy) ||
        !state.periodVariable.read(&period) || !state.lpcVariable.read(state.lpc.get()))
        return MIMNERR_NOT_DONE;
    if (state.effect.id == noEffect)
        return MIMNERR_NOT_DONE;

    state.savedEnergy = energy;
    const float hertz = state.rate / period;
    adaptPitchScale(state, voicing, hertz);
    period = state.rate / limitedPitch(changedPitch(state, hertz));
    if (state.effect.routine == Unvoice)
        voicing = 0;
    if (state.effect.warp != noWarp && state.lpcOrder == FormantWarp::order)
        state.warp.apply(state.effect.warp, std::span<float, FormantWarp::order>(state.lpc.get(), state.lpcOrder));

    if (!state.voicingVariable.write(&voicing) || !state.periodVariable.write(&period) ||
        !state.lpcVariable.write(state.lpc.get()))
        return MIMNERR_NOT_DONE;
    return ZPR_OK;
}

// A residual measured against the changed pitch and envelope would undo the change, so the envelope alone decides.
Status flattenResidual(EncoderEffects& state)
{
    if (state.effect.id == noEffect || !state.amplitudesVariable.read(state.amplitudes.get()))
        return MIMNERR_NOT_DONE;
    std::fill_n(state.amplitudes.get(), state.harmonics, 1.0f);
    if (!state.energyVariable.write(&state.savedEnergy) || !state.amplitudesVariable.write(state.amplitudes.get()))
        return MIMNERR_NOT_DONE;
    return ZPR_OK;
}

std::unique_ptr<EncoderEffects> createState(const Codec& codec, float rate, size_t lpcOrder, size_t harmonics)
{
    std::unique_ptr<EncoderEffects> state(new (std::nothrow) EncoderEffects());
    if (!state)
        return nullptr;
    state->voicingVariable = codec.variable<float>(ZPR_VAR_VOICING);
    state->energyVariable = codec.variable<float>(ZPR_VAR_RESIDUAL_ENERGY);
    state->periodVariable = codec.variable<float>(ZPR_VAR_PITCH);
    state->lpcVariable = codec.variable<float>(ZPR_VAR_LPC);
    state->amplitudesVariable = codec.variable<float>(ZPR_VAR_AMPLITUDES);
    state->rate = rate;
    state->lpcOrder = lpcOrder;
    state->harmonics = harmonics;
    state->lpc.reset(new (std::nothrow) float[lpcOrder]());
    state->amplitudes.reset(new (std::nothrow) float[harmonics]());
    if (!state->lpc || !state->amplitudes)
        return nullptr;
    return state;
}

} // namespace

Status attachEncoderEffects(const CodecContext& encoder)
{
    const Codec codec(encoder);
    int16_t lpcOrder = 0;
    int16_t rate = 0;
    int16_t harmonics = 0;
    if (!codec.read(ZPR_VAR_LPC_ORDER, lpcOrder) || !codec.read(ZPR_VAR_RATE, rate) ||
        !codec.read(ZPR_VAR_MAX_HARMONICS, harmonics))
        return MIMNERR_NOT_DONE;

    std::unique_ptr<EncoderEffects> state =
        createState(codec, rate, std::max<int16_t>(lpcOrder, 0), std::max<int16_t>(harmonics, 0));
    EncoderEffects* shared = state.get();
    if (!state || !codec.attach<changeParameters>(postEncode, std::move(state)))
        return MIMNERR_NO_RESOURCES;
    if (codec.attachShared<flattenResidual>(postAmplitudes, *shared))
        return ZPR_OK;
    codec.remove(postEncode);
    return MIMNERR_NO_RESOURCES;
}

Status detachEncoderEffects(const CodecContext& encoder)
{
    const Codec codec(encoder);
    if (!codec.remove(postEncode))
        return MIMNERR_BAD_CONTEXT;
    codec.remove(postAmplitudes);
    return ZPR_OK;
}

Status selectEncoderEffect(const CodecContext& encoder, EffectId id)
{
    auto* state = Codec(encoder).find<EncoderEffects>(postEncode);
    if (state == nullptr)
        return MIMNERR_BAD_CONTEXT;
    // An effect without a row does its work in the decoder. Here it gets the pitch limits and the flat residual.
    const EncoderRow* row = findEffect(rows, id);
    state->effect = row != nullptr ? *row : EncoderRow{id, NoChange};
    state->meanPitch = {};
    return ZPR_OK;
}

} // namespace mimons
