// The last error on Windows.
#include "platform/last_error.h"

#include <windows.h>

namespace platform {

uint32_t lastError()
{
    return GetLastError();
}

} // namespace platform
