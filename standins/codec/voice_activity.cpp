// A voice is anything above the trigger level. Only then do the gain and the advice on the recording level move.
#include "voice_activity.h"

#include "context.h"
#include "status.h"

#include <new>

namespace vocoder {
namespace {

constexpr const char* callbackName = "voice activity";
constexpr uint32_t priority = 100; // ahead of the voice effects, which then work on the levelled speech

bool isEncoder(const CodecContext* context)
{
    return context != nullptr && context->magic == ZPR_CONTEXT_MAGIC && context->kind == ZPR_CONTEXT_ENCODER;
}

CodecCallback* findCallback(const CodecContext* encoder)
{
    return isEncoder(encoder) ? encoder->binding->api->FindCallback(encoder->binding->handle, callbackName) : nullptr;
}

} // namespace

VoiceActivity::VoiceActivity(const CodecApiBinding& codec)
    : api_(*codec.api), energy_(api_.FindVariable(codec.handle, ZPR_VAR_RESIDUAL_ENERGY))
{
}

uint16_t VoiceActivity::attach(CodecContext* encoder)
{
    if (!isEncoder(encoder) || findCallback(encoder) != nullptr)
        return BadArgument;
    const CodecApiBinding& codec = *encoder->binding;
    auto* activity = new (std::nothrow) VoiceActivity(codec);
    if (activity == nullptr)
        return NoMemory;

    const auto run = [](void* self) -> uint16_t {
        static_cast<VoiceActivity*>(self)->onFrame();
        return ZPR_OK;
    };
    const auto destroy = [](void* self) -> uint16_t {
        delete static_cast<VoiceActivity*>(self);
        return ZPR_OK;
    };
    CodecCallback* callback = codec.api->CreateCallback(codec.handle, callbackName, run, destroy, activity);
    if (callback == nullptr) {
        delete activity;
        return NoMemory;
    }
    return codec.api->AttachCallback(codec.api->FindHook(codec.handle, ZPR_HOOK_POST_ENCODE), callback, priority);
}

uint16_t VoiceActivity::detach(CodecContext* encoder)
{
    CodecCallback* callback = findCallback(encoder);
    if (callback == nullptr)
        return NotAttached;
    return encoder->binding->api->RemoveCallback(encoder->binding->handle, callback);
}

VoiceActivity* VoiceActivity::of(CodecContext* encoder)
{
    CodecCallback* callback = findCallback(encoder);
    return callback != nullptr ? static_cast<VoiceActivity*>(encoder->binding->api->GetCallbackData(callback))
                               : nullptr;
}

void VoiceActivity::onFrame()
{
    float energy = 0;
    api_.ReadVariable(energy_, &energy);
    const float level = hostLevel(energy);
    if (level > static_cast<float>(triggerLevel)) {
        voiceState = 1;
        silentFrames_ = 0;
        followSpeech(level);
    } else if (voiceState != 0 && ++silentFrames_ > silenceWindow) {
        voiceState = 0;
    }

    if (referenceLevel == 0)
        gainDb_ = 0;
    energy *= square(fromDecibels(gainDb_));
    api_.WriteVariable(energy_, &energy);
}

void VoiceActivity::followSpeech(float level)
{
    // Quick to rise and slow to fall, the speech level rides on the vowels.
    constexpr float attack = 0.2F;
    constexpr float release = 0.02F;
    speechLevel_ = speechLevel_ == 0 ? level : mix(speechLevel_, level, level > speechLevel_ ? attack : release);

    constexpr uint8_t goodRecordLevel = 200; // leaves 20 dB of headroom
    const float wanted = referenceLevel != 0 ? referenceLevel : goodRecordLevel;
    const float shortfallDb = (wanted - speechLevel_) / levelsPerDecibel;

    constexpr float mostGainDb = 24;
    constexpr float fastestRiseDb = 0.3F; // in a frame
    constexpr float fastestFallDb = 1.5F;
    gainDb_ += limit(limit(shortfallDb, -mostGainDb, mostGainDb) - gainDb_, -fastestFallDb, fastestRiseDb);

    // The advice adds up until the host reads it. Ten decibels too faint asks for half a per cent more in each frame.
    constexpr float closeEnoughDb = 3;
    constexpr float changePerDecibel = 2;
    if (std::abs(shortfallDb) > closeEnoughDb) {
        const float change = static_cast<float>(recordLevelChange) + changePerDecibel * shortfallDb;
        recordLevelChange = static_cast<int16_t>(limit(change, INT16_MIN, INT16_MAX));
    }
}

} // namespace vocoder
