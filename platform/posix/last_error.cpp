// The last error on POSIX systems.
#include "platform/last_error.h"

#include <cerrno>

namespace platform {

uint32_t lastError()
{
    return static_cast<uint32_t>(errno);
}

} // namespace platform
