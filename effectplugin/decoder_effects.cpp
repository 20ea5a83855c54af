// What each effect does to a decoder's samples, and the hook that does it.
#include "decoder_effects.h"

#include "codec.h"
#include "sample_effects.h"

#include <algorithm>

namespace mimons {
namespace {

constexpr CallbackSite postDecode{"mimn post decode callback", ZPR_HOOK_POST_DECODE, effectPriority};

struct DecoderRow {
    EffectId id;
    SampleRoutine routine;
    SampleSettings settings;
};

// clang-format off
constexpr DecoderRow rows[] = {
    //                   hertz  depth  delay  feedback  delayed  direct  input  output
    {107, ringModulate, {450}},
    {108, ringModulate, {200}},
    {109, ringModulate, {79}},
    {406, ringModulate, {50}},
    {704, ringModulate, {120}},
    {705, ringModulate, {500}},
    {201, flange,       {0.01f, 10,    80,    -0.9f,    0.7f,    0.3f,   0.4f,  2.0f}},
    {202, flange,       {7.3f,  3,     128,   0.92f,    0.999f,  0.001f, 0.2f,  2.0f}},
    {203, flange,       {0.01f, 10,    80,    0.9f,     0.7f,    0.3f,   0.25f, 2.0f}},
    {204, flange,       {0.01f, 10,    80,    -0.9f,    0.7f,    0.3f,   0.4f,  2.0f}},
    {301, echo,         {0,     0,     450,   0.4f,     0.5f,    0.5f,   0.35f, 2.5f}},
    {302, echo,         {0,     0,     1900,  0.5f,     0.5f,    0.5f,   0.8f,  2.5f}},
    {303, echo,         {0,     0,     7,     0.67f,    0.5f,    0.5f,   0.9f,  1.5f}},
    {304, echo,         {0,     0,     1400,  0.2f,     0.6f,    0.4f,   0.9f,  1.5f}},
    {305, echo,         {0,     0,     1000,  0.6f,     0.6f,    0.4f,   0.7f,  2.0f}},
    {601, chorus,       {1.6f,  150,   300}},
    {602, chorus,       {1.6f,  150,   300}},
    {603, chorus,       {0.6f,  125,   250}},
    {604, chorus,       {1.6f,  150,   300}},
    {605, chorus,       {0.6f,  125,   250}},
};
// clang-format on

static_assert(std::ranges::all_of(rows, [](const DecoderRow& row) {
    return row.settings.depth <= row.settings.delay && row.settings.ringLength() <= DelayLine::capacity;
}));

struct DecoderEffects {
    const CodecContext& context;
    Variable<uint8_t> writeFlag;
    uint16_t frameLength;
    SampleRoutine routine = nullptr;
    SampleState samples;
};

Status changeSamples(DecoderEffects& state)
{
    uint8_t isForOutput = 1;
    if (!state.writeFlag.read(&isForOutput))
        return MIMNERR_NOT_DONE;
    if (isForOutput != 0 && state.routine != nullptr)
        state.routine({*state.context.frame, state.frameLength}, state.samples);
    return ZPR_OK;
}

} // namespace

Status attachDecoderEffects(const CodecContext& decoder)
{
    const Codec codec(decoder);
    uint16_t frameLength = 0;
    if (!codec.read(ZPR_VAR_FRAME_LENGTH, frameLength))
        return MIMNERR_NOT_DONE;
    const auto writeFlag = codec.variable<uint8_t>(ZPR_VAR_WRITE_FLAG);
    std::unique_ptr<DecoderEffects> state(new (std::nothrow) DecoderEffects{decoder, writeFlag, frameLength});
    if (!state || !codec.attach<changeSamples>(postDecode, std::move(state)))
        return MIMNERR_NO_RESOURCES;
    return ZPR_OK;
}

Status detachDecoderEffects(const CodecContext& decoder)
{
    if (!Codec(decoder).remove(postDecode))
        return MIMNERR_BAD_CONTEXT;
    return ZPR_OK;
}

Status selectDecoderEffect(const CodecContext& decoder, EffectId id)
{
    auto* state = Codec(decoder).find<DecoderEffects>(postDecode);
    if (state == nullptr)
        return MIMNERR_BAD_CONTEXT;
    const DecoderRow* row = findEffect(rows, id);
    state->routine = row != nullptr ? row->routine : nullptr;
    if (row != nullptr) {
        state->samples.settings = row->settings;
        state->samples.oscillator.start(row->settings.hertz);
        state->samples.line.setLength(row->settings.ringLength());
    }
    return ZPR_OK;
}

} // namespace mimons
