// The test plug-in's voice-activity and voice-effect services.
#include "tests/support/plugins/services.h"

#include <cstdlib>
#include <cstring>

namespace test {
namespace {

using Context = CodecContext*;

// Fills in the voice-activity and voice-effect descriptors. The operations ignore their context
// and share one ServiceValues in the plug-in's set-up, so a value set through one context is read
// back through another. They report by name through the announce helpers, and the status that the
// test's hook picks becomes their result; validateEffectData is the exception and answers from the
// id alone. Attaching and handing out effect data raise liveObjects, and detaching and freeing
// lower it.
ServiceValues& values()
{
    return TestPluginSetup()->values;
}

// Serves family and effect records alike. The texts are written before the hook is asked, so they
// are there even if the call then fails. Name and description must be arrays, since sizeof gives
// snprintf the limit at which it cuts them.
template <typename Info>
uint16_t describe(const char* operation, const char* noun, unsigned index, Info* info)
{
    std::snprintf(info->name, sizeof info->name, "%s %u", noun, index);
    std::snprintf(info->description, sizeof info->description, "About %s %u", noun, index);
    return announce(operation);
}

uint16_t getEffectInfo(uint16_t index, MimeonEffectInfo* info)
{
    // With 2 families, effects 0 and 2 fall in family 0 and effect 1 in family 1.
    info->familyIndex = index % familyCount;
    info->dataSize = sizeof(uint16_t);
    return describe("GetEffectInfo", "Effect", index, info);
}

uint16_t getEffectData(uint16_t index, void** data)
{
    if (TestPluginSetup()->withoutEffectData) {
        *data = nullptr;
        // No block goes out, so this is a plain announcement that leaves liveObjects alone.
        return announce("GetEffectData");
    }
    // Asked before allocating, so a failed call leaves no block behind and does not touch the
    // caller's pointer.
    if (const uint16_t status = announceCreation("GetEffectData"))
        return status;
    // Index 2 gives 902. memcpy returns its destination, so the caller receives the new block with
    // the id already in it.
    const auto id = static_cast<uint16_t>(firstEffectId + index);
    *data = std::memcpy(std::malloc(sizeof id), &id, sizeof id);
    return ZPR_OK;
}

// Pairs with the malloc in getEffectData. The count drops even if the hook answers with a failure,
// as the block is gone by then.
uint16_t freeEffectData(void* data)
{
    std::free(data);
    return announceRelease("FreeEffectData");
}

uint16_t idIn(const void* data)
{
    uint16_t id = 0;
    // Copied rather than read through a cast, because a void pointer promises no alignment.
    std::memcpy(&id, data, sizeof id);
    return id;
}

// Accepts 900 to 902 and refuses other ids. The hook neither hears of this nor can make it fail.
uint16_t validateEffectData(const void* data)
{
    return idIn(data) >= firstEffectId && idIn(data) < firstEffectId + effectCount ? uint16_t{ZPR_OK} : pluginRefusal;
}

uint16_t applyEffect(Context /*context*/, const void* data)
{
    // A refused id is not announced, and effectId keeps its last value.
    if (const uint16_t status = validateEffectData(data))
        return status;
    return announceCopy("ApplyEffect", idIn(data), &values().effectId);
}

} // namespace

// clang-format off
VadDescriptor vadOperations()
{
    return {
        .AttachContext = [](Context) { return announceCreation("AttachVad"); },
        .DetachContext = [](Context) { return announceRelease("DetachVad"); },
        .SetSilenceWindow = [](Context, uint32_t in) {
            return announceCopy("SetSilenceWindow", in, &values().silenceWindow); },
        .GetSilenceWindow = [](Context, uint16_t* out) {
            return announceCopy("GetSilenceWindow", values().silenceWindow, out); },
        .SetVoiceTriggerLevel = [](Context, uint32_t in) {
            // The host passes 32 bits but the field holds 8, so the cast in announceCopy keeps the
            // low byte: 300 is stored, and read back, as 44.
            return announceCopy("SetVoiceTriggerLevel", in, &values().triggerLevel); },
        .GetVoiceTriggerLevel = [](Context, uint8_t* out) {
            return announceCopy("GetVoiceTriggerLevel", values().triggerLevel, out); },
        .GetVoiceState = [](Context, uint16_t* out) {
            // No operation here writes voiceState, so this reports what the test put in the
            // set-up.
            return announceCopy("GetVoiceState", values().voiceState, out); },
        .SetAGCReferenceLevel = [](Context, uint32_t in) {
            return announceCopy("SetAGCReferenceLevel", in, &values().agcLevel); },
        .GetAGCReferenceLevel = [](Context, uint8_t* out) {
            return announceCopy("GetAGCReferenceLevel", values().agcLevel, out); },
        .SetRecordLevelChange = [](Context, int16_t in) {
            return announceCopy("SetRecordLevelChange", in, &values().recordLevelChange); },
        .GetRecordLevelChange = [](Context, int16_t* out) {
            return announceCopy("GetRecordLevelChange", values().recordLevelChange, out); },
    };
}

EffectDescriptor effectOperations()
{
    return {
        .AttachContext = [](Context) { return announceCreation("AttachEffect"); },
        .DetachContext = [](Context) { return announceRelease("DetachEffect"); },
        .GetEffectCounts = [](uint16_t* effects, uint16_t* families) {
            *families = familyCount;
            // The family count is already written when the hook is asked; the effect count follows
            // only on success.
            return announceCopy("GetEffectCounts", effectCount, effects); },
        .GetFamilyInfo = [](uint16_t index, MimeonFamilyInfo* info) {
            return describe("GetFamilyInfo", "Family", index, info); },
        .GetEffectInfo = getEffectInfo,
        .GetEffectData = getEffectData,
        .FreeEffectData = freeEffectData,
        .ValidateEffectData = validateEffectData,
        .ApplyEffect = applyEffect,
        .SetRelativePitch = [](Context, float in) {
            return announceCopy("SetRelativePitch", in, &values().relativePitch); },
        .GetRelativePitch = [](Context, float* out) {
            return announceCopy("GetRelativePitch", values().relativePitch, out); },
        .SetAbsolutePitch = [](Context, float in) {
            return announceCopy("SetAbsolutePitch", in, &values().absolutePitch); },
        .GetAbsolutePitch = [](Context, float* out) {
            return announceCopy("GetAbsolutePitch", values().absolutePitch, out); },
        .GetMinAbsolutePitch = [](Context, float* out) {
            // The two limits are only reported. SetAbsolutePitch does not compare its value with
            // them.
            return announceCopy("GetMinAbsolutePitch", minPitchHertz, out); },
        .GetMaxAbsolutePitch = [](Context, float* out) {
            return announceCopy("GetMaxAbsolutePitch", maxPitchHertz, out); },
    };
}
// clang-format on

} // namespace test
