// The last error on Windows.
#include "platform/last_error.h"

#include <windows.h>

namespace platform {

uint32_t lastError()
{
    return GetLastError();
}

Failure kindOf(uint32_t error)
{
    switch (error) {
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return Failure::OutOfMemory;
    case ERROR_ACCESS_DENIED:
        return Failure::AccessDenied;
    case ERROR_FILENAME_EXCED_RANGE:
        return Failure::NameTooLong;
    default:
        return Failure::Other;
    }
}

} // namespace platform
