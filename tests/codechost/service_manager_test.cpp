// Codec, voice-activity and voice-effect instances: the order of their plug-in calls, and what they forward.
#include "tests/codechost/host.h"

#include <gmock/gmock.h>

namespace zpk {
namespace {

using test::TestPlugin;

test::ServiceSetup twoSidedCodec(uint16_t interfaceVersion = 4)
{
    test::ServiceSetup service = test::codecService(ZPR_SERVICE_ENCODER, test::losslessClass);
    service.bothSides = true;
    service.info.interfaceVersion = interfaceVersion;
    return service;
}

TEST(CodecInstance, MakesAndUnmakesItsContextsInOrder)
{
    const struct {
        uint16_t version;
        const char* failing;
        int successes;
        Status status;
        const char* calls;
    } cases[] = {
        {4, "", 0, 0,
         "CreateEncoder AfterCreate CreateDecoder AfterCreate CreateExtra "
         "FreeExtra BeforeDestroy DestroyEncoder BeforeDestroy DestroyDecoder"},
        {3, "", 0, 0, "CreateEncoder CreateDecoder DestroyEncoder DestroyDecoder"},
        {2, "", 0, 9628, ""},
        {4, "CreateEncoder", 0, 4321, "CreateEncoder"},
        {4, "CreateDecoder", 0, 4321, "CreateEncoder AfterCreate CreateDecoder BeforeDestroy DestroyEncoder"},
        {4, "AfterCreate", 1, 4321,
         "CreateEncoder AfterCreate CreateDecoder AfterCreate BeforeDestroy DestroyEncoder BeforeDestroy "
         "DestroyDecoder"},
        {4, "CreateExtra", 0, 0,
         "CreateEncoder AfterCreate CreateDecoder AfterCreate CreateExtra "
         "BeforeDestroy DestroyEncoder BeforeDestroy DestroyDecoder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.calls);
        TestPlugin plugin;
        plugin.offerOnly({twoSidedCodec(c.version)});
        Host host;
        ASSERT_EQ(host.start(), 0);
        plugin.fail(c.failing, 4321, c.successes);
        plugin.takeCalls();
        CodecInstance* codec = nullptr;
        EXPECT_EQ(host.select(true, &codec), c.status);
        EXPECT_EQ(zprCodecInstanceRelease(&codec), c.status == 0 ? 0 : 9123);
        EXPECT_EQ(plugin.takeCalls(), c.calls);
    }
}

TEST(CodecInstance, CarriesFramesThatEndInsideAByteAndRefusesTheSideItLacks)
{
    Host host;
    ASSERT_EQ(host.start(), 0);
    CodecInstance* encoder = nullptr;
    CodecInstance* decoder = nullptr;
    ASSERT_EQ(host.select(true, &encoder, Criterion::HighestQuality, test::oddBitsClass), 0);
    ASSERT_EQ(host.select(false, &decoder, Criterion::HighestQuality, test::oddBitsClass), 0);

    const int16_t pcm[] = {0x0201, 0x0403, -2};
    uint8_t coded[14] = {};
    CodecFrameRequest out{.encode = {.pcm = pcm, .coded = coded, .sizePlusOne = 15, .size = 14}};
    EXPECT_EQ(zprCodecEncode(encoder, &out), 0);
    EXPECT_EQ(zprCodecEncode(encoder, &out), 0);
    EXPECT_THAT(coded, testing::ElementsAre(1, 2, 3, 4, 0xFE, 0xFF, 0x7F, 0x80, 0xC0, 0x00, 0x81, 0xFF, 0xFF, 0x0F));

    int16_t decoded[3] = {};
    CodecFrameRequest in{.decode = {.pcm = decoded, .coded = coded, .position = 6, .partialByte = 6, .size = 14}};
    EXPECT_EQ(zprCodecDecode(decoder, &in), 0);
    EXPECT_THAT(decoded, testing::ElementsAreArray(pcm));
    EXPECT_EQ(zprCodecDecode(decoder, &in), 6155);
    EXPECT_EQ(zprCodecGenerateComfortNoise(decoder, &in), 0);
    EXPECT_THAT(decoded, testing::Each(test::comfortNoiseSample));

    EXPECT_EQ(zprCodecEncode(decoder, &out), 9209);
    EXPECT_EQ(recorded(host.errors), failure(9209, secondaryOf(decoder)));
    EXPECT_EQ(zprCodecSetWarpedLengthFactor(encoder, 2), 9210);
    EXPECT_EQ(recorded(host.errors), failure(9210, secondaryOf(encoder)));
    for (CodecInstance* codec : {encoder, decoder}) {
        uint8_t level = 0;
        EXPECT_EQ(zprCodecGetCurrentEnergyLevel(codec, &level), 0);
        EXPECT_EQ(level, 0x0403 / 128);
        EXPECT_EQ(zprCodecManagerDestroy(&host.codecs), 9509);
        zprCodecInstanceRelease(&codec);
    }
}

struct Attached : testing::Test {
    TestPlugin plugin;
    Host host;
    CodecInstance* codec = nullptr;
    VadInstance* vad = nullptr;
    EffectInstance* effect = nullptr;

    void start(const test::ServiceSetup& service)
    {
        plugin.offerOnly({service, test::vadService(), test::effectService()});
        ASSERT_EQ(host.start(), 0);
        ASSERT_EQ(host.select(service.type == ZPR_SERVICE_ENCODER, &codec), 0);
        plugin.takeCalls();
    }

    void TearDown() override { zprCodecInstanceRelease(&codec); }
};

TEST_F(Attached, TheRecordLevelChangeIsClearedOnlyByAReadThatSucceeds)
{
    start(twoSidedCodec());
    ASSERT_EQ(host.bind(codec, &vad), 0);
    plugin.setup().values.recordLevelChange = -40;
    plugin.fail("GetRecordLevelChange", 4321);
    int16_t change = 0;
    EXPECT_EQ(zprVadGetNewRecordLevel(vad, &change), 4321);
    EXPECT_EQ(zprVadGetNewRecordLevel(vad, &change), 0);
    EXPECT_EQ(change, -40);
    EXPECT_EQ(plugin.setup().values.recordLevelChange, 0);
    EXPECT_EQ(zprVadGetNewRecordLevel(nullptr, &change), 9127);
    EXPECT_EQ(zprVadManagerDestroy(&host.vads), 9511);
}

TEST_F(Attached, VoiceActivityNeedsAnEncoder)
{
    start(test::codecService(ZPR_SERVICE_DECODER, test::losslessClass));
    EXPECT_EQ(host.bind(codec, &vad), 9000);
    EXPECT_EQ(recorded(host.errors), failure(9512, 0));
}

TEST_F(Attached, PitchNeedsADecoder)
{
    start(test::codecService(ZPR_SERVICE_ENCODER, test::losslessClass));
    ASSERT_EQ(host.bind(codec, &effect), 0);
    EXPECT_EQ(zprEffectSetRelativePitch(effect, 3), 9210);
    EXPECT_EQ(recorded(host.errors), failure(9210, secondaryOf(effect)));
    EXPECT_EQ(zprEffectSetRelativePitch(nullptr, 3), 9125);
    EXPECT_EQ(zprEffectManagerDestroy(&host.effects), 9510);
}

TEST_F(Attached, AnEffectGoesToBothContextsAndStopsAtAFailure)
{
    start(twoSidedCodec());
    plugin.fail("AttachEffect", 4321, 1);
    EXPECT_EQ(host.bind(codec, &effect), 9000);
    EXPECT_EQ(plugin.takeCalls(), "GetIdentifyFunction CheckCompatibility AttachEffect AttachEffect DetachEffect");

    ASSERT_EQ(host.bind(codec, &effect), 0);
    plugin.takeCalls();
    plugin.fail("ApplyEffect", 4321, 2);
    EXPECT_EQ(zprEffectApply(effect, &test::firstEffectId), 0);
    EXPECT_EQ(zprEffectApply(effect, &test::firstEffectId), 4321);
    EXPECT_EQ(plugin.takeCalls(), "ApplyEffect ApplyEffect ApplyEffect");
}

} // namespace
} // namespace zpk
