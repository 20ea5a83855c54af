// The record window, which encodes what the sound device brings, and frees the request when the device has closed.
// A failure here cannot be returned to the host. It goes into the error record and to the status callback.
#pragma once

#include "platform/message_window.h"

namespace zpk {

intptr_t recordWindowProcedure(platform::Window window, uint32_t message, uintptr_t wParam, intptr_t lParam);

} // namespace zpk
