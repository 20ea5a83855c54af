// Finding, loading and unloading plug-in files. For the registry's use only.
#pragma once

#include "codechost/plugin_registry.h"
#include "platform/modules.h"

#include <atomic>

namespace zpk {

// What a service said of itself when its plug-in was registered. All zero for an empty place in the plug-in's list.
struct ServiceRecord {
    uint32_t type;
    uint16_t infoSize;
    std::byte* info;
};

struct PluginRecord {
    static constexpr uint32_t liveMagic = 0xDEFFC0DE;

    uint32_t magic = liveMagic;
    uint32_t slot;
    PluginManager* owner;
    std::atomic<uint32_t> references; // requests on different threads may share a system
    platform::Module* module;         // null unless the plug-in is loaded and queried
    decltype(&ZuvodaUnQuery) unQuery;
    ServiceList descriptors;
    uint16_t serviceCount;
    ServiceRecord* services;
    char* path; // the folder, a separator and the file's name, as long as they are
};

// Adds the plug-ins of the host's folder and of the default folders to the manager's table.
Status zprPluginScanFolders(PluginManager& manager, const char* folder, bool onlyThisFolder);

// Does nothing for a plug-in that is loaded.
Status zprPluginLoad(PluginRecord& plugin);

// An offer: the plug-in goes only if nobody uses it and the manager allows it.
Status zprPluginUnload(PluginRecord& plugin);

// The destroy callback of the plug-in table.
Status zprPluginOnDestroy(HandleTable* table, void* callbackData, void* item, uint32_t slot);

} // namespace zpk
