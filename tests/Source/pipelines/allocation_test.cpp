// Requests and memory: each allocation may fail, nothing leaks, and frames cost no allocation and no probe.
#include "tests/support/fake_heap.h"
#include "tests/support/fake_memory.h"
#include "tests/support/fake_probe.h"
#include "tests/support/toolkit.h"

#include <gmock/gmock.h>

#include <optional>
#include <set>

namespace test {
namespace {

constexpr size_t frame = 180;

struct Job {
    uint16_t (*call)(SONDREL_DATA*);
    uint32_t from, to;
    std::set<uint16_t> codes; // that some failed allocation must give
};

template <auto init, auto convert, auto release>
uint16_t piecewise(SONDREL_DATA* block)
{
    uint16_t status = init(block);
    if (status == ZPK_OK)
        status = convert(block);
    const uint16_t released = block->hZelInstance != nullptr ? release(block) : uint16_t{ZPK_OK};
    return status != ZPK_OK ? status : released;
}

template <auto call>
uint16_t oneShot(SONDREL_DATA* block)
{
    return call(block);
}

uint16_t inputInfo(SONDREL_DATA* block)
{
    ZPK_INPUT_INFO info{};
    return zpkUtilityGetInputInfo(block, &info);
}

// Every job resamples, primes or reads an embedded effect, and binds both services: all that takes memory.
class Allocations : public testing::Test {
protected:
    Allocations()
    {
        plugin.setup().add(vadService());
        plugin.setup().add(effectService());
        system.emplace();
    }

    void describe(Request& request, uint32_t from, uint32_t to, size_t frames = 6)
    {
        request.lpStatusCallback = nullptr;
        request.setOutput(to);
        if ((from & coded) == 0) {
            request.setInput(from, wavFile(bytesOf(noise(2 * frames * frame + 9)), {.rate = 16000}));
            request.dwCodecClassID = lookAheadClass;
            request.lpMimeon = &effect;
            request.dwMimeonSize = sizeof effect;
            return;
        }
        Request source(*system);
        describe(source, wavFileType, wavFileType | coded, frames);
        ASSERT_EQ(cmpQuistelCompress(&source), ZPK_OK);
        request.setInput(from, source.output());
        request.dwOutputSamplingRate = 11025;
    }

    TestPlugin plugin;
    std::optional<System> system;
    uint16_t effect = firstEffectId;
};

const Job jobs[] = {
    {oneShot<cmpQuistelCompress>,
     wavFileType,
     wavFileType | coded,
     {ZPKERR_ALLOC_INSTANCE, ZPKERR_ALLOC_INPUT_VARS, ZPKERR_ALLOC_FILE, ZPKERR_ALLOC_READ_BUFFER, ZPKERR_ALLOC_ENCODER,
      ZPKERR_CODEC_INIT, ZPKERR_RESAMPLER, ZPKERR_ALLOC_RESAMPLE_BUFFER, ZPKERR_ALLOC_WORK_BUFFER,
      ZPKERR_ALLOC_OUTPUT_VARS, ZPKERR_ALLOC_FLUSH_BUFFER, ZPKERR_ALLOC_WRITE_BUFFER, ZPKERR_ALLOC_FILE_NAME}},
    {oneShot<cmpQuistelCompress>,
     wavFunctionType,
     wavFunctionType | coded,
     {ZPKERR_ALLOC_INPUT_VARS, ZPKERR_ALLOC_STREAM_INPUT, ZPKERR_ALLOC_OUTPUT_VARS, ZPKERR_ALLOC_STREAM_OUTPUT,
      ZPKERR_ALLOC_FLUSH_BUFFER}},
    {piecewise<cmpZelInit, cmpZelConvert, cmpZelFree>,
     wavBufferType,
     wavBufferType | coded,
     {ZPKERR_ALLOC_INPUT_VARS, ZPKERR_ALLOC_OUTPUT_VARS}},
    {oneShot<dcmpQuistelDecompress>,
     wavFileType | coded,
     aiffFileType,
     {ZPKERR_ALLOC_MIMEON, ZPKERR_ALLOC_DECODER, ZPKERR_CODEC_INIT, 1, ZPKERR_ALLOC_RESAMPLE_BUFFER,
      ZPKERR_ALLOC_WORK_BUFFER}},
    {oneShot<dcmpQuistelDecompress>,
     wavFunctionType | coded,
     rawFunctionType,
     {ZPKERR_ALLOC_STREAM_INPUT, ZPKERR_ALLOC_STREAM_OUTPUT}},
    {piecewise<dcmpZelInit, dcmpZelConvert, dcmpZelFree>,
     wavBufferType | coded,
     wavBufferType,
     {ZPKERR_ALLOC_INSTANCE, ZPKERR_NO_MIMEON_PLUGIN}},
    {inputInfo,
     wavFileType | coded,
     rawBufferType,
     {ZPKERR_ALLOC_INSTANCE, ZPKERR_ALLOC_INPUT_VARS, ZPKERR_ALLOC_MIMEON}},
};

TEST_F(Allocations, EachMayFailWithoutALeakALeftoverFileOrAWrongResult)
{
    for (const Job& job : jobs) {
        Request sound(*system);
        describe(sound, job.from, job.to);
        ASSERT_EQ(job.call(&sound), ZPK_OK);

        std::set<uint16_t> codes;
        for (size_t successes = 0;; ++successes) {
            SCOPED_TRACE(testing::Message() << "job " << &job - jobs << ", allocation " << successes);
            Request request(*system);
            describe(request, job.from, job.to);
            const size_t blocks = memory::liveBlocks();
            const int objects = plugin.setup().liveObjects;

            memory::failAfter(successes);
            const uint16_t status = job.call(&request);
            if (!memory::stopFailing())
                break;

            codes.insert(status);
            if (status == ZPK_OK) // it went on without an optional service
                EXPECT_EQ(request.output(), sound.output());
            else
                EXPECT_FALSE(fileExists(request.outputPath()));
            EXPECT_TRUE(request.hZelInstance == nullptr);
            EXPECT_EQ(memory::liveBlocks(), blocks);
            EXPECT_EQ(plugin.setup().liveObjects, objects);
        }
        EXPECT_THAT(codes, testing::IsSupersetOf(job.codes)) << "job " << &job - jobs;
    }
}

TEST_F(Allocations, ARecordThatCannotBeHadIsToldWithItsSize)
{
    const struct {
        const Job& job;
        uint16_t code;
        uint32_t secondary; // the record's size on 32 bits
    } cases[] = {
        {jobs[0], ZPKERR_ALLOC_INPUT_VARS, 184},  {jobs[0], ZPKERR_ALLOC_ENCODER, 476},
        {jobs[0], ZPKERR_ALLOC_OUTPUT_VARS, 124}, {jobs[3], ZPKERR_ALLOC_DECODER, 460},
        {jobs[3], ZPKERR_ALLOC_MIMEON, 0}, // as every failure to read a WAV header
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        std::optional<uint32_t> secondary;
        for (size_t successes = 0; !secondary; ++successes) {
            Request request(*system);
            describe(request, c.job.from, c.job.to);
            memory::failAfter(successes);
            const uint16_t status = c.job.call(&request);
            if (!memory::stopFailing())
                break;
            if (status == c.code)
                secondary = +request.dwSecondaryReturnCode;
        }
        EXPECT_EQ(secondary, c.secondary);
    }
}

TEST_F(Allocations, FramesTakeNoneAndProbeNoPointer)
{
    for (const Job& job : {jobs[0], jobs[3]}) {
        const auto costOf = [&](size_t frames) {
            Request request(*system);
            describe(request, job.from, job.to, frames);
            const size_t before = memory::allocations() + heap::allocations() + probe::calls();
            EXPECT_EQ(job.call(&request), ZPK_OK);
            return memory::allocations() + heap::allocations() + probe::calls() - before;
        };
        EXPECT_EQ(costOf(100), costOf(2));
    }
}

} // namespace
} // namespace test
