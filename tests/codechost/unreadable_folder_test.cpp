// A default folder that cannot be read. Only Linux has one that a user makes: the "zpk" sub-folder.
#include "platform/modules.h"
#include "tests/codechost/host.h"
#include "tests/support/files.h"
#include "tests/support/unprivileged.h"

#include <cerrno>
#include <filesystem>

namespace zpk {
namespace {

namespace fs = std::filesystem;

// Passed over as a missing one is, and the folder beside it still counts. One that may be listed but not searched, as
// after a "chmod -R 644", names plug-ins that cannot be opened: it cannot be read either. So is a plug-in file in it
// that may not be read: the host did not choose these folders, and loses only what it could not have used.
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
            fs::perms folderPermissions;
            fs::perms filePermissions;
            size_t vads;
            size_t encoders;
        } cases[] = {
            {fs::perms::owner_all, fs::perms::owner_read, 2, 1},  {fs::perms::none, fs::perms::owner_read, 1, 0},
            {fs::perms::owner_exec, fs::perms::owner_read, 1, 0}, {fs::perms::owner_read, fs::perms::owner_read, 1, 0},
            {fs::perms::owner_all, fs::perms::none, 1, 0},        {fs::perms::owner_all, fs::perms::owner_write, 1, 0}};
        for (const auto& [folderPermissions, filePermissions, vads, encoders] : cases) {
            SCOPED_TRACE(static_cast<int>(folderPermissions));
            SCOPED_TRACE(static_cast<int>(filePermissions));
            fs::permissions(subfolder, fs::perms::owner_all);
            fs::permissions(subfolder / "vocoder.sdx", filePermissions);
            fs::permissions(subfolder, folderPermissions);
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

// A named folder like that cannot be used, and says so as one that cannot be listed does.
TEST(Registry, RefusesANamedFolderWhosePluginsCannotBeReached)
{
    const test::ScratchFolder folder;
    test::writeFile(folder / "vocoder.sdx", test::readFile(platform::joinPath(TEST_BIN_DIR, "vocoder.sdx")));
    fs::permissions(folder.path(), fs::perms::owner_read);
    EXPECT_TRUE(test::boundByPermissions([&folder] {
        Host host;
        return host.start(folder.path().c_str()) == ZPRERR_FOLDER_LISTING && host.errors.secondary == EACCES;
    }));
    fs::permissions(folder.path(), fs::perms::owner_all);
}

} // namespace
} // namespace zpk
