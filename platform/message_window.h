// Hidden windows, which exist only to receive messages. A window belongs to the thread that created it, and its
// procedure runs only while that thread dispatches messages.
#pragma once

#include <cstdint>

#ifdef _WIN32
#define PLATFORM_CALLBACK __stdcall
#else
#define PLATFORM_CALLBACK
#endif

namespace platform {

// Null is no window. The value of a destroyed window is not used again soon.
using Window = void*;

using WindowProcedure = intptr_t(PLATFORM_CALLBACK*)(Window window, uint32_t message, uintptr_t wParam,
                                                     intptr_t lParam);

// The name must outlive the registration.
bool registerWindowClass(const char* name, WindowProcedure procedure);
void unregisterWindowClass(const char* name);

// Null on failure.
Window createWindow(const char* className, void* data);

// Messages that are still waiting for the window are dropped.
void destroyWindow(Window window);

// Null while the window is being created and once it has been destroyed.
void* windowData(Window window);

// For the messages that a procedure does not handle.
intptr_t defaultWindowProcedure(Window window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// A turn of the calling thread's message loop: sleeps until there is a message or the time is up, delivers what has
// come, and returns how many messages that was.
uint32_t dispatchMessages(uint32_t timeoutMs);

} // namespace platform
