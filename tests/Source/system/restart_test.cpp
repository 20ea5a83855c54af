// A long-running host that starts and cleans up the toolkit again and again, on the delivered plug-ins.
#include "tests/support/resources.h"
#include "zpk.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr const char* pluginFolder = TEST_BIN_DIR;
const std::string plugin = std::string(pluginFolder) + "/vocoder.sdx";

// More start-ups than a Windows process has thread-local storage slots.
constexpr int rounds = 12;
constexpr int startupsPerRound = 100;

class Restarts : public testing::Test {
protected:
    Restarts()
    {
        ZPK_SYSTEM_PREPARE(&environment);
        environment.lpPathToPluginsFolder = pluginFolder;
        environment.wOnlyPluginsFolder = 1;
    }

    void startAndCleanUp()
    {
        ZPK_SYSTEM_HANDLE system = nullptr;
        ASSERT_EQ(zpkSystemInitialize(&system, &environment), ZPK_OK);
        ASSERT_EQ(environment.wNumCodecClasses, 1);
        ASSERT_TRUE(test::moduleIsLoaded(plugin));
        ASSERT_EQ(zpkSystemCleanup(&system), ZPK_OK);
        ASSERT_FALSE(test::moduleIsLoaded(plugin));
    }

    ZPK_SYSTEM_ENVIRONMENT environment;
};

TEST_F(Restarts, LeaveNoThreadSlotAndNoMemoryBehind)
{
    // The first start-ups may set up what the process keeps for good.
    for (int startup = 0; startup < 3; ++startup)
        ASSERT_NO_FATAL_FAILURE(startAndCleanUp());
    const std::optional<size_t> slots = test::freeThreadSlots();
    const size_t heap = test::heapInUse();

    for (int round = 1; round <= rounds; ++round) {
        for (int startup = 0; startup < startupsPerRound; ++startup)
            ASSERT_NO_FATAL_FAILURE(startAndCleanUp());
        ASSERT_EQ(test::freeThreadSlots(), slots) << "after " << round * startupsPerRound << " start-ups";
        ASSERT_EQ(test::heapInUse(), heap) << "after " << round * startupsPerRound << " start-ups";
    }
}

} // namespace
