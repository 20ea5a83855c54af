// Recording, on a device that the test steps.
#include "tests/Source/sound/fixture.h"

namespace test {
namespace {

struct Recorder : SoundRig {
    Samples source = noise(60000);

    // The callback asks for a stop at that frame, which is not kept.
    explicit Recorder(uint32_t outputType = wavFileType, size_t stopAt = 101)
    {
        device.source = bytesOf(source);
        request.dwInputType = ZELTYPE_LOCATION_SOUND;
        request.dwCodecClassID = losslessClass;
        request.setOutput(outputType | coded, 20000);
        onFrame = [stopAt](size_t frame) -> uint16_t { return frame == stopAt ? 1 : 0; };
    }

    void record()
    {
        EXPECT_EQ(cmpQuistelRecord(&request), 0);
        device.run();
    }

    Samples decoded() const
    {
        return samplesOf(decompress(system, losslessClass, wavFileType | coded, request.output()));
    }

    Samples firstFrames(ptrdiff_t count) const { return {source.begin(), source.begin() + 180 * count}; }
};

TEST(Record, KeepsEverySampleAcrossTheDevicesBuffers)
{
    for (const uint32_t output : {wavFileType, wavFunctionType}) {
        Recorder recorder(output);
        recorder.record();
        EXPECT_EQ(recorder.heard, (Statuses{20, 21}));
        EXPECT_EQ(recorder.decoded(), recorder.firstFrames(100));
        EXPECT_EQ(recorder.device.queuedLengths.front(), 12288U);
        EXPECT_EQ(recorder.device.format.rate, 8000U);
        EXPECT_EQ(recorder.device.format.bitsPerSample, 16);
    }
}

TEST(Record, TakesEightBitSamplesAsUnsignedAndResamples)
{
    Recorder recorder;
    recorder.device.source.assign(100000, 0xC0);
    recorder.request.dwInputType |= ZELTYPE_FORMAT_RAW;
    recorder.request.dwInputSamplingRate = 16000;
    recorder.request.wInputBytesPerSample = 8;
    recorder.record();
    EXPECT_EQ(recorder.device.format.rate, 16000U);
    EXPECT_EQ(recorder.device.format.bitsPerSample, 8);
    const Samples decoded = recorder.decoded();
    ASSERT_EQ(decoded.size(), 18000U);
    EXPECT_THAT(Samples(decoded.begin() + 500, decoded.end()),
                testing::Each(testing::AllOf(testing::Gt(0x3FC0), testing::Lt(0x4040))));
}

TEST(Record, EndsNormallyWhenTheHostsBufferIsFull)
{
    Recorder recorder(wavBufferType, 0);
    recorder.record();
    EXPECT_EQ(recorder.heard, (Statuses{20, 21}));
    EXPECT_EQ(recorder.device.recorded, (2 + 3) * 12288U);
    EXPECT_EQ(+recorder.request.dwSecondaryReturnCode, 238U);
    EXPECT_EQ(recorder.decoded(), recorder.firstFrames((20000 - 74) / 360));
}

TEST(Record, StopsAndDropsItsFileAfterAFailure)
{
    const std::pair<void (*)(Recorder&), uint32_t> cases[] = {
        {[](Recorder& r) { r.plugin.fail("Encode", 4321, 50); }, 502},
        {[](Recorder& r) { r.device.fail("prepare", 2); }, 506},
        {[](Recorder& r) { r.device.fail("queue", 1); }, 508},
        {[](Recorder& r) { r.device.fail("queue", 4); }, 508},
        {[](Recorder& r) { r.device.fail("start"); }, 510},
    };
    for (const auto& [change, code] : cases) {
        Recorder recorder;
        change(recorder);
        recorder.record();
        EXPECT_EQ(recorder.heard, (Statuses{20, 22, 21}));
        EXPECT_EQ(recorder.errors, (Errors{{22, code}}));
        EXPECT_FALSE(fileExists(recorder.request.outputPath()));
    }
}

TEST(Record, IsNotDisturbedByACallbackThatDispatchesMessages)
{
    {
        Recorder recorder;
        recorder.callbackDispatches = true;
        recorder.record();
        EXPECT_EQ(recorder.heard, (Statuses{20, 21}));
        EXPECT_EQ(recorder.decoded(), recorder.firstFrames(100));
    }
    Recorder failing;
    failing.callbackDispatches = true;
    failing.plugin.fail("Encode", 4321, 50);
    failing.record();
    EXPECT_EQ(failing.heard, (Statuses{20, 22, 21}));
}

TEST(Record, ReportsOutputThatCannotBeWrittenOrCompleted)
{
    for (const uint32_t failing : {ZELSTREAM_WRITE, ZELSTREAM_CLOSE}) {
        Recorder recorder(wavFunctionType);
        recorder.request.onOutputMessage = [failing](uint32_t message) -> uint16_t { return message == failing; };
        recorder.record();
        EXPECT_EQ(recorder.heard, (Statuses{20, 22, 21}));
        EXPECT_EQ(recorder.errors, (Errors{{22, 93}}));
    }
}

TEST(Record, KeepsItsFileWhenTheDeviceIsSlowToLetGo)
{
    for (const char* call : {"reset", "unprepare", "close"}) {
        Recorder recorder;
        recorder.device.fail(call);
        recorder.record();
        EXPECT_EQ(recorder.heard, (Statuses{20, 21}));
        EXPECT_EQ(recorder.decoded(), recorder.firstFrames(100));
    }
}

TEST(Record, RefusesAtOnceWhatCannotStartAndCanBeFreedWhileItRuns)
{
    Recorder recorder;
    Request& request = recorder.request;
    EXPECT_EQ(cmpQuistelRecord(nullptr), 105);
    EXPECT_EQ(cmpQuistelCompress(&request), 114);
    recorder.device.fail("window");
    EXPECT_EQ(cmpQuistelRecord(&request), 503);
    recorder.device.fail("open");
    EXPECT_EQ(cmpQuistelRecord(&request), 509);
    EXPECT_EQ(+request.dwSecondaryReturnCode, deviceResult);
    EXPECT_FALSE(fileExists(request.outputPath()));

    EXPECT_EQ(cmpQuistelRecord(&request), 0);
    EXPECT_EQ(cmpQuistelRecord(&request), 162);
    recorder.device.step();
    EXPECT_EQ(cmpZelConvert(&request), 114);
    EXPECT_EQ(cmpZelFree(&request), 0);
    EXPECT_FALSE(fileExists(request.outputPath()));

    request.setInput(rawFileType, bytesOf(recorder.source));
    EXPECT_EQ(cmpQuistelRecord(&request), 114);
}

TEST(Record, SurvivesEachAllocationFailingInTurn)
{
    Recorder recorder(wavBufferType, 0);
    std::set<int> codes;
    for (size_t successes = 0;; ++successes) {
        recorder.device.closes = 0;
        recorder.request.dwOutputPosition = 0;
        memory::failAfter(successes);
        codes.insert(cmpQuistelRecord(&recorder.request));
        const bool failed = memory::stopFailing();
        recorder.device.run();
        ASSERT_EQ(memory::liveBlocks(), recorder.blocksBefore) << successes;
        if (!failed)
            break;
    }
    EXPECT_THAT(codes, testing::IsSupersetOf({405, 408, 410}));
}

} // namespace
} // namespace test
