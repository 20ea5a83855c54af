// Cleaning up a system while a request on the delivered plug-ins is still open.
//
// A refused cleanup leaves the plug-ins loaded in the process for good, so each case runs as a test of its own.
#include "platform/library_entry.h"
#include "tests/support/fake_sound.h"
#include "tests/support/speech/vocoder.h"
#include "tests/support/toolkit.h"

#include <gtest/gtest.h>

namespace test {
namespace {

struct OpenRequest {
    const char* name;
    bool compresses;
    uint32_t output;
    decltype(&dcmpZelInit) start;
};

constexpr OpenRequest openRequests[] = {
    {"Compression", true, rawBufferType | coded, cmpZelInit},
    {"Decompression", false, rawBufferType, dcmpZelInit},
    {"Playback", false, ZELTYPE_LOCATION_SOUND, dcmpQuistelPlay},
};

// A host that cleans up with a request open can only forget the request. What the toolkit could not free stays
// reachable from here, so that the leak check counts it as the host's.
ZEL_INSTANCE_HANDLE forgottenRequest = nullptr;

struct CleanupWithARequestOpen : testing::TestWithParam<OpenRequest> {
    CleanupWithARequestOpen() { EXPECT_TRUE(platform::onLibraryAttach()); }
    ~CleanupWithARequestOpen() override { platform::onLibraryDetach(); }

    FakeSound device;
};

// A decoder context keeps a callback of the voice-effect plug-in until the codec discards the context, which happens
// after the effect instance, and with it the plug-in's last reference, has gone.
TEST_P(CleanupWithARequestOpen, CallsNoPlugInThatItHasUnloaded)
{
    const OpenRequest& open = GetParam();
    const Bytes pcm = bytesOf(tone(200, speechRate, speechRate));
    const Bytes input =
        open.compresses ? pcm : compress(System(TEST_BIN_DIR), vocoderClass, rawBufferType, pcm, rawBufferType | coded);

    System system(TEST_BIN_DIR);
    Request request(system);
    request.setInput(rawBufferType | (open.compresses ? 0 : coded), input);
    request.setOutput(open.output);
    request.dwCodecClassID = vocoderClass;
    ASSERT_EQ(open.start(&request), ZPK_OK);
    ASSERT_TRUE(request.hZelInstance != nullptr);

    forgottenRequest = request.hZelInstance;
    EXPECT_EQ(system.cleanUp(), ZPK_OK);
}

INSTANTIATE_TEST_SUITE_P(, CleanupWithARequestOpen, testing::ValuesIn(openRequests),
                         [](const auto& open) { return std::string(open.param.name); });

} // namespace
} // namespace test
