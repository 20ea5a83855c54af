// Memory that runs out while a folder is listed. The system's listing takes a buffer of 32 kB from the C heap, which
// a child process fills up to a limit that it sets on its address space.
#include "tests/codechost/host.h"
#include "tests/support/files.h"
#include "tests/support/unprivileged.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace zpk {
namespace {

// Leaves room for small blocks only, less than the listing needs.
bool fillTheHeap()
{
    unsigned long pages = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    const bool known = statm != nullptr && std::fscanf(statm, "%lu", &pages) == 1;
    if (statm != nullptr)
        std::fclose(statm);
    const rlimit limit{.rlim_cur = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)), .rlim_max = RLIM_INFINITY};
    if (!known || setrlimit(RLIMIT_AS, &limit) != 0)
        return false;
    void* room = std::malloc(8192); // given back for the small ones
    for (size_t size = size_t{1} << 20; size >= 8192; size /= 2) {
        while (std::malloc(size) != nullptr) {
        }
    }
    std::free(room);
    return room != nullptr;
}

TEST(Registry, ReportsMemoryThatRunsOutWhileAFolderIsListed)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizer's allocator keeps its own reserve, outside the limit";
#endif
    const test::ScratchFolder folder;
    EXPECT_TRUE(test::inChildProcess([&folder] {
        Host host;
        if (host.startTables() != 0 || !fillTheHeap())
            return false;
        const Status status =
            zprPluginManagerCreate(host.memory, host.tables, &host.errors, folder.path().c_str(), true, &host.plugins);
        return status == ZPRERR_ALLOC && host.errors.secondary == ENOMEM;
    }));
}

} // namespace
} // namespace zpk
