// Hidden windows on Windows.
#include "platform/message_window.h"

#include <windows.h>

namespace platform {
namespace {

constexpr int dataSlot = 0;

// The module that this code is linked into.
HINSTANCE ownModule()
{
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<const char*>(&ownModule), &module);
    return module;
}

} // namespace

bool registerWindowClass(const char* name, WindowProcedure procedure)
{
    const WNDCLASSA windowClass{.lpfnWndProc = reinterpret_cast<WNDPROC>(reinterpret_cast<void (*)()>(procedure)),
                                .cbWndExtra = sizeof(void*),
                                .hInstance = ownModule(),
                                .lpszClassName = name};
    return RegisterClassA(&windowClass) != 0;
}

void unregisterWindowClass(const char* name)
{
    UnregisterClassA(name, ownModule());
}

Window createWindow(const char* className, void* data)
{
    const HWND window = CreateWindowExA(0, className, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, ownModule(), nullptr);
    if (window != nullptr)
        SetWindowLongPtrA(window, dataSlot, reinterpret_cast<LONG_PTR>(data));
    return window;
}

void destroyWindow(Window window)
{
    // The data goes first: a window cannot be destroyed from another thread, and would then outlive it.
    SetWindowLongPtrA(static_cast<HWND>(window), dataSlot, 0);
    DestroyWindow(static_cast<HWND>(window));
}

void* windowData(Window window)
{
    return reinterpret_cast<void*>(GetWindowLongPtrA(static_cast<HWND>(window), dataSlot));
}

intptr_t defaultWindowProcedure(Window window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return DefWindowProcA(static_cast<HWND>(window), message, wParam, lParam);
}

uint32_t dispatchMessages(uint32_t timeoutMs)
{
    MsgWaitForMultipleObjectsEx(0, nullptr, timeoutMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    uint32_t delivered = 0;
    for (MSG message; PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) != FALSE; ++delivered)
        DispatchMessageA(&message);
    return delivered;
}

} // namespace platform
