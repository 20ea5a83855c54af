// The operating system's own code for a failure.
#pragma once

#include <cstdint>

namespace platform {

// Why the calling thread's last platform call failed. Meaningless after one that succeeded.
uint32_t lastError();

} // namespace platform
