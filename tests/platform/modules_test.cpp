// Loading a module on Linux, where the loader itself would fault on a file cut short.
#include "platform/modules.h"
#include "tests/support/files.h"
#include "tests/support/unprivileged.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <filesystem>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Whatever else a folder may hold under a plug-in's name, it is passed over at once. A FIFO would keep a reader
// waiting in open() until somebody writes to it.
TEST(Modules, RefusesWhatIsNotARegularFileWithoutWaitingForIt)
{
    const test::ScratchFolder folder;
    const std::string fifo = folder / "fifo.sdx";
    const std::string subfolder = folder / "folder.sdx";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(subfolder);

    for (const std::string& path : {fifo, subfolder}) {
        SCOPED_TRACE(path);
        auto loading = std::async(std::launch::async, [&path] { return loadModule(path.c_str()); });
        if (loading.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            ADD_FAILURE() << "still waiting";
            close(open(path.c_str(), O_WRONLY | O_NONBLOCK)); // lets a waiting reader go
        }
        EXPECT_EQ(loading.get(), nullptr);
    }
}

// A file that is missing, may not be read or cannot be named is not a file that holds no module, and the reason stays.
TEST(Modules, KeepsTheSystemsReasonWhyAFileCouldNotBeOpened)
{
    const test::ScratchFolder folder;
    const std::string unreadable = folder / "unreadable.sdx";
    test::writeFile(unreadable, test::readFile(joinPath(TEST_BIN_DIR, "vocoder.sdx")));
    ASSERT_EQ(chmod(unreadable.c_str(), 0), 0);
    const struct {
        std::string path;
        int error;
    } cases[] = {
        {folder / "missing.sdx", ENOENT},
        {unreadable, EACCES},
        {folder.path() + std::string(PATH_MAX, '/') + "unreadable.sdx", ENAMETOOLONG},
        {folder.path(), ENOEXEC},
    };
    for (const auto& [path, error] : cases) {
        SCOPED_TRACE(error);
        EXPECT_TRUE(test::boundByPermissions([&path, error] {
            errno = 0;
            return loadModule(path.c_str()) == nullptr && errno == error;
        }));
    }
}

} // namespace
} // namespace platform
