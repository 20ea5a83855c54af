// The catalogue of codec classes, and the sorted array under it.
#include "Source/SHARED/classes.h"
#include "codechost/binding.h"
#include "tests/Source/system/system_test.h"

#include <limits>

namespace zpk {
namespace {

using testing::ElementsAre;
using testing::FieldsAre;

constexpr uint32_t someClass = 0x7E570005;

test::ServiceSetup encoder(uint32_t classId = someClass, uint32_t variantKey = 0)
{
    test::ServiceSetup service = test::codecService(ZPR_SERVICE_ENCODER, classId);
    service.info.variantKey = variantKey;
    return service;
}

test::ServiceSetup decoder(uint32_t classId = someClass)
{
    return test::codecService(ZPR_SERVICE_DECODER, classId);
}

class Classes : public SystemTest {
protected:
    Status startWith(const std::vector<test::ServiceSetup>& services)
    {
        plugin.offerOnly(services);
        return start();
    }

    ZPK_CODEC_CLASS classAt(uint16_t index)
    {
        ZPK_CODEC_CLASS description{};
        EXPECT_EQ(zpkCodecGetClassInfo(handle, index, &description), 0);
        return description;
    }
};

TEST_F(Classes, DescribesAClassFromAllItsServices)
{
    test::ServiceSetup service = encoder();
    service.info.minBitsPerFrame = 7;
    service.info.averageBitsPerFrame = 54;
    service.info.maxBitsPerFrame = 1'000'000; // times the rate, this is beyond 32 bits
    service.info.classWord1 = 11;
    service.info.classWord2 = 12;
    std::memset(service.info.name, 'n', sizeof service.info.name);
    std::strcpy(service.info.classText, "text");
    ASSERT_EQ(startWith({decoder(), service, test::vadService(), test::effectService()}), 0);

    const ZPK_CODEC_CLASS c = classAt(0);
    EXPECT_EQ(c.szName, std::string(63, 'n'));
    EXPECT_STREQ(c.szDescription, "Lossless, for tests");
    EXPECT_STREQ(c.szClassText, "text");
    EXPECT_THAT((std::vector<uint32_t>{c.dwClassID, c.dwCodec4CC, c.wClassWord1, c.wClassWord2}),
                ElementsAre(someClass, 0x35545354, 11, 12));
    EXPECT_THAT((std::vector<uint32_t>{c.dwSamplingRate, c.wBitsPerSample, c.wChannels, c.wSamplesPerFrame}),
                ElementsAre(8000, 16, 1, 180));
    EXPECT_THAT((std::vector<uint32_t>{c.wConstantRate, c.dwMinBitsPerFrame, c.dwAverageBitsPerFrame,
                                       c.dwMaxBitsPerFrame, c.dwMinBitRate, c.dwAverageBitRate, c.dwMaxBitRate}),
                ElementsAre(0, 7, 54, 1'000'000, 311, 2400, 44'444'444));
    EXPECT_THAT((std::vector<float>{c.fFrameDuration, c.fQuality, c.fEncodeCost, c.fDecodeCost}),
                ElementsAre(22.5F, 1, 2, 3));
    EXPECT_THAT((std::vector<int>{c.wHasVoiceActivity, c.wHasGainControl, c.wNumMimeonFamilies, c.wNumMimeons,
                                  c.wHasWarp, c.wHasAbsolutePitch, c.wHasRelativePitch}),
                ElementsAre(1, 1, 2, 3, 1, 1, 1));
    EXPECT_THAT((std::vector<float>{c.fMinWarp, c.fMaxWarp, c.fNormalWarp, c.fMinAbsolutePitch, c.fMaxAbsolutePitch,
                                    c.fMinRelativePitch, c.fMaxRelativePitch, c.fNormalRelativePitch}),
                ElementsAre(0.2F, 5, 1, 50, 400, -24, 24, 0));

    const EffectCatalogue& catalogue = findClass(system(), someClass)->catalogue;
    EXPECT_STREQ(catalogue.effects[2].name, "Effect 2");
    EXPECT_EQ(*static_cast<uint16_t*>(catalogue.effectData[2]), test::firstEffectId + 2);
    EXPECT_STREQ(catalogue.families[1].name, "Family 1");
}

TEST_F(Classes, ShowsOnlyWhatAClassHas)
{
    test::ServiceSetup plain = decoder(1);
    plain.info.capabilities = 0;
    ASSERT_EQ(startWith({plain, encoder(2), test::vadService(), test::effectService()}), 0);

    const ZPK_CODEC_CLASS decodes = classAt(0);
    EXPECT_THAT((std::vector<int>{decodes.wConstantRate, decodes.wHasVoiceActivity, decodes.wNumMimeons,
                                  decodes.wHasWarp, decodes.wHasRelativePitch}),
                ElementsAre(1, 0, 0, 0, 1));
    EXPECT_THAT((std::vector<float>{decodes.fEncodeCost, decodes.fMaxWarp}), ElementsAre(0, 0));

    const ZPK_CODEC_CLASS encodes = classAt(1);
    EXPECT_THAT((std::vector<int>{encodes.wNumMimeons, encodes.wHasWarp, encodes.wHasRelativePitch}),
                ElementsAre(3, 0, 0));
}

TEST_F(Classes, ListsEachVariantOnceAndInOrder)
{
    constexpr uint32_t highClass = 0x80000001; // ids compare as unsigned
    test::ServiceSetup later = encoder(highClass, 1);
    later.info.encodeCost = 7;
    test::ServiceSetup repeated = later;
    repeated.info.encodeCost = 9;
    ASSERT_EQ(
        startWith({encoder(highClass, 2), encoder(3), later, repeated, decoder(highClass), test::effectService()}), 0);

    EXPECT_EQ(environment.wNumCodecClasses, 2);
    EXPECT_EQ(+classAt(1).fEncodeCost, 7);
    EXPECT_EQ(classAt(1).wNumMimeons, test::effectCount);

    std::vector<int> order;
    for (const ServiceEntry& service : listElements<ServiceEntry>(*system().lists->encoders))
        order.push_back(serviceIndexOf(service.service));
    EXPECT_THAT(order, ElementsAre(1, 2, 0));
    EXPECT_THAT(findClass(system(), highClass)->encoders, FieldsAre(2, 1));
    EXPECT_THAT(findClass(system(), highClass)->decoders, FieldsAre(1, 0));
}

// Nor one that the choice never takes, whose class would then have no service to make its catalogue with.
TEST_F(Classes, NeitherListsNorChoosesACodecThatCannotCodeAFrame)
{
    const std::pair<const char*, void (*)(CodecServiceInfo&)> unusable[] = {
        {"no rate", [](CodecServiceInfo& info) { info.sampleRate = 0; }},
        {"no frame length", [](CodecServiceInfo& info) { info.samplesPerFrame = 0; }},
        {"no sample size", [](CodecServiceInfo& info) { info.bitsPerSample = 0; }},
        {"no bits for a coded frame", [](CodecServiceInfo& info) { info.maxBitsPerFrame = 0; }},
        {"a later interface", [](CodecServiceInfo& info) { info.interfaceVersion = ZPR_INTERFACE_VERSION + 1; }},
        {"no quality", [](CodecServiceInfo& info) { info.quality = std::numeric_limits<float>::quiet_NaN(); }},
        {"less than no quality", [](CodecServiceInfo& info) { info.quality = -1; }},
        {"a decoding cost beyond reckoning", [](CodecServiceInfo& info) { info.decodeCost = 32767; }},
    };
    for (const auto& [fault, spoil] : unusable) {
        SCOPED_TRACE(fault);
        test::ServiceSetup spoiltEncoder = encoder(1);
        spoil(spoiltEncoder.info);
        test::ServiceSetup spoiltDecoder = decoder(1);
        spoil(spoiltDecoder.info);
        EXPECT_EQ(startWith({spoiltEncoder, spoiltDecoder, encoder(3)}), 0);
        EXPECT_EQ(environment.wNumCodecClasses, 1);

        for (const bool encode : {true, false}) {
            if (handle == nullptr)
                break;
            CodecInstance* codec = nullptr;
            CodecServiceInfo info;
            EXPECT_EQ(zprCodecSelect(nullptr, system().codecs, system().plugins, 1, encode, Criterion::HighestQuality,
                                     &codec, &info),
                      ZPRERR_NO_MORE);
        }
        stop();
    }
}

// No choice of the toolkit's asks for the encoding cost, so none that it could give keeps a codec out.
TEST_F(Classes, ListsACodecWhateverItsEncodingCost)
{
    for (const float cost : {32767.0F, 1e9F, std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(cost);
        test::ServiceSetup costly = decoder(1);
        costly.info.encodeCost = cost;
        EXPECT_EQ(startWith({costly}), 0);
        EXPECT_EQ(environment.wNumCodecClasses, 1);
        stop();
    }
}

TEST_F(Classes, AFailingEncoderOrCatalogueFailsTheStart)
{
    plugin.offerOnly({encoder(), test::effectService()});
    const std::pair<const char*, int> failures[] = {{"CreateEncoder", 0}, {"GetEffectCounts", 0}, {"GetEffectInfo", 2},
                                                    {"GetEffectData", 1}, {"GetEffectCounts", 1}, {"GetFamilyInfo", 1}};
    for (const auto& [operation, successes] : failures) {
        SCOPED_TRACE(operation);
        plugin.fail(operation, 6789, successes);
        EXPECT_EQ(start(), 6789);
        expectNothingLeft();
    }
}

TEST_F(Classes, AnEffectServiceThatGivesNoBlockFailsTheStart)
{
    plugin.offerOnly({encoder(), test::effectService()});
    plugin.setup().withoutEffectData = true;
    EXPECT_EQ(start(), ZPKERR_BAD_PLUGIN);
    EXPECT_EQ(handle, nullptr);
    expectNothingLeft();
}

// Binding the effect service asks the codec for its identify function.
TEST_F(Classes, StartsWithoutACodecThatCannotIdentifyItself)
{
    test::ServiceSetup spoilt = encoder(1);
    spoilt.withoutSlot = offsetof(ServiceDescriptor, GetIdentifyFunction);
    ASSERT_EQ(startWith({spoilt, encoder(2), test::effectService()}), 0);
    EXPECT_EQ(environment.wNumCodecClasses, 1);
    EXPECT_EQ(classAt(0).dwClassID, 2U);
    EXPECT_EQ(classAt(0).wNumMimeons, test::effectCount);
}

TEST_F(Classes, GivesNoEffectsToACodecWhoseIdentifyFunctionIsMissing)
{
    test::ServiceSetup spoilt = encoder(1);
    spoilt.identifiesWithNull = true;
    ASSERT_EQ(startWith({spoilt, encoder(2), test::effectService()}), 0);
    ASSERT_EQ(environment.wNumCodecClasses, 2);
    EXPECT_EQ(classAt(0).wNumMimeons, 0);
    EXPECT_EQ(classAt(1).wNumMimeons, test::effectCount);
}

TEST_F(Classes, AFailingDecoderOrPitchRangeOnlyTakesThePitchControlsAway)
{
    plugin.offerOnly({decoder(), test::effectService()});
    for (const char* operation : {"CreateDecoder", "AttachEffect", "GetMaxAbsolutePitch"}) {
        SCOPED_TRACE(operation);
        plugin.fail(operation, 6789);
        ASSERT_EQ(start(), 0);
        EXPECT_EQ(classAt(0).wHasAbsolutePitch, 0);
        EXPECT_EQ(+classAt(0).fMaxRelativePitch, 0);
        stop();
    }
}

TEST_F(Classes, ALaterDecoderWhosePitchRangeCannotBeReadKeepsTheEarlierOne)
{
    test::ServiceSetup later = decoder();
    later.info.variantKey = 1;
    plugin.offerOnly({decoder(), later, test::effectService()});
    plugin.fail("GetMaxAbsolutePitch", 6789, 1);
    ASSERT_EQ(start(), 0);

    const ZPK_CODEC_CLASS c = classAt(0);
    EXPECT_THAT((std::vector<int>{c.wHasAbsolutePitch, c.wHasRelativePitch}), ElementsAre(1, 1));
    EXPECT_THAT((std::vector<float>{c.fMinAbsolutePitch, c.fMaxAbsolutePitch, c.fMinRelativePitch, c.fMaxRelativePitch,
                                    c.fNormalRelativePitch}),
                ElementsAre(50, 400, -24, 24, 0));
}

TEST_F(Classes, AnswersLookUpsAndRefusesBadOnes)
{
    ASSERT_EQ(start(), 0);
    ZPK_CODEC_CLASS description;
    EXPECT_EQ(zpkCodecGetClassInfo(nullptr, 0, &description), 181);
    EXPECT_EQ(zpkCodecGetClassInfo(handle, 3, inaccessible<ZPK_CODEC_CLASS>()), 192);
    EXPECT_EQ(zpkCodecGetClassInfo(handle, 3, &description), 188);
    EXPECT_THAT(system().errors, FieldsAre(188, 3, testing::StrEq("SHARED/apisystem"), testing::Gt(0U)));

    uint32_t id = 0;
    EXPECT_EQ(GetCodecClassIDFromCodec4CC(handle, ZPR_FOURCC('T', 'S', 'T', '2'), &id), 0);
    EXPECT_EQ(id, test::oddBitsClass);
    EXPECT_EQ(GetCodecClassIDFromCodec4CC(handle, ZPR_FOURCC('N', 'O', 'N', 'E'), &id), 310);
    EXPECT_EQ(id, 0U);
    EXPECT_EQ(GetCodecClassIDFromCodec4CC(nullptr, 0, &id), 181);
    EXPECT_EQ(GetCodecClassIDFromCodec4CC(handle, 0, inaccessible<uint32_t>()), ZPKERR_NULL_RESULT);
}

TEST_F(Classes, TheSortedArrayGrowsInOrderAndOutlivesAFailedGrowth)
{
    ASSERT_EQ(start(), 0);
    const CompareFunction compare = [](const void* key, const void* element) {
        return *static_cast<const int*>(key) - *static_cast<const int*>(element);
    };
    SortedList* list = nullptr;
    ASSERT_EQ(listCreate(system(), sizeof(int), 2, compare, list), 0);
    for (const int value : {30, 10, 50, 10, 20, 60, 50, 40})
        ASSERT_EQ(listInsertSorted(system(), &value, *list), 0);

    const int extra = 25;
    test::memory::failAfter(0);
    EXPECT_EQ(listInsertSorted(system(), &extra, *list), 9317);
    const std::span<int> elements = listElements<int>(*list);
    EXPECT_THAT(std::vector(elements.begin(), elements.end()), ElementsAre(10, 20, 30, 40, 50, 60));
    EXPECT_EQ(listFind(&extra, *list), nullptr);
    listFree(system(), list);
}

} // namespace
} // namespace zpk
