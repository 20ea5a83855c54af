// The plug-in's own failures. A host sees them as the secondary code of a toolkit error.
#pragma once

#include <cstdint>

namespace vocoder {

enum Status : uint16_t {
    NoMemory = 7000,
    BadArgument = 7001,  // null, or not something that this codec made
    OutOfRange = 7002,   // a setting, or a place in the bit stream
    NoRoom = 7003,       // the coded buffer cannot take the frame
    ReadOnly = 7004,     // the variable is a constant of the codec
    ForeignCodec = 7005, // the voice-activity service knows this codec's unit of energy only
    NotAttached = 7006,
};

} // namespace vocoder
