// A host that loads and unloads the delivered libraries again and again, as one that takes a library per document or
// per session does.
#include "platform/modules.h"
#include "tests/support/resources.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// More loads than a Windows process has thread-local storage slots.
constexpr int rounds = 6;
constexpr int loadsPerRound = 200;

// The address sanitizer registers an exit function of its own beside each static destructor that a library registers,
// and keeps it when the library is unloaded: 32 bytes of the C library's list each time, for any library at all. There
// the heap would weigh the sanitizer, so only the loads themselves are checked.
#ifdef __SANITIZE_ADDRESS__
constexpr bool heapIsTheLibrarys = false;
#else
constexpr bool heapIsTheLibrarys = true;
#endif

struct Library {
    const char* name;
    const char* path;
};

void PrintTo(const Library& library, std::ostream* out)
{
    *out << library.path;
}

constexpr Library libraries[] = {
    {"Toolkit", TOOLKIT_LIBRARY},
    {"Network", NETWORK_LIBRARY},
    {"NetworkLevel112", NETWORK_LEVEL_112_LIBRARY},
    {"NetworkLevel112Build2", NETWORK_LEVEL_112_BUILD_2_LIBRARY},
    {"NetworkLevel10", NETWORK_LEVEL_10_LIBRARY},
};

class Reloads : public testing::TestWithParam<Library> {
protected:
    static void loadAndFree(const char* path)
    {
        platform::Module* module = platform::loadModule(path);
        ASSERT_NE(module, nullptr) << path;
        platform::freeModule(module);
        ASSERT_FALSE(test::moduleIsLoaded(path)) << path;
    }
};

TEST_P(Reloads, LeaveNoThreadSlotAndNoMemoryBehind)
{
    const char* path = GetParam().path;
    // The first loads may set up what the process keeps for good, such as the system libraries that it imports.
    for (int load = 0; load < 3; ++load)
        ASSERT_NO_FATAL_FAILURE(loadAndFree(path));
    const std::optional<size_t> slots = test::freeThreadSlots();
    const size_t heap = test::heapInUse();

    for (int round = 1; round <= rounds; ++round) {
        for (int load = 0; load < loadsPerRound; ++load)
            ASSERT_NO_FATAL_FAILURE(loadAndFree(path));
        ASSERT_EQ(test::freeThreadSlots(), slots) << "after " << round * loadsPerRound << " loads";
        if (heapIsTheLibrarys) {
            ASSERT_EQ(test::heapInUse(), heap) << "after " << round * loadsPerRound << " loads";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Delivered, Reloads, testing::ValuesIn(libraries),
                         [](const testing::TestParamInfo<Library>& library) {
                             return std::string(library.param.name);
                         });

} // namespace
