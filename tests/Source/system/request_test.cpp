// The checks of a parameter block, the life of a request instance, and what reaches the host from one.
#include "Source/SHARED/zelhndl.h"
#include "tests/Source/system/system_test.h"

#include <cmath>

namespace zpk {
namespace {

using testing::FieldsAre;

constexpr uint32_t pcmWav = 0x10100;
constexpr uint32_t codedWav = 0x10101;
constexpr uint32_t pcmRaw = 0x20100;
constexpr uint32_t codedRaw = 0x20101;
constexpr uint32_t codedStream = 0x21101;

TEST(Validation, AppliesItsRulesInOrder)
{
    const struct {
        SONDREL_DATA block;
        Status result;
        uint32_t secondary;
    } cases[] = {
        {{.dwInputType = codedRaw, .hZelInstance = inaccessible<ZEL_INSTANCE>()}, 162},
        {{.dwInputType = codedRaw, .fWarpedLengthFactor = 9}, 178},
        {{.dwInputType = codedRaw, .dwCodecClassID = 7}, 0},
        {{.dwInputType = codedStream}, 0},
        {{.dwInputType = codedWav, .dwCodecClassID = 7}, 170, 7},
        {{.dwInputType = pcmWav, .fRelativePitch = 99, .fWarpedLengthFactor = 9, .dwCodecClassID = 7}, 0},

        {{.dwInputType = codedWav, .fRelativePitch = 24, .fWarpedLengthFactor = 5}, 0},
        {{.dwInputType = codedWav, .fRelativePitch = -24, .fWarpedLengthFactor = 0.2F}, 0},
        {{.dwInputType = codedWav, .fRelativePitch = 99, .fWarpedLengthFactor = 5.0000005F}, 119},
        {{.dwInputType = codedWav, .fWarpedLengthFactor = NAN}, 119},
        {{.dwInputType = codedWav, .fWarpedLengthFactor = 0.19F}, 120},
        {{.dwInputType = codedWav, .fWarpedLengthFactor = -NAN}, 120},
        {{.dwInputType = codedWav, .wPitchMode = 2, .fRelativePitch = 99, .fAbsolutePitch = 70}, 0},
        {{.dwInputType = codedWav, .wPitchMode = 1, .fAbsolutePitch = 400.1F}, 121},
        {{.dwInputType = codedWav, .wPitchMode = 1, .fAbsolutePitch = 69.9F}, 122},
        {{.dwInputType = codedWav, .fRelativePitch = 24.1F}, 123},
        {{.dwInputType = codedWav, .wInputBytesPerSample = 2, .fRelativePitch = -24.1F}, 124},

        {{.dwInputType = codedWav, .wInputBytesPerSample = 3}, 148, 3},
        {{.dwInputType = codedStream, .wInputBytesPerSample = 3}, 150, 3},
        {{.dwInputType = pcmRaw, .wInputBytesPerSample = 3, .wOutputBytesPerSample = 4}, 126, 3},
        {{.dwInputType = pcmRaw}, 135},
        {{.dwInputType = pcmRaw, .wInputBytesPerSample = 1, .wOutputBytesPerSample = 4}, 127, 4},
        {{.dwInputType = pcmRaw, .wInputBytesPerSample = 8, .wOutputBytesPerSample = 16}, 0},
    };
    for (auto [block, result, secondary] : cases) {
        block.wSizeOfSondrelData = sizeof block;
        EXPECT_EQ(validateZelData(&block), result);
        EXPECT_EQ(+block.dwSecondaryReturnCode, secondary) << result;
    }
}

TEST(Validation, LeavesAForeignBlockAloneAndGivesAnUnsetWarpItsDefault)
{
    EXPECT_EQ(validateZelData(inaccessible<SONDREL_DATA>()), 105);
    SONDREL_DATA block{.dwInputType = codedWav, .fWarpedLengthFactor = -0.0F, .dwSecondaryReturnCode = 55};
    EXPECT_EQ(validateZelData(&block), 106);
    EXPECT_EQ(+block.dwSecondaryReturnCode, 55U);

    block.wSizeOfSondrelData = sizeof block;
    EXPECT_EQ(validateZelData(&block), 0);
    EXPECT_EQ(+block.fWarpedLengthFactor, 1);
}

class Instance : public SystemTest {
protected:
    ~Instance() override { zelInstanceFree(instance); }

    void create()
    {
        ASSERT_EQ(start(), 0);
        block.hZPK = handle;
        ASSERT_EQ(zelInstanceCreate(block, instance), 0);
    }

    SONDREL_DATA block{.wSizeOfSondrelData = sizeof(SONDREL_DATA)};
    ZelInstance* instance = nullptr;
};

TEST_F(Instance, HoldsItsBlockUntilItIsFreedAndLeavesTheHostsSystem)
{
    ASSERT_NO_FATAL_FAILURE(create());
    ZelInstance* found = nullptr;
    EXPECT_EQ(zelInstanceFromBlock(&block, found), 0);
    EXPECT_EQ(found, instance);

    EXPECT_EQ(zelInstanceFree(instance), 0);
    EXPECT_EQ(zelInstanceFree(instance), 195);
    EXPECT_EQ(zelInstanceFromBlock(&block, found), 195);
    EXPECT_EQ(+block.hZelInstance, nullptr);
    EXPECT_EQ(+block.hZPK, handle);
}

TEST_F(Instance, StartsASystemOfItsOwnIfTheBlockNamesNone)
{
    for (ZPK_SYSTEM_HANDLE none : {ZPK_SYSTEM_HANDLE{}, inaccessible<ZPK_SYSTEM>()}) {
        block.hZPK = none;
        ASSERT_EQ(zelInstanceCreate(block, instance), 0);
        EXPECT_EQ(zpkSystemValidate(block.hZPK), 0);
        EXPECT_EQ(zelInstanceFree(instance), 0);
        EXPECT_EQ(+block.hZPK, nullptr);
        expectNothingLeft();
    }
}

TEST_F(Instance, RefusesMemoryThatIsNoSystem)
{
    alignas(System) char other[2 * sizeof(System)]{};
    for (char* address : {other, other + 1}) {
        block.hZPK = reinterpret_cast<ZPK_SYSTEM_HANDLE>(address);
        EXPECT_EQ(zelInstanceCreate(block, instance), 181);
        EXPECT_EQ(+block.dwSecondaryReturnCode, 531U);
    }
}

TEST_F(Instance, RecordsItsOwnAllocationFailureInTheSystem)
{
    ASSERT_EQ(start(), 0);
    block.hZPK = handle;
    test::memory::failAfter(0);
    EXPECT_EQ(zelInstanceCreate(block, instance), 435);
    EXPECT_THAT(system().errors, FieldsAre(435, 120, testing::StrEq("SHARED/zelhndl"), testing::_));
    EXPECT_EQ(+block.hZelInstance, nullptr);
}

TEST_F(Instance, ShowsTheHostItsLastFailure)
{
    EXPECT_EQ(errRaiseForData(226, 2, nullptr), 226);
    ASSERT_NO_FATAL_FAILURE(create());
    ZPK_ERROR_INFO info;
    ASSERT_EQ(zpkUtilityGetErrorInfo(block.hZelInstance, &info), 0);
    EXPECT_EQ(info.wCode, 0);
    EXPECT_EQ(info.wCategory, 15);

    const uint32_t line = __LINE__ + 1;
    EXPECT_EQ(errRaiseForData(501, 10041, &block), 501);
    EXPECT_THAT(instance->errors, FieldsAre(501, 10041, testing::HasSubstr("request_test"), line));
    EXPECT_EQ(+block.dwSecondaryReturnCode, 10041U);

    ASSERT_EQ(zpkUtilityGetErrorInfo(block.hZelInstance, &info), 0);
    EXPECT_THAT((std::vector<uint32_t>{info.wCode, info.dwSecondary, info.wNeedToUpdate, info.wCategory}),
                testing::ElementsAre(501, 10041, 3, 2));
    EXPECT_THAT(info.szDeveloperText, testing::HasSubstr("error ID is 10041."));
    EXPECT_THAT(info.szUserText, testing::HasSubstr("codec (10041)."));

    EXPECT_EQ(zpkUtilityGetErrorInfo(reinterpret_cast<ZEL_INSTANCE_HANDLE>(&info), &info), 195);
    EXPECT_EQ(zpkUtilityGetErrorInfo(block.hZelInstance, inaccessible<ZPK_ERROR_INFO>()), ZPKERR_NULL_RESULT);
}

uint16_t ZPK_CALL stopAtTheFirstFrame(uint32_t /*reserved*/, uint32_t status, SONDREL_DATA* block)
{
    EXPECT_EQ(+block->dwStatusCode, status);
    return status == ZELSTATUS_FRAME_DONE ? 7 : 0;
}

TEST_F(Instance, StopsWhenTheCallbackThatItStartedWithSaysSo)
{
    block.lpStatusCallback = stopAtTheFirstFrame;
    ASSERT_NO_FATAL_FAILURE(create());
    block.lpStatusCallback = nullptr;

    EXPECT_EQ(notifyStatus(*instance, ZELSTATUS_COMPRESS_START), 0);
    EXPECT_EQ(notifyStatus(*instance, ZELSTATUS_FRAME_DONE), 514);
    EXPECT_EQ(instance->stopCode, 7);
    EXPECT_EQ(+block.dwSecondaryReturnCode, 7U);
    EXPECT_EQ(instance->errors.code, 0);
}

TEST_F(Instance, NeverCountsTheRemainingInputDownToZero)
{
    ASSERT_NO_FATAL_FAILURE(create());
    const struct {
        uint32_t before, consumed, after;
    } cases[] = {
        {100, 60, 40}, {40, 40, 1}, {1, 60, 1}, {0, 0, 1}, {0xFFFFFFF8, 360, 0xFFFFFE90}, {0x80000000, 1, 0x7FFFFFFF},
    };
    for (const auto& [before, consumed, after] : cases) {
        progressSetRemaining(*instance, before);
        progressAdvance(*instance, consumed);
        EXPECT_EQ(+block.dwInputRemaining, after) << before << " less " << consumed;
    }
}

} // namespace
} // namespace zpk
