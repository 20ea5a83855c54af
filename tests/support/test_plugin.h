// A test's hold on the test plug-in, which plugins/setup.h describes. Link test_plugin.
//
// For the plug-in as it comes, just scan losslessPluginFolder. To change it or to watch it, make a TestPlugin first:
//
//     test::TestPlugin plugin;
//     plugin.setup().add(test::effectService());
//     plugin.fail("Encode", 1234, 2); // the third frame
#pragma once

#include "tests/support/plugins/setup.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {
struct Module;
}

namespace test {

constexpr const char* losslessPluginFolder = TEST_PLUGINS_DIR "/lossless";
constexpr const char* noQueryPluginFolder = TEST_PLUGINS_DIR "/no_query";                 // lacks ZuvodaQuery
constexpr const char* noUnQueryPluginFolder = TEST_PLUGINS_DIR "/no_unquery";             // lacks ZuvodaUnQuery
constexpr const char* otherConventionPluginFolder = TEST_PLUGINS_DIR "/other_convention"; // stdcall by default

class TestPlugin {
public:
    // The one in losslessPluginFolder. Its set-up is put back when this object goes.
    TestPlugin();
    // A copy at that path, which shares nothing with the others.
    explicit TestPlugin(const std::string& copyPath);
    ~TestPlugin();
    TestPlugin(const TestPlugin&) = delete;
    TestPlugin& operator=(const TestPlugin&) = delete;

    PluginSetup& setup() { return *setup_; }
    void offerOnly(const std::vector<ServiceSetup>& services);

    // Operations go by their slots' names, but for AttachVad, DetachVad, AttachEffect and DetachEffect.
    // This one fails once, after that many successes.
    void fail(std::string_view operation, uint16_t status, int successes = 0);

    // Calls are noted from the first use of this on. It gives those since its last use, separated by spaces.
    std::string takeCalls();

private:
    struct Failure {
        std::string operation;
        uint16_t status;
        int successes;
    };

    void load(const std::string& path);
    uint16_t onCall(const char* operation);

    platform::Module* module_ = nullptr;
    PluginSetup* setup_ = nullptr;
    PluginSetup savedSetup_;
    std::vector<Failure> failures_;
    bool noting_ = false;
    std::string calls_;
};

} // namespace test
