// Loading a module on Linux, where the loader itself would fault on a file cut short.
#include "platform/modules.h"
#include "tests/support/files.h"

#include <cerrno>

#include <gmock/gmock.h>

namespace platform {
namespace {

// Cut in the header, in the program headers, in a segment, and in the section headers that end the file.
TEST(Modules, RefusesAFileCutShortAnywhereAndLoadsItWhole)
{
    const test::Bytes whole = test::readFile(joinPath(TEST_BIN_DIR, "vocoder.sdx"));
    const test::ScratchFolder folder;
    const std::string path = folder / "vocoder.sdx";
    for (size_t size = 0; size < whole.size(); size += size < 600 || size + 600 > whole.size() ? 1 : 499) {
        SCOPED_TRACE(size);
        test::writeFile(path, std::span(whole).first(size));
        errno = 0;
        ASSERT_EQ(loadModule(path.c_str()), nullptr);
        EXPECT_EQ(errno, ENOEXEC);
    }

    test::writeFile(path, whole);
    Module* module = loadModule(path.c_str());
    ASSERT_NE(module, nullptr);
    EXPECT_NE(findEntryPoint(module, "ZuvodaQuery"), nullptr);
    freeModule(module);
}

} // namespace
} // namespace platform
