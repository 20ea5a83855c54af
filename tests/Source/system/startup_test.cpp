// Starting and cleaning up systems.
#include "platform/modules.h"
#include "tests/Source/system/system_test.h"
#include "tests/support/files.h"

#include <limits>
#include <set>

namespace zpk {
namespace {

using Startup = SystemTest;

// Initialization and the later query must describe the toolkit identically, so the loop holds both
// structures to the same values. The unary plus hands the macro a copy of the field's value
// instead of a reference to the field.
TEST_F(Startup, DescribesTheToolkitAtStartAndOnRequest)
{
    ASSERT_EQ(start(), 0);
    ZPK_SYSTEM_ENVIRONMENT again;
    ZPK_SYSTEM_PREPARE(&again);
    ASSERT_EQ(zpkSystemGetEnvironment(handle, &again), 0);
    for (const ZPK_SYSTEM_ENVIRONMENT& filled : {environment, again}) {
        EXPECT_EQ(+filled.dwVersion, 0x00010006U);
        EXPECT_EQ(+filled.dwCompatibility, 0x00010000U);
        EXPECT_EQ(filled.wNumCodecClasses, 3);
        EXPECT_STREQ(filled.szDescription, "ZPK for Win32 v1.6.1.0");
        EXPECT_EQ(filled.wScanMode, 0);
    }
}

TEST_F(Startup, RefusesBadArguments)
{
    EXPECT_EQ(zpkSystemInitialize(inaccessible<ZPK_SYSTEM_HANDLE>(), &environment), 185);
    // The handle starts out non-null so that the null found below proves that a refused start
    // clears it. The fixture's destructor relies on that too, because stop() would otherwise try
    // to clean up this address.
    handle = inaccessible<ZPK_SYSTEM>();
    EXPECT_EQ(zpkSystemInitialize(&handle, inaccessible<ZPK_SYSTEM_ENVIRONMENT>()), 186);
    EXPECT_EQ(handle, nullptr);

    // The size is one byte too large and all other fields are zero, so a version still at 0 shows
    // that the refusal wrote no description.
    ZPK_SYSTEM_ENVIRONMENT wrongSize{.dwSize = sizeof wrongSize + 1};
    EXPECT_EQ(zpkSystemInitialize(&handle, &wrongSize), 187);
    EXPECT_EQ(+wrongSize.dwVersion, 0U);

    ASSERT_EQ(start(), 0);
    EXPECT_EQ(zpkSystemGetEnvironment(handle, nullptr), 186);
    // Initialization answers 186 to this same unreadable address. The query gives 186 for null
    // alone and 187 here, as for a wrong size.
    EXPECT_EQ(zpkSystemGetEnvironment(handle, inaccessible<ZPK_SYSTEM_ENVIRONMENT>()), 187);
    EXPECT_EQ(zpkSystemGetEnvironment(handle, &wrongSize), 187);

    // stop() leaves the handle null, so the next two calls see a null handle (181), while the last
    // one gets no pointer to a handle at all (185).
    stop();
    EXPECT_EQ(zpkSystemGetEnvironment(handle, &environment), 181);
    EXPECT_EQ(zpkSystemCleanup(&handle), 181);
    EXPECT_EQ(zpkSystemCleanup(nullptr), 185);
}

TEST_F(Startup, TellsWhatIsWrongWithAHandle)
{
    System imitation{};
    EXPECT_EQ(zpkSystemValidate(inaccessible<ZPK_SYSTEM>()), 529);
    EXPECT_EQ(zpkSystemValidate(handleOf(&imitation)), 530);
    // Zeroing magic alone turns 530 into 531, at an address that stays readable throughout.
    imitation.magic = 0;
    EXPECT_EQ(zpkSystemValidate(handleOf(&imitation)), 531);
}

TEST_F(Startup, ReportsWhatIsWrongWithTheFolder)
{
    const test::ScratchFolder empty;
    const std::string missing = empty / "missing";
    const struct {
        const char* folder;
        Status result;
    } cases[] = {
        {nullptr, 816}, {missing.c_str(), 194}, {"", 194}, {test::noQueryPluginFolder, 535}, {empty.path().c_str(), 0}};

    for (const auto& [folder, result] : cases) {
        SCOPED_TRACE(result);
        environment.lpPathToPluginsFolder = folder;
        // Both fields are reset in each pass because start() writes to the environment. The
        // version is filled in even when the start fails, but the class count only on success: 99
        // survives a 194, while the empty folder turns it into 0.
        environment.dwVersion = 0;
        environment.wNumCodecClasses = 99;
        EXPECT_EQ(start(), result);
        EXPECT_EQ(handle != nullptr, result == 0);
        EXPECT_EQ(+environment.dwVersion, 0x00010006U);
        EXPECT_EQ(environment.wNumCodecClasses, result == 0 ? 0 : 99);
        stop();
    }
}

// A codec of some later toolkit, beside the voice-effect plug-in that comes with this one.
TEST_F(Startup, GoesOnBesideACodecThatItWouldNeverChoose)
{
    const test::ScratchFolder folder;
    test::writeFile(folder / "mimons.sdx", test::readFile(platform::joinPath(TEST_BIN_DIR, "mimons.sdx")));
    test::TestPlugin later(folder / "later.sdx");
    environment.lpPathToPluginsFolder = folder.path().c_str();
    // Each pass spoils one thing: interface version 5 with an ordinary quality, then version 4
    // with a NaN, which loses every ordered comparison. Neither may fail the start or be counted
    // as a class.
    for (const auto& [version, quality] : {std::pair{5, 1.0F}, {4, std::numeric_limits<float>::quiet_NaN()}}) {
        SCOPED_TRACE(version);
        test::ServiceSetup service = test::codecService(ZPR_SERVICE_ENCODER, test::losslessClass);
        service.info.interfaceVersion = static_cast<uint16_t>(version);
        service.info.quality = quality;
        service.bothSides = true;
        later.offerOnly({service});
        EXPECT_EQ(start(), 0);
        EXPECT_EQ(environment.wNumCodecClasses, 0);
        stop();
    }
}

TEST_F(Startup, SetsTheScanModeWhenNoFolderIsNamed)
{
    ZPK_SYSTEM_PREPARE(&environment);
    environment.wScanMode = 1;
    EXPECT_EQ(start(), 0);
    EXPECT_EQ(environment.wScanMode, 3);
}

TEST_F(Startup, KeepsSystemsApart)
{
    ZPK_SYSTEM_HANDLE first = nullptr;
    ASSERT_EQ(zpkSystemInitialize(&first, &environment), 0);
    ASSERT_EQ(start(), 0);
    // The first system goes while the second is still running. The second must still describe
    // class 2, so it cannot depend on anything that the first one took down.
    ASSERT_EQ(zpkSystemCleanup(&first), 0);
    ZPK_CODEC_CLASS description;
    EXPECT_EQ(zpkCodecGetClassInfo(handle, 2, &description), 0);
}

TEST_F(Startup, SurvivesEachAllocationFailing)
{
    plugin.setup().add(test::vadService());
    plugin.setup().add(test::effectService());
    std::set<Status> results;
    // Each pass lets one more allocation succeed than the last. The loop ends when a start
    // finishes without reaching the failing allocation; that system stays up for the fixture's
    // destructor to clean up.
    for (size_t successes = 0;; ++successes) {
        SCOPED_TRACE(successes);
        test::memory::failAfter(successes);
        const Status result = start();
        if (!test::memory::stopFailing()) {
            EXPECT_EQ(result, 0);
            break;
        }
        results.insert(result);
        EXPECT_EQ(handle != nullptr, result == 0);
        stop();
    }
    // A superset is enough: these codes must turn up, and others may come with them.
    EXPECT_THAT(results, testing::IsSupersetOf({437, 438, 534, 535, 9317}));
}

} // namespace
} // namespace zpk
