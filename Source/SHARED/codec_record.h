// What the encoder wrapper and the decoder wrapper have in common: a codec instance and its voice effects.
#pragma once

#include "Source/SHARED/errors.h"
#include "codechost/attached_service.h"

namespace zpk {

// A frame request has 16 bits for a size plus one, and the top value is not used.
constexpr uint32_t largestCodedBuffer = UINT16_MAX - 2;

struct CodecRecord {
    uint32_t magic;
    ZelInstance* instance; // the request; failures are recorded there, with the service's code as secondary code
    CodecInstance* codec;  // null after a failed creation
    CodecServiceInfo info;
    EffectInstance* effects; // null unless a voice-effect service has accepted the codec
};

// Raises `code` if a service has failed.
Status codecResult(CodecRecord& record, Status serviceStatus, Status code, SourcePlace place = SourcePlace::here());

// Makes the codec instance on the best service of the class, and binds voice effects to it if there are any.
Status codecOpen(CodecRecord& record, uint32_t classId, bool encode);

// Releases the codec instance and every service bound to it.
void codecClose(CodecRecord& record);

Status codecApplyMimeon(CodecRecord& record, const void* effectData);
Status codecGetCurrentEnergyLevel(CodecRecord& record, uint8_t* level);

// Zeros throughout, which initialising one member of the union would not promise.
inline CodecFrameRequest emptyFrameRequest()
{
    CodecFrameRequest request;
    zprMemFill(&request, 0, sizeof request);
    return request;
}

// The bytes that so many 16-bit samples per channel take.
constexpr uint32_t pcmBytes(const CodecServiceInfo& info, uint32_t frames)
{
    return frames * info.channels * uint32_t{sizeof(int16_t)};
}

// The fewest coded frames of the greatest size that end on a byte boundary: 1 to 8.
constexpr uint32_t framesPerAlignedGroup(const CodecServiceInfo& info)
{
    uint32_t frames = 1;
    while (frames * info.maxBitsPerFrame % 8 != 0)
        ++frames;
    return frames;
}

} // namespace zpk
