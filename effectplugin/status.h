// The plug-in's own result codes. A host sees them as the secondary code of a toolkit error.
#pragma once

#include <cstdint>

namespace mimons {

using Status = uint16_t;

constexpr Status MIMNERR_NOT_DONE = 1;        // a codec variable is out of reach, or a hook has nothing to do
constexpr Status MIMNERR_NO_RESOURCES = 6000; // no memory, or the codec refuses a callback
constexpr Status MIMNERR_BAD_CONTEXT = 6100;  // no codec context, or none that the service is attached to
constexpr Status MIMNERR_NOT_A_DECODER = 6115;
constexpr Status MIMNERR_PITCH_RANGE = 6165;
constexpr Status MIMNERR_OTHER_PITCH_MODE = 6180;
constexpr Status MIMNERR_CODEC_CLASS = 6500;
constexpr Status MIMNERR_CODEC_TOO_OLD = 6501;
constexpr Status MIMNERR_CODEC_TOO_NEW = 6502;
constexpr Status MIMNERR_PITCH_ATTACHMENT = 6503;
constexpr Status MIMNERR_FAMILY_INDEX = 6600;
constexpr Status MIMNERR_EFFECT_INDEX = 6601;
constexpr Status MIMNERR_UNKNOWN_EFFECT = 6602;

} // namespace mimons
