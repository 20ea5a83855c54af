// The last error on POSIX systems.
#include "platform/last_error.h"

#include <cerrno>

namespace platform {

// Passes errno on as the error number and sorts such numbers into kinds; ask before another call
// can change errno.
uint32_t lastError()
{
    return static_cast<uint32_t>(errno);
}

Failure kindOf(uint32_t error)
{
    switch (error) {
    case ENOMEM:
        return Failure::OutOfMemory;
    case EACCES:
    case EPERM:
        return Failure::AccessDenied;
    case ENAMETOOLONG:
        return Failure::NameTooLong;
    default:
        return Failure::Other;
    }
}

} // namespace platform
