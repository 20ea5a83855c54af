// A named folder whose paths are long. Its plug-ins load wherever the system can open them, and where it cannot, the
// scan fails: a folder whose plug-ins are missing must not pass for a folder without any.
#include "platform/modules.h"
#include "tests/codechost/host.h"
#include "tests/support/files.h"

namespace zpk {
namespace {

// The lengths of the path to the plug-in, the longest that the system opens and some beyond it. Separators added
// to the folder's name make it as long as need be and name the same folder.
#ifdef _WIN32
// Windows takes 259 characters, or 260 under Wine. Beyond 253 the folder cannot even be listed.
constexpr struct {
    size_t path;
    bool loads;
} cases[] = {{200, true}, {259, true}, {261, false}, {266, false}, {267, false}};
#else
// Linux takes 4,095. Beyond that the folder cannot even be listed.
constexpr struct {
    size_t path;
    bool loads;
} cases[] = {{519, true}, {520, true}, {4095, true}, {4096, false}, {4107, false}, {4108, false}};
#endif

TEST(Registry, LoadsTheNamedFolderWhereverItsPathsCanBeOpenedAndElseFails)
{
    const test::ScratchFolder folder;
    test::writeFile(folder / "vocoder.sdx", test::readFile(platform::joinPath(TEST_BIN_DIR, "vocoder.sdx")));
    for (const auto& [pathLength, loads] : cases) {
        SCOPED_TRACE(pathLength);
        std::string longWay = folder.path();
        longWay.resize(pathLength - sizeof "/vocoder.sdx", '/');
        longWay += '.';
        for (const bool onlyThisFolder : {true, false}) {
            Host host;
            const Status status = host.start(longWay.c_str(), onlyThisFolder);
            EXPECT_EQ(status, loads ? 0 : 9619);
            if (status == 0)
                EXPECT_EQ(enumerate(host, ZPR_SERVICE_ENCODER).size(), 1U);
            else
                EXPECT_EQ(host.plugins, nullptr);
        }
    }
}

} // namespace
} // namespace zpk
