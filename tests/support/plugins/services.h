// Shared by the sources of the test plug-in.
#pragma once

#include "tests/support/plugins/setup.h"

namespace test {

// Tells the test of an operation, and returns the failure that it wants, or 0.
inline uint16_t announce(const char* operation)
{
    const PluginSetup& setup = *TestPluginSetup();
    return setup.onCall != nullptr ? setup.onCall(setup.listener, operation) : uint16_t{ZPR_OK};
}

// The same for an operation that hands something out if it succeeds, and for one that takes it back regardless.
inline uint16_t announceCreation(const char* operation)
{
    const uint16_t status = announce(operation);
    TestPluginSetup()->liveObjects += status == ZPR_OK ? 1 : 0;
    return status;
}

inline uint16_t announceRelease(const char* operation)
{
    --TestPluginSetup()->liveObjects;
    return announce(operation);
}

// An operation that only copies a value.
template <typename From, typename To>
uint16_t announceCopy(const char* operation, From from, To* to)
{
    const uint16_t status = announce(operation);
    if (status == ZPR_OK)
        *to = static_cast<To>(from);
    return status;
}

// Descriptors with everything but the common head and GetCodecTags filled in.
CodecDescriptor codecOperations();
VadDescriptor vadOperations();
EffectDescriptor effectOperations();

} // namespace test
