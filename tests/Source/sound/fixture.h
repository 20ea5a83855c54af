// A request on the fake sound device, through the toolkit's exports.
#pragma once

#include "platform/library_entry.h"
#include "tests/support/fake_memory.h"
#include "tests/support/fake_sound.h"
#include "tests/support/toolkit.h"

#include <gmock/gmock.h>

namespace test {

constexpr uint32_t deviceResult = FakeSound::injectedResult;

// However the request went, it must have left nothing behind when this goes.
struct SoundRig {
    FakeSound device;
    TestPlugin plugin;
    System system;
    Request request{system};
    size_t blocksBefore = memory::liveBlocks();

    std::vector<uint32_t> heard;                       // every status but those of frames
    std::vector<std::pair<uint16_t, uint32_t>> errors; // code and secondary code, at each status of failure
    std::function<uint16_t(size_t frames)> onFrame;    // gives the callback's result
    size_t frames = 0;
    bool callbackDispatches = false; // as one does that shows a message box

    SoundRig()
    {
        EXPECT_TRUE(platform::onLibraryAttach());
        request.onStatus = [this](uint32_t status) -> uint16_t {
            if (callbackDispatches)
                device.run();
            if (status == ZELSTATUS_FRAME_DONE)
                return ++frames, onFrame ? onFrame(frames) : 0;
            heard.push_back(status);
            if (status == ZELSTATUS_PLAYBACK_ERROR || status == ZELSTATUS_RECORD_ERROR || status == ZPKERR_PLAY_WRITE) {
                ZPK_ERROR_INFO info{};
                zpkUtilityGetErrorInfo(request.hZelInstance, &info);
                errors.emplace_back(+info.wCode, +info.dwSecondary);
            }
            return 0;
        };
    }

    ~SoundRig()
    {
        device.deliver();
        EXPECT_TRUE(request.hZelInstance == nullptr);
        EXPECT_TRUE(device.isReleased());
        EXPECT_EQ(device.closes, device.window != nullptr ? 1 : 0);
        EXPECT_EQ(memory::liveBlocks(), blocksBefore);
        platform::onLibraryDetach();
    }
};

using Statuses = std::vector<uint32_t>;
using Errors = std::vector<std::pair<uint16_t, uint32_t>>;

} // namespace test
