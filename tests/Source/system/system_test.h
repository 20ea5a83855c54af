// A toolkit system on the test plug-in. When the test ends, everything must have been given back.
#pragma once

#include "Source/SHARED/startup.h"
#include "tests/support/fake_memory.h"
#include "tests/support/test_plugin.h"

#include <gmock/gmock.h>

namespace zpk {

// An address in the page that no system maps.
template <typename T>
T* inaccessible()
{
    return reinterpret_cast<T*>(uintptr_t{64});
}

class SystemTest : public testing::Test {
protected:
    SystemTest()
    {
        ZPK_SYSTEM_PREPARE(&environment);
        environment.lpPathToPluginsFolder = test::losslessPluginFolder;
        environment.wOnlyPluginsFolder = 1;
    }

    ~SystemTest() override { stop(); }

    Status start() { return zpkSystemInitialize(&handle, &environment); }

    void stop()
    {
        if (handle != nullptr) {
            EXPECT_EQ(zpkSystemCleanup(&handle), 0);
        }
        expectNothingLeft();
    }

    void expectNothingLeft()
    {
        EXPECT_EQ(handle, nullptr);
        EXPECT_EQ(test::memory::liveBlocks(), 0U);
        EXPECT_EQ(plugin.setup().liveObjects, 0);
    }

    System& system() { return *systemOf(handle); }

    test::TestPlugin plugin;
    ZPK_SYSTEM_ENVIRONMENT environment;
    ZPK_SYSTEM_HANDLE handle = nullptr;
};

} // namespace zpk
