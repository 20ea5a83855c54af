// A default folder that cannot be read. Only Linux has one that a user makes: the "zpk" sub-folder.
#include "platform/modules.h"
#include "tests/codechost/host.h"
#include "tests/support/files.h"
#include "tests/support/unprivileged.h"

#include <filesystem>

namespace zpk {
namespace {

namespace fs = std::filesystem;

// Passed over as a missing one is, and the folder beside it still counts.
TEST(Registry, PassesOverADefaultFolderThatCannotBeRead)
{
    const std::string beside = platform::defaultPluginFolder(platform::DefaultFolder::First).value();
    const fs::path subfolder = platform::joinPath(beside, "zpk");
    ASSERT_TRUE(fs::create_directory(subfolder));
    test::writeFile(subfolder / "vocoder.sdx", test::readFile(platform::joinPath(TEST_BIN_DIR, "vocoder.sdx")));
    {
        test::TestPlugin plugin(platform::joinPath(beside, "registry-test.sdx"));
        plugin.offerOnly({test::vadService()});
        // The vocoder offers a voice-activity service too.
        const struct {
            fs::perms permissions;
            size_t vads;
            size_t encoders;
        } cases[] = {{fs::perms::owner_all, 2, 1}, {fs::perms::none, 1, 0}, {fs::perms::owner_exec, 1, 0}};
        for (const auto& [permissions, vads, encoders] : cases) {
            SCOPED_TRACE(static_cast<int>(permissions));
            fs::permissions(subfolder, permissions);
            EXPECT_TRUE(test::boundByPermissions([vads, encoders] {
                Host host;
                return host.start(nullptr, false) == 0 && enumerate(host, ZPR_SERVICE_VAD).size() == vads &&
                       enumerate(host, ZPR_SERVICE_ENCODER).size() == encoders;
            }));
        }
    }
    fs::permissions(subfolder, fs::perms::owner_all);
    fs::remove_all(subfolder);
    fs::remove(platform::joinPath(beside, "registry-test.sdx"));
}

} // namespace
} // namespace zpk
