// The choice of a codec service, binding, and running out of memory on the way.
#include "platform/bytes.h"
#include "tests/codechost/host.h"
#include "tests/support/fake_heap.h"

#include <set>

#include <gmock/gmock.h>

namespace zpk {
namespace {

using test::TestPlugin;

// One service that choose() puts up. Its figure serves as quality and as both costs, so a case
// reads the same under each criterion. A case spells out only what differs from the defaults: {9,
// 5} is figure 9 with interface version 5.
struct Offer {
    float figure; // all three of them
    uint16_t interfaceVersion = 4;
    std::string_view versionText = "1.0";
};

// The place of the chosen offer, or the failure.
uint32_t choose(Criterion criterion, const std::vector<Offer>& offers)
{
    TestPlugin plugin;
    plugin.offerOnly({test::codecService(ZPR_SERVICE_ENCODER, test::oddBitsClass)});
    for (const Offer& offer : offers) {
        test::ServiceSetup service = test::codecService(ZPR_SERVICE_ENCODER, test::losslessClass);
        // The odd-bits service is already there, so serviceCount is 1 at the first offer, which
        // gets key 0, and the second gets key 1. The key that comes back from the selection is
        // thus the offer's place in the list.
        service.info.variantKey = plugin.setup().serviceCount - 1U;
        service.info.quality = service.info.encodeCost = service.info.decodeCost = offer.figure;
        service.info.interfaceVersion = offer.interfaceVersion;
        // This copy stops at the field's size and adds no terminator, which lets a long text run
        // right up to the end of the field.
        offer.versionText.copy(service.info.versionText, sizeof service.info.versionText);
        plugin.setup().add(service);
    }
    Host host;
    EXPECT_EQ(host.start(), 0);
    CodecInstance* codec = nullptr;
    if (const Status status = host.select(true, &codec, criterion))
        return status;
    // The codec must be released before the host stops, or the host's leak check would count it.
    // The key can still be read afterwards because info is a member of the host, not of the codec.
    zprCodecInstanceRelease(&codec);
    return host.info.variantKey;
}

TEST(Choice, GoesByTheFigureAmongServicesThatAreNotOutdated)
{
    constexpr auto quality = Criterion::HighestQuality;
    // Equal qualities go to the later service (2, not 1), equal costs to the earlier one (1, not
    // 2). A lone service with cost 32767 or quality -1 is not chosen at all, and the choice ends
    // in 9000.
    EXPECT_EQ(choose(quality, {{1}, {3}, {3}, {2}}), 2U);
    EXPECT_EQ(choose(Criterion::LowestEncodeCost, {{6}, {5}, {5}, {7}}), 1U);
    EXPECT_EQ(choose(Criterion::LowestDecodeCost, {{6}, {4}, {5}}), 1U);
    EXPECT_EQ(choose(Criterion::LowestDecodeCost, {{32767}}), 9000U);
    EXPECT_EQ(choose(quality, {{-1}}), 9000U);

    EXPECT_EQ(choose(quality, {{1}, {9, 5}}), 0U);
    // The version 4 service loses on its figure, 1 against 5, but still makes the version 3
    // service after it outdated, so the 9 is passed over and place 0 stays chosen.
    EXPECT_EQ(choose(quality, {{5, 3}, {1, 4}, {9, 3}}), 0U);
    // The byte 0xE9 has to count as unsigned and so rank above '2', which makes "2.0" outdated.
    // Taken as signed it would rank lowest, and the 9 at place 2 would win.
    EXPECT_EQ(choose(quality, {{5, 4, "1.0"}, {1, 4, "\xE9.0"}, {9, 4, "2.0"}}), 0U);
    const std::string unterminated(34, '9');
    EXPECT_EQ(choose(quality, {{1, 4, unterminated}, {2, 4, unterminated}}), 1U);

    // The unknown criterion is noticed only once there is a service of the class to judge. With no
    // offers the search ends in 9000 first.
    EXPECT_EQ(choose(Criterion{7}, {{1}}), 9211U);
    EXPECT_EQ(choose(Criterion{7}, {}), 9000U);
}

TEST(Choice, FindsAClassByEitherKindOfTag)
{
    TestPlugin plugin;
    Host host;
    ASSERT_EQ(host.start(), 0);
    const auto classOf = [&](uint32_t tag) {
        uint32_t classId = 0;
        const Status status = zprCodecFindClassByTag(host.plugins, tag, &classId);
        // Class and failure share one return value, so one comparison checks either. This works
        // because the classes looked for here differ from the failure codes.
        return status != 0 ? status : classId;
    };
    EXPECT_EQ(classOf(platform::fourcc("TST2")), test::oddBitsClass);
    EXPECT_EQ(classOf(0x7E03), test::lookAheadClass);
    // This tag equals 0x7E03 in its low 16 bits. Not finding it shows that a tag is not cut down
    // to 16 bits before the comparison.
    EXPECT_EQ(classOf(0x17E03), 9000U);
    plugin.fail("GetCodecTags", 4321);
    // The plug-in's own code 4321 does not come through: a plug-in that cannot give its tags
    // counts as one without the class.
    EXPECT_EQ(classOf(0x7E01), 9000U);
}

TEST(Binding, PassesOverUnfitServicesAndIsReleasedBeforeTheCodec)
{
    TestPlugin plugin;
    test::ServiceSetup wrongKind = test::effectService();
    wrongKind.kind = 3;
    for (const auto& service : {wrongKind, test::effectService(), test::effectService(), test::vadService()})
        plugin.setup().add(service);
    Host host;
    ASSERT_EQ(host.start(), 0);
    CodecInstance* codec = nullptr;
    EffectInstance* effect = nullptr;
    VadInstance* vad = nullptr;
    ASSERT_EQ(host.select(true, &codec), 0);

    // One failing check does not end the search: a later effect service is bound and the call
    // returns 0. The error record still keeps the 9628 from the way there. The two references in
    // use are the codec's and the effect's.
    plugin.fail("CheckCompatibility", 6500, 1);
    ASSERT_EQ(host.bind(codec, &effect), 0);
    EXPECT_EQ(recorded(host.errors), failure(9628, 4));
    EXPECT_EQ(host.plugins->references->inUse, 2U);

    // An instance that is released by itself leaves the chain of hooks whole.
    ASSERT_EQ(host.bind(codec, &vad), 0);
    EXPECT_EQ(zprVadInstanceRelease(&vad), 0);
    ASSERT_EQ(host.bind(codec, &vad), 0);

    // Emptying the record leaves only what the release itself causes. The effect and the voice
    // detector are not released here by hand: the codec's release detaches them, the last one
    // bound first, before the encoder is destroyed.
    plugin.takeCalls();
    EXPECT_EQ(zprCodecInstanceRelease(&codec), 0);
    EXPECT_EQ(plugin.takeCalls(), "DetachVad DetachEffect BeforeDestroy DestroyEncoder");
    EXPECT_EQ(host.plugins->references->inUse, 0U);
}

// Once a service has accepted a codec, the host calls these without asking whether they are there.
TEST(Binding, PassesOverAServiceThatLacksAnOperationTheHostCalls)
{
    const struct {
        test::ServiceSetup service;
        size_t slot;
        bool bound;
    } cases[] = {
        {test::vadService(), offsetof(ServiceDescriptor, CheckCompatibility), false},
        {test::vadService(), offsetof(VadDescriptor, AttachContext), false},
        {test::vadService(), offsetof(VadDescriptor, GetRecordLevelChange), false},
        {test::effectService(), offsetof(ServiceDescriptor, CheckCompatibility), false},
        {test::effectService(), offsetof(EffectDescriptor, GetEffectData), false},
        {test::effectService(), offsetof(EffectDescriptor, GetMaxAbsolutePitch), false},
        // These may be missing.
        {test::vadService(), offsetof(ServiceDescriptor, GetIdentifyFunction), true},
        {test::effectService(), offsetof(EffectDescriptor, ValidateEffectData), true},
    };
    for (const auto& [service, slot, bound] : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << service.type << std::dec << " without the slot at " << slot);
        TestPlugin plugin;
        // The slot is named by its offset in the descriptor, so one loop can blank a different
        // function pointer in each case.
        test::ServiceSetup spoilt = service;
        spoilt.withoutSlot = slot;
        plugin.setup().add(spoilt);
        Host host;
        ASSERT_EQ(host.start(), 0);
        CodecInstance* codec = nullptr;
        ASSERT_EQ(host.select(true, &codec), 0);

        // Starting and selecting call the plug-in too, so their calls are dropped first. A refused
        // service must then show no calls: it is turned down before any of its functions runs.
        plugin.takeCalls();
        VadInstance* vad = nullptr;
        EffectInstance* effect = nullptr;
        const Status status = service.type == ZPR_SERVICE_VAD ? host.bind(codec, &vad) : host.bind(codec, &effect);
        EXPECT_EQ(status, bound ? 0 : 9000);
        EXPECT_EQ(plugin.takeCalls().empty(), !bound);
        zprCodecInstanceRelease(&codec);
    }
}

// Enough instances to make the tables grow.
Status startSelectAndBind()
{
    Host host;
    Status status = host.start();
    CodecInstance* codecs[5] = {};
    // After the first failure the remaining steps are skipped, but the release loop still visits
    // all five entries, null ones included, so the codecs made before the failure are given back.
    for (CodecInstance*& codec : codecs) {
        EffectInstance* effect = nullptr;
        VadInstance* vad = nullptr;
        status = status != 0 ? status : host.select(true, &codec);
        status = status != 0 ? status : host.bind(codec, &effect);
        status = status != 0 ? status : host.bind(codec, &vad);
    }
    for (CodecInstance*& codec : codecs)
        zprCodecInstanceRelease(&codec);
    return status;
}

// Fails the first allocation, then the second, and so on, and gives the codes that came of it.
std::set<Status> failEachAllocation(void (*failAfter)(size_t), bool (*stopFailing)())
{
    TestPlugin plugin;
    plugin.setup().add(test::vadService());
    plugin.setup().add(test::effectService());
    std::set<Status> codes;
    for (size_t successes = 0;; ++successes) {
        failAfter(successes);
        // The host is also torn down inside this call, with allocations still failing. Should only
        // the teardown run into a failure, the status would be 0 with failed true, and the
        // comparison below would report it.
        const Status status = startSelectAndBind();
        const bool failed = stopFailing();
        EXPECT_EQ(status != 0, failed) << "allocation " << successes;
        EXPECT_EQ(plugin.setup().liveObjects, 0);
        if (!failed)
            return codes;
        codes.insert(status);
    }
}

TEST(Binding, SurvivesEachAllocationFailingInTurn)
{
    // A set is sorted, so ElementsAre can name the exact codes in rising order. Among them is
    // 9000: a failed allocation can also surface as no service found.
    EXPECT_THAT(failEachAllocation(test::memory::failAfter, test::memory::stopFailing),
                testing::ElementsAre(9000, 9302, 9303, 9304, 9305, 9312, 9317));
    // Listings, paths and, on Linux, semaphores come from operator new.
    EXPECT_THAT(failEachAllocation(test::heap::failAfter, test::heap::stopFailing), testing::Contains(9317));
}

} // namespace
} // namespace zpk
