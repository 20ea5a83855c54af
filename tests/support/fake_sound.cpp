// A sound device and hidden windows that a test steps by hand.
#include "tests/support/fake_sound.h"

#include <algorithm>

namespace {

using namespace platform;

// Acts as the sound device and its window for the one FakeSound that the global pointer names. The
// platform calls change its state and put messages in a queue, and the window procedure hears of
// them only when step() or deliver() runs. A block is prepared, then queued, then played or filled
// by a step, and finally returned by a message. Apart from the window class functions and the
// default procedure, the calls need a living FakeSound.
test::FakeSound* fake = nullptr;
std::map<std::string, WindowProcedure> windowClasses;

// The planned number counts down with each call of that name. With 2, two calls succeed and the
// third fails; the count has then gone past 0, so later ones succeed again.
bool fails(const char* call)
{
    const auto failure = fake->failures.find(call);
    return failure != fake->failures.end() && failure->second-- == 0;
}

const SoundMessages& messageIds()
{
    return fake->direction == SoundDirection::Play ? playMessages : recordMessages;
}

// Needs a queue that is not empty, which both callers check.
void returnOldest()
{
    fake->messages.push_back({messageIds().returned, fake->queue.front()});
    fake->queue.pop_front();
}

// A bad handle is refused first and so uses up no planned failure. When a failure is injected the
// action does not run.
template <typename Action>
SoundResult onDevice(const char* call, SoundDevice device, Action action)
{
    if (device.handle != fake || !fake->open)
        return soundBadHandle;
    return fails(call) ? test::FakeSound::injectedResult : action();
}

} // namespace

namespace test {

FakeSound::FakeSound()
{
    fake = this;
}

FakeSound::~FakeSound()
{
    fake = nullptr;
}

void FakeSound::deliver()
{
    while (!messages.empty()) {
        // Taken off the queue before the call, because the procedure may add messages or cause
        // another delivery. Messages added meanwhile are delivered by this same loop.
        const Message message = messages.front();
        messages.pop_front();
        procedure(window, message.id, reinterpret_cast<uintptr_t>(this), reinterpret_cast<intptr_t>(message.header));
    }
}

bool FakeSound::step()
{
    // Comes before the test below, since a handler may queue the first block or start the device.
    deliver();
    if (!running || queue.empty())
        return false;
    WaveHeader& header = *queue.front();
    if (direction == SoundDirection::Play) {
        played.insert(played.end(), header.data, header.data + header.length);
    } else {
        // Here header.recorded counts within the block, while the fake's own recorded runs on
        // through the source. With a source of 10 bytes and blocks of 8, the second block gets 2
        // bytes and 6 zeros.
        for (header.recorded = 0; header.recorded < header.length; ++recorded)
            header.data[header.recorded++] = recorded < source.size() ? source[recorded] : uint8_t{0};
    }
    returnOldest();
    deliver();
    return true;
}

void FakeSound::run()
{
    // A handler that queues every returned block again would keep this going forever, hence the
    // limit.
    for (int steps = 0; steps < 200 && step(); ++steps) {
    }
}

} // namespace test

namespace platform {

bool registerWindowClass(const char* name, WindowProcedure procedure)
{
    return windowClasses.emplace(name, procedure).second;
}

void unregisterWindowClass(const char* name)
{
    windowClasses.erase(name);
}

Window createWindow(const char* className, void* data)
{
    static uintptr_t lastHandle = 0;
    if (fails("window"))
        return nullptr;
    // Handles start at 1, so none equals the null that reports a failure.
    auto* const window = reinterpret_cast<Window>(++lastHandle);
    fake->procedure = windowClasses.at(className);
    fake->windows[window] = data;
    return window;
}

void destroyWindow(Window window)
{
    fake->windows.erase(window);
}

void* windowData(Window window)
{
    return fake->windows.contains(window) ? fake->windows[window] : nullptr;
}

intptr_t defaultWindowProcedure(Window /*window*/, uint32_t /*message*/, uintptr_t /*wParam*/, intptr_t /*lParam*/)
{
    return 0;
}

uint32_t dispatchMessages(uint32_t /*timeoutMs*/)
{
    return fake->step() ? 1 : 0;
}

SoundResult soundOpen(SoundDevice& device, const SoundFormat& format, Window window)
{
    if (fails("open"))
        return test::FakeSound::injectedResult;
    // Must be set before messageIds() is asked below, which picks the play or record messages by
    // it.
    fake->direction = device.direction;
    fake->format = format;
    fake->window = window;
    fake->open = true;
    // Playing begins at once, but recording waits for soundStart().
    fake->running = device.direction == SoundDirection::Play;
    fake->messages.push_back({messageIds().opened, nullptr});
    device.handle = fake;
    return soundOk;
}

SoundResult soundPrepare(SoundDevice device, WaveHeader& header)
{
    return onDevice("prepare", device, [&] { return fake->prepared.insert(&header).second ? soundOk : soundError; });
}

SoundResult soundUnprepare(SoundDevice device, WaveHeader& header)
{
    if (std::find(fake->queue.begin(), fake->queue.end(), &header) != fake->queue.end())
        return soundStillQueued;
    if (fake->open)
        fake->prepared.erase(&header);
    return onDevice("unprepare", device, [] { return soundOk; });
}

SoundResult soundQueue(SoundDevice device, WaveHeader& header)
{
    return onDevice("queue", device, [&] {
        if (!fake->prepared.contains(&header))
            return soundError;
        header.recorded = 0;
        fake->queue.push_back(&header);
        fake->queuedLengths.push_back(header.length);
        return soundOk;
    });
}

SoundResult soundStart(SoundDevice device)
{
    return onDevice("start", device, [] {
        fake->running = true;
        return soundOk;
    });
}

SoundResult soundPause(SoundDevice device)
{
    return onDevice("pause", device, [] {
        fake->running = false;
        return soundOk;
    });
}

SoundResult soundReset(SoundDevice device)
{
    return onDevice("reset", device, [] {
        // The blocks go back unplayed, oldest first. Their messages wait for the next delivery.
        while (!fake->queue.empty())
            returnOldest();
        return soundOk;
    });
}

SoundResult soundClose(SoundDevice device)
{
    return onDevice("close", device, [] {
        // A device with blocks in its queue refuses to close, so the caller has to reset it or let
        // them finish first.
        if (!fake->queue.empty())
            return soundStillQueued;
        fake->open = false;
        ++fake->closes;
        fake->messages.push_back({messageIds().closed, nullptr});
        return soundOk;
    });
}

} // namespace platform
