// The folder scan, enumeration and references, with real modules.
#include "platform/modules.h"
#include "tests/codechost/host.h"
#include "tests/support/files.h"

#include <filesystem>

#include <gmock/gmock.h>

namespace zpk {
namespace {

using test::codecService;
using test::TestPlugin;
using testing::ElementsAre;
using testing::IsEmpty;

TEST(Registry, EnumeratesByTypeAndSkipsWhatItCannotUse)
{
    const test::ScratchFolder folder;
    TestPlugin first(folder / "a.sdx");
    first.fail("GetServiceInfo", ZPRERR_EMPTY_SERVICE);
    test::writeFile(folder / "b.sdx", test::Bytes(100, 'x'));
    TestPlugin tooNew(folder / "c.sdx");
    tooNew.setup().interfaceVersion = 5;
    tooNew.takeCalls();
    TestPlugin last(folder / "d.SDX");
    last.offerOnly({test::vadService(), codecService(ZPR_SERVICE_ENCODER, 9)});
    TestPlugin misnamed(folder / "e.sdx.old");
    std::filesystem::create_directory(folder / "f.sdx");
    {
        Host host;
        ASSERT_EQ(host.start(platform::joinPath(folder.path(), "").c_str()), 0);
        EXPECT_THAT(enumerate(host, ZPR_SERVICE_ENCODER), ElementsAre(0x40002, 0x40004, 0x70001));
        EXPECT_THAT(enumerate(host, ZPR_SERVICE_EFFECT), IsEmpty());
        EXPECT_EQ(tooNew.takeCalls(), "ZuvodaQuery ZuvodaUnQuery");
        EXPECT_EQ(first.setup().liveObjects, 1);
    }
    EXPECT_EQ(first.setup().liveObjects + last.setup().liveObjects, 0);
}

TEST(Registry, PassesOverAPlaceWithoutADescriptorOrAWayToDescribeItself)
{
    TestPlugin plugin;
    plugin.setup().services[0].unlisted = true;
    plugin.setup().services[3].withoutInfo = true;
    plugin.setup().add({.unlisted = true}); // a count that takes in the NULL at the end of the list
    Host host;
    ASSERT_EQ(host.start(), 0);
    EXPECT_THAT(enumerate(host, ZPR_SERVICE_ENCODER), ElementsAre(0x40002, 0x40004));
    EXPECT_THAT(enumerate(host, ZPR_SERVICE_DECODER), ElementsAre(0x40001, 0x40005));
    CodecServiceInfo info;
    for (const ServiceHandle service : {0x40000, 0x40003, 0x40006}) {
        uint32_t length = sizeof info;
        EXPECT_EQ(zprServiceGetInfo(host.plugins, ZPR_SERVICE_DECODER, service, &length, &info), 9514);
    }
}

TEST(Registry, TakesAPluginThatGivesNoListForOneWithoutServices)
{
    TestPlugin plugin;
    plugin.setup().withoutList = true;
    Host host;
    ASSERT_EQ(host.start(), 0);
    EXPECT_THAT(enumerate(host, ZPR_SERVICE_ENCODER), IsEmpty());
    EXPECT_THAT(enumerate(host, ZPR_SERVICE_DECODER), IsEmpty());
}

TEST(Registry, FailsOnABrokenPluginOrFolderAndUnloadsWhatItHadLoaded)
{
    const test::ScratchFolder folder;
    EXPECT_EQ(Host().start(folder.path().c_str()), 0);
    EXPECT_EQ(Host().start((folder / "absent").c_str(), false), 9619);
    EXPECT_EQ(Host().start(test::noQueryPluginFolder), 9623);
    EXPECT_EQ(Host().start(test::noUnQueryPluginFolder), 9623);

    TestPlugin good(folder / "a.sdx");
    TestPlugin bad(folder / "b.sdx");
    for (const auto& [operation, successes] : {std::pair{"ZuvodaQuery", 0}, {"GetServiceInfo", 3}}) {
        bad.fail(operation, 4321, successes);
        Host host;
        EXPECT_EQ(host.start(folder.path().c_str()), 4321);
        EXPECT_EQ(host.plugins, nullptr);
        EXPECT_EQ(good.setup().liveObjects, 0);
        EXPECT_EQ(bad.setup().liveObjects, 0);
    }
}

// A plug-in caught part of the way through a copy, before a whole one.
TEST(Registry, SkipsAPartlyCopiedPluginAndGoesOn)
{
    const test::Bytes whole = test::readFile(platform::joinPath(TEST_BIN_DIR, "vocoder.sdx"));
    const test::ScratchFolder folder;
    const TestPlugin good(folder / "b.sdx");
    for (const size_t size : {0, 3, 64, 1000, 4000, 30000, 60000}) {
        SCOPED_TRACE(size);
        test::writeFile(folder / "a.sdx", std::span(whole).first(size));
        Host host;
        ASSERT_EQ(host.start(folder.path().c_str()), 0);
        EXPECT_EQ(host.errors.code, 9627);
        EXPECT_EQ(enumerate(host, ZPR_SERVICE_ENCODER).size(), 3U);
    }
}

// A safe install copies a plug-in under another name and then renames it; the copy is no plug-in until then, however
// much of its name the extension begins.
TEST(Registry, TakesOnlyFilesWhoseNamesEndInThePluginExtension)
{
    const test::Bytes vocoder = test::readFile(platform::joinPath(TEST_BIN_DIR, "vocoder.sdx"));
    for (const bool installed : {false, true}) {
        SCOPED_TRACE(installed);
        const test::ScratchFolder folder;
        for (const char* name : {"vocoder.sdx~", "vocoder.sdxnew", "vocoder.sdx_bak", "vocoder.sdx-old"})
            test::writeFile(folder / name, vocoder);
        if (installed)
            test::writeFile(folder / "vocoder.sdx", vocoder);
        Host host;
        ASSERT_EQ(host.start(folder.path().c_str()), 0);
        EXPECT_EQ(enumerate(host, ZPR_SERVICE_ENCODER).size(), installed ? 1U : 0U);
        EXPECT_EQ(enumerate(host, ZPR_SERVICE_DECODER).size(), installed ? 1U : 0U);
    }
}

TEST(Registry, CallsAPluginBuiltWithAnotherDefaultConventionAsItExpects)
{
    Host host;
    ASSERT_EQ(host.start(test::otherConventionPluginFolder), 0);
    const std::vector<ServiceHandle> services = enumerate(host, ZPR_SERVICE_VAD);
    ASSERT_THAT(services, ElementsAre(0x40000));
    VadServiceInfo info{};
    uint32_t length = sizeof info;
    EXPECT_EQ(zprServiceGetInfo(host.plugins, ZPR_SERVICE_VAD, services[0], &length, &info), 0);
    EXPECT_EQ(info.kind, ZPR_VAD_KIND);
}

TEST(Registry, CopiesARecordCutShortOrFilledUpWithZeros)
{
    TestPlugin plugin;
    plugin.setup().services[2].infoSize = 44;
    plugin.fail("GetServiceInfo", ZPRERR_EMPTY_SERVICE, 4);
    Host host;
    ASSERT_EQ(host.start(), 0);
    CodecServiceInfo info{.classId = 77};
    const auto get = [&](uint32_t type, ServiceHandle service, uint32_t length = sizeof(CodecServiceInfo)) {
        const Status status = zprServiceGetInfo(host.plugins, type, service, &length, &info);
        return status != 0 ? recorded(host.errors) : failure(0, length);
    };

    EXPECT_EQ(get(ZPR_SERVICE_ENCODER, 0x40000, 36), failure(0, 444));
    EXPECT_STREQ(info.versionText, "1.0");
    EXPECT_EQ(info.classId, 77U);
    EXPECT_EQ(get(ZPR_SERVICE_ENCODER, 0x40000), failure(0, 444));
    EXPECT_EQ(get(ZPR_SERVICE_ENCODER, 0x40002), failure(0, 444)); // room for the record of its type
    EXPECT_EQ(info.classId, test::oddBitsClass);
    EXPECT_EQ(info.sampleRate, 0);

    EXPECT_EQ(get(ZPR_SERVICE_ENCODER, 0x40006), failure(9113, 0x40006));
    EXPECT_EQ(get(ZPR_SERVICE_ENCODER, 0x40001), failure(9207, ZPR_SERVICE_ENCODER));
    EXPECT_EQ(get(ZPR_SERVICE_ENCODER, 0x40004), failure(9514, 0));
    EXPECT_EQ(get(ZPR_SERVICE_ENCODER, 0x50000), failure(9106, 5));
}

// The host calls these without asking whether they are there, and would call NULL.
TEST(Registry, PassesOverACodecThatLacksAnOperationTheHostCalls)
{
    const auto encoder = codecService(ZPR_SERVICE_ENCODER, 9);
    const auto decoder = codecService(ZPR_SERVICE_DECODER, 9);
    const struct {
        test::ServiceSetup service;
        size_t slot;
        bool offered;
    } cases[] = {
        {encoder, offsetof(ServiceDescriptor, GetIdentifyFunction), false},
        {encoder, offsetof(CodecDescriptor, GetCodecTags), false},
        {encoder, offsetof(CodecDescriptor, Encode), false},
        {encoder, offsetof(CodecDescriptor, Decode), false},
        {decoder, offsetof(CodecDescriptor, CreateEncoder), false},
        {decoder, offsetof(CodecDescriptor, PrepareComfortNoise), false},
        // These may be missing.
        {decoder, offsetof(ServiceDescriptor, CheckCompatibility), true},
        {decoder, offsetof(CodecDescriptor, CreateExtra), true},
        {decoder, offsetof(CodecDescriptor, BeforeDestroy), true},
    };
    for (const auto& [service, slot, offered] : cases) {
        SCOPED_TRACE(testing::Message() << "slot at " << slot);
        test::ServiceSetup spoilt = service;
        spoilt.withoutSlot = slot;
        TestPlugin plugin;
        plugin.offerOnly({spoilt, service});
        Host host;
        ASSERT_EQ(host.start(), 0);
        const std::vector<ServiceHandle> expected =
            offered ? std::vector<ServiceHandle>{0x40000, 0x40001} : std::vector<ServiceHandle>{0x40001};
        EXPECT_EQ(enumerate(host, service.type), expected);
    }
}

// Each writes its whole record, but claims less.
TEST(Registry, GivesAPluginRoomForTheWholeRecordOfItsType)
{
    for (const uint16_t claimed : {uint16_t{0}, uint16_t{100}}) {
        SCOPED_TRACE(claimed);
        std::vector<test::ServiceSetup> services = {codecService(ZPR_SERVICE_DECODER, 9), test::vadService(),
                                                    test::effectService()};
        for (test::ServiceSetup& service : services) {
            service.infoSize = claimed;
            service.writesWholeRecord = true;
        }
        TestPlugin plugin;
        plugin.offerOnly(services);
        Host host;
        ASSERT_EQ(host.start(), 0);

        CodecServiceInfo codec{};
        uint32_t length = sizeof codec;
        EXPECT_EQ(zprServiceGetInfo(host.plugins, ZPR_SERVICE_DECODER, 0x40000, &length, &codec), 0);
        EXPECT_EQ(length, 444U);
        EXPECT_EQ(codec.classId, 9U);
        EXPECT_STREQ(codec.name, "Test codec 9");
        EXPECT_EQ(codec.maxWarp, 5);

        VadServiceInfo vad{};
        length = sizeof vad;
        EXPECT_EQ(zprServiceGetInfo(host.plugins, ZPR_SERVICE_VAD, 0x40001, &length, &vad), 0);
        EXPECT_EQ(vad.kind, ZPR_VAD_KIND);
        EffectServiceInfo effect{};
        length = sizeof effect;
        EXPECT_EQ(zprServiceGetInfo(host.plugins, ZPR_SERVICE_EFFECT, 0x40002, &length, &effect), 0);
        EXPECT_EQ(effect.kind, ZPR_EFFECT_KIND);
        EXPECT_EQ(length, 302U);
    }
}

TEST(Registry, StaysWhileAReferenceIsOpen)
{
    TestPlugin plugin;
    Host host;
    ASSERT_EQ(host.start(), 0);
    const ServiceDescriptor* descriptor = nullptr;
    ServiceRef* reference = nullptr;
    EXPECT_EQ(zprServiceOpen(host.plugins, 0x40006, &descriptor, &reference), 9113);
    ASSERT_EQ(zprServiceOpen(host.plugins, 0x40001, &descriptor, &reference), 0);
    EXPECT_EQ(descriptor->type, ZPR_SERVICE_DECODER);

    EXPECT_EQ(zprPluginManagerDestroy(&host.plugins), 9506);
    EXPECT_EQ(plugin.setup().liveObjects, 1);
    EXPECT_EQ(zprServiceClose(&reference), 0);
    EXPECT_EQ(zprServiceClose(&reference), 9114);
    EXPECT_EQ(plugin.setup().liveObjects, 1); // what the service made may outlive the reference
    EXPECT_EQ(zprPluginManagerDestroy(&host.plugins), 0);
    EXPECT_EQ(plugin.setup().liveObjects, 0);
}

} // namespace
} // namespace zpk
