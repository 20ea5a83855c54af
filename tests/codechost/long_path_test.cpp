// A path that does not fit its field. Windows cannot list a folder whose name is that long.
#include "tests/codechost/host.h"
#include "tests/support/files.h"

namespace zpk {
namespace {

TEST(Registry, SkipsAFileWhosePathIsTooLongToKeep)
{
    const test::ScratchFolder folder;
    const test::TestPlugin plugin(folder / "a.sdx");
    for (const size_t pathLength : {519U, 520U}) {
        std::string longWay = folder.path();
        longWay.resize(pathLength - sizeof "/a.sdx", '/');
        Host host;
        ASSERT_EQ(host.start((longWay + ".").c_str()), 0);
        EXPECT_EQ(enumerate(host, ZPR_SERVICE_ENCODER).empty(), pathLength == 520);
    }
}

} // namespace
} // namespace zpk
