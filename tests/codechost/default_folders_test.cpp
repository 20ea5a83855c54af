// The scan of the default plug-in folders.
#include "platform/modules.h"
#include "tests/codechost/host.h"
#include "tests/support/files.h"

#include <filesystem>

namespace zpk {
namespace {

// The named folder is empty and the plug-in sits in a default folder, so the one service can only
// come from going on: none is found with the restriction, one without it.
TEST(Registry, GoesOnToTheDefaultFoldersUnlessToldNotTo)
{
    const test::ScratchFolder empty;
    const std::string defaultFolder = platform::defaultPluginFolder(platform::DefaultFolder::First).value();
    const std::string path = platform::joinPath(defaultFolder, "registry-test.sdx");
    {
        test::TestPlugin plugin(path);
        plugin.offerOnly({test::vadService()});
        for (const bool only : {true, false}) {
            Host host;
            ASSERT_EQ(host.start(empty.path().c_str(), only), 0);
            EXPECT_EQ(enumerate(host, ZPR_SERVICE_VAD).size(), only ? 0U : 1U);
        }
    }
    // The file goes only after the block has ended the hosts and the test plug-in that use it.
    std::filesystem::remove(path);
}

} // namespace
} // namespace zpk
