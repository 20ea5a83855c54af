// Loads the test plug-in ahead of the code under test, which then gets the same module.
#include "tests/support/test_plugin.h"

#include "platform/modules.h"
#include "tests/support/files.h"

#include <stdexcept>
#include <utility>

namespace test {
namespace {

std::string builtPlugin()
{
    return platform::joinPath(losslessPluginFolder, "lossless.sdx");
}

} // namespace

TestPlugin::TestPlugin()
{
    load(builtPlugin());
}

TestPlugin::TestPlugin(const std::string& copyPath)
{
    writeFile(copyPath, readFile(builtPlugin()));
    load(copyPath);
}

TestPlugin::~TestPlugin()
{
    *setup_ = savedSetup_;
    // setup_ came from this module, so the set-up is put back before the module is let go.
    platform::freeModule(module_);
}

void TestPlugin::load(const std::string& path)
{
    module_ = platform::loadModule(path.c_str());
    if (module_ == nullptr)
        throw std::runtime_error("cannot load " + path);
    setup_ = reinterpret_cast<decltype(&TestPluginSetup)>(platform::findEntryPoint(module_, "TestPluginSetup"))();
    // The copy is taken before the listener goes in, so putting it back also takes this object out
    // of the plug-in.
    savedSetup_ = *setup_;
    setup_->listener = this;
    setup_->onCall = [](void* self, const char* operation) {
        return static_cast<TestPlugin*>(self)->onCall(operation);
    };
}

void TestPlugin::offerOnly(const std::vector<ServiceSetup>& services)
{
    setup_->serviceCount = 0;
    for (const ServiceSetup& service : services)
        setup_->add(service);
}

void TestPlugin::fail(std::string_view operation, uint16_t status, int successes)
{
    failures_.push_back({std::string(operation), status, successes});
}

std::string TestPlugin::takeCalls()
{
    // Calls before the first use go unnoted, so that use gives an empty string.
    noting_ = true;
    return std::exchange(calls_, {});
}

uint16_t TestPlugin::onCall(const char* operation)
{
    if (noting_)
        calls_.append(calls_.empty() ? "" : " ").append(operation);
    uint16_t status = ZPR_OK;
    for (Failure& failure : failures_) {
        // Only calls of the named operation count down. With successes at 2 they see 2, 1 and 0,
        // so the third fails; later ones see less than zero and pass. Entries for one operation
        // count the same calls, and if two fall due together the later entry's status wins.
        if (failure.operation == operation && failure.successes-- == 0)
            status = failure.status;
    }
    return status;
}

} // namespace test
