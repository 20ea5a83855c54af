// The operating system's own code for a failure.
#pragma once

#include <cstdint>

namespace platform {

// Why the calling thread's last platform call failed. Meaningless after one that succeeded.
uint32_t lastError();

// The kinds of failure that callers treat apart from the rest.
enum class Failure {
    Other,
    OutOfMemory,
    AccessDenied, // the thing is there, but this process may not have it
    NameTooLong,  // a path longer than the system takes
};

Failure kindOf(uint32_t error);

} // namespace platform
