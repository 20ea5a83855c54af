// The whole plug-in host, started and stopped the way the toolkit does it.
#pragma once

#include "codechost/binding.h"
#include "tests/support/fake_memory.h"
#include "tests/support/test_plugin.h"

#include <gtest/gtest.h>

namespace zpk {

// Brings up the plug-in host in order of dependence, since each manager is created with those
// before it: memory, semaphores, tables, then plug-ins, codecs, effects and voice detectors. The
// destructor takes them down in reverse. Tests select a codec first and then bind an effect or a
// voice detector to it.
struct Host {
    ErrorRecord errors{};
    MemManager* memory = nullptr;
    SemManager* semaphores = nullptr;
    TableManager* tables = nullptr;
    PluginManager* plugins = nullptr;
    CodecManager* codecs = nullptr;
    EffectManager* effects = nullptr;
    VadManager* vads = nullptr;
    CodecServiceInfo info{}; // of the service selected last
    // Taken at construction, before anything is started, so the check at the end weighs only what
    // came after.
    size_t blocksBefore = test::memory::liveBlocks();

    Status startTables()
    {
        // The first failure ends the start and leaves the later pointers null. The destructor
        // still runs through all of them, so a host that started halfway is taken down the same
        // way.
        if (const Status status = zprMemCreate(&errors, &memory))
            return status;
        if (const Status status = zprSemManagerCreate(memory, &errors, &semaphores))
            return status;
        return zprTableManagerCreate(memory, semaphores, &errors, &tables);
    }

    Status start(const char* folder = test::losslessPluginFolder, bool onlyThisFolder = true)
    {
        if (const Status status = startTables())
            return status;
        if (const Status status = zprPluginManagerCreate(memory, tables, &errors, folder, onlyThisFolder, &plugins))
            return status;
        if (const Status status = zprCodecManagerCreate(&errors, memory, tables, &codecs))
            return status;
        if (const Status status = zprEffectManagerCreate(&errors, memory, tables, &effects))
            return status;
        return zprVadManagerCreate(&errors, memory, tables, &vads);
    }

    Status select(bool encode, CodecInstance** out, Criterion criterion = Criterion::HighestQuality,
                  uint32_t classId = test::losslessClass)
    {
        return zprCodecSelect(&errors, codecs, plugins, classId, encode, criterion, out, &info);
    }

    Status bind(CodecInstance* codec, VadInstance** out) const { return zprVadBind(memory, plugins, vads, codec, out); }

    Status bind(CodecInstance* codec, EffectInstance** out) const
    {
        return zprEffectBind(memory, plugins, effects, codec, out);
    }

    // Every test thereby checks for leaks.
    ~Host()
    {
        // Codecs and what is bound to them must go before the plug-ins that serve them, and memory
        // goes last because the other managers were created on it.
        zprVadManagerDestroy(&vads);
        zprEffectManagerDestroy(&effects);
        zprCodecManagerDestroy(&codecs);
        zprPluginManagerDestroy(&plugins);
        zprTableManagerDestroy(&tables);
        zprSemManagerDestroy(&semaphores);
        zprMemDestroy(memory);
        EXPECT_EQ(test::memory::liveBlocks(), blocksBefore);
    }
};

inline std::vector<ServiceHandle> enumerate(const Host& host, uint32_t type)
{
    std::vector<ServiceHandle> services;
    CodecServiceInfo info;
    ServiceHandle cursor = startOfServices;
    Status status = 0;
    // The cursor is both the place to go on from and the service found. Any failure ends the loop,
    // so the check after it insists on 9000, the plain end of the list.
    while ((status = nextService(host.plugins, type, cursor, info)) == 0)
        services.push_back(cursor);
    EXPECT_EQ(status, 9000);
    return services;
}

// A pair lets one comparison with failure() check the code and its secondary value together.
inline std::pair<int, uint32_t> recorded(const ErrorRecord& errors)
{
    return {errors.code, errors.secondary};
}

inline std::pair<int, uint32_t> failure(int code, uint32_t secondary)
{
    return {code, secondary};
}

} // namespace zpk
