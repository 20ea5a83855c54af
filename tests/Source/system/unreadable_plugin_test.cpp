// A plug-in file that this process may not read. Only on Linux can a test take that away: a Windows program under
// Wine cannot. Root reads whatever the permissions say, so each start runs in a child that they bind.
#include "platform/modules.h"
#include "tests/Source/system/system_test.h"
#include "tests/support/files.h"
#include "tests/support/unprivileged.h"

#include <filesystem>

namespace zpk {
namespace {

namespace fs = std::filesystem;
using Startup = SystemTest;

// The host must hear of a plug-in that it has and cannot use. What is no plug-in is still passed over in silence.
TEST_F(Startup, FailsOnAPluginThatIsThereButMayNotBeRead)
{
    const test::ScratchFolder folder;
    const test::Bytes vocoder = test::readFile(platform::joinPath(TEST_BIN_DIR, "vocoder.sdx"));
    test::writeFile(folder / "vocoder.sdx", vocoder);
    test::writeFile(folder / "mimons.sdx", test::readFile(platform::joinPath(TEST_BIN_DIR, "mimons.sdx")));
    test::writeFile(folder / "cut.sdx", std::span(vocoder).first(1000));
    fs::create_directory(folder / "folder.sdx");
    environment.lpPathToPluginsFolder = folder.path().c_str();

    const struct {
        fs::perms permissions;
        Status result;
    } cases[] = {{fs::perms::owner_read, 0}, {fs::perms::none, 536}, {fs::perms::owner_write, 536}};
    for (const auto& [permissions, result] : cases) {
        SCOPED_TRACE(static_cast<int>(permissions));
        fs::permissions(folder / "vocoder.sdx", permissions);
        EXPECT_TRUE(test::boundByPermissions([this, result] {
            const Status status = start();
            const uint16_t classes = environment.wNumCodecClasses;
            stop();
            return status == result && (status != 0 || classes == 1);
        }));
    }
}

} // namespace
} // namespace zpk
