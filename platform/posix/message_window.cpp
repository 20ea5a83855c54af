// Hidden windows for POSIX systems: a list of them per thread, each with its waiting messages.
#include "platform/posix/message_queue.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <new>
#include <string_view>
#include <thread>

namespace platform {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

struct WindowClass {
    std::string_view name;
    WindowProcedure procedure;
};

struct Message {
    uint32_t id;
    uintptr_t wParam;
    intptr_t lParam;
};

struct WindowRecord {
    Window handle;
    WindowProcedure procedure;
    void* data;
    WindowRecord* next;
    DeviceService service;
    void* device;
    // Posting must not fail, so the room is there from the start: a device's open and close, and each of its buffers.
    std::array<Message, 16> messages;
    size_t messageCount;
};

// Written only as the library is attached and detached.
constinit std::array<WindowClass, 4> windowClasses{};

// Handles are counted, not addresses, so that a stale one never names a newer window.
std::atomic<uintptr_t> lastHandle = 0;

// Newest first.
thread_local WindowRecord* threadWindows = nullptr;

WindowClass* findClass(std::string_view name)
{
    auto* found = std::find_if(windowClasses.begin(), windowClasses.end(),
                               [name](const WindowClass& windowClass) { return windowClass.name == name; });
    return found != windowClasses.end() ? found : nullptr;
}

// The link that points to the window; the null one at the end if there is no such window.
WindowRecord*& linkTo(Window window)
{
    WindowRecord** link = &threadWindows;
    while (*link != nullptr && (*link)->handle != window)
        link = &(*link)->next;
    return *link;
}

milliseconds serveDevices()
{
    milliseconds soonest = notNeeded;
    for (WindowRecord* window = threadWindows; window != nullptr; window = window->next) {
        if (window->service != nullptr)
            soonest = std::min(soonest, window->service(window->device));
    }
    return soonest;
}

// A procedure may create and destroy windows, so the search starts afresh for each message.
bool deliverOne()
{
    WindowRecord* window = threadWindows;
    while (window != nullptr && window->messageCount == 0)
        window = window->next;
    if (window == nullptr)
        return false;

    const Message message = window->messages.front();
    std::shift_left(window->messages.begin(), window->messages.end(), 1);
    --window->messageCount;
    window->procedure(window->handle, message.id, message.wParam, message.lParam);
    return true;
}

} // namespace

bool registerWindowClass(const char* name, WindowProcedure procedure)
{
    WindowClass* vacant = findClass({});
    if (vacant == nullptr || findClass(name) != nullptr)
        return false;
    *vacant = {name, procedure};
    return true;
}

void unregisterWindowClass(const char* name)
{
    if (WindowClass* windowClass = findClass(name))
        *windowClass = {};
}

Window createWindow(const char* className, void* data)
{
    const WindowClass* windowClass = findClass(className);
    if (windowClass == nullptr)
        return nullptr;
    auto* const handle = reinterpret_cast<Window>(++lastHandle);
    auto* window = new (std::nothrow) WindowRecord{handle, windowClass->procedure, data, threadWindows};
    if (window == nullptr)
        return nullptr;
    threadWindows = window;
    return handle;
}

void destroyWindow(Window window)
{
    WindowRecord*& link = linkTo(window);
    if (const WindowRecord* record = link) {
        link = record->next;
        delete record;
    }
}

void* windowData(Window window)
{
    const WindowRecord* record = linkTo(window);
    return record != nullptr ? record->data : nullptr;
}

intptr_t defaultWindowProcedure(Window /*window*/, uint32_t /*message*/, uintptr_t /*wParam*/, intptr_t /*lParam*/)
{
    return 0;
}

void serveWithWindow(Window window, DeviceService service, void* device)
{
    if (WindowRecord* record = linkTo(window)) {
        record->service = service;
        record->device = device;
    }
}

void postMessage(Window window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (WindowRecord* record = linkTo(window)) {
        assert(record->messageCount < record->messages.size());
        record->messages[record->messageCount++] = {message, wParam, lParam};
    }
}

uint32_t dispatchMessages(uint32_t timeoutMs)
{
    const steady_clock::time_point deadline = steady_clock::now() + milliseconds(timeoutMs);
    for (;;) {
        const milliseconds nextService = serveDevices();
        uint32_t delivered = 0;
        while (deliverOne())
            ++delivered;
        const milliseconds left = std::chrono::ceil<milliseconds>(deadline - steady_clock::now());
        if (delivered > 0 || left.count() <= 0)
            return delivered;
        std::this_thread::sleep_for(std::min(nextService, left));
    }
}

} // namespace platform
