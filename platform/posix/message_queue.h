// The side of hidden windows that devices see. With no thread to work on, a device is served from the message loop.
#pragma once

#include "platform/message_window.h"

#include <chrono>

namespace platform {

constexpr std::chrono::milliseconds notNeeded = std::chrono::milliseconds::max();

// Does what a device needs done now, and tells how soon it must be called again, or notNeeded.
using DeviceService = std::chrono::milliseconds (*)(void* device);

// Both act on a window of the calling thread, and do nothing if there is no such window. A null service ends serving.
void serveWithWindow(Window window, DeviceService service, void* device);
void postMessage(Window window, uint32_t message, uintptr_t wParam, intptr_t lParam);

} // namespace platform
