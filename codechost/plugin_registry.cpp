// The registry of plug-ins.
#include "codechost/plugin_registry.h"

#include "codechost/plugin_loader.h"
#include "platform/scope_guard.h"

#include <algorithm>

namespace zpk {
namespace {

constexpr uint32_t pluginGrowth = 32;
constexpr uint32_t referenceGrowth = 4;
constexpr int serviceIndexBits = 16;

Status zprServiceRefOnDestroy(HandleTable* /*table*/, void* /*callbackData*/, void* item, uint32_t /*slot*/)
{
    auto& reference = *static_cast<ServiceRef*>(item);
    if (--reference.plugin->references == 0)
        zprPluginUnload(*reference.plugin);
    reference.magic = 0;
    return ZPR_OK;
}

Status findPlugin(PluginManager& manager, ServiceHandle service, PluginRecord*& plugin)
{
    uint32_t slot = noSlot;
    void* item = nullptr;
    const Status status = zprTableLookup(manager.plugins, service >> serviceIndexBits, &slot, &item);
    plugin = static_cast<PluginRecord*>(item);
    return status;
}

Status findPluginAfter(PluginManager& manager, uint32_t slot, PluginRecord*& plugin)
{
    void* item = nullptr;
    const Status status = zprTableNext(manager.plugins, slot, &slot, &item);
    plugin = static_cast<PluginRecord*>(item);
    return status;
}

Status checkIndex(const PluginRecord& plugin, ServiceHandle service)
{
    if (serviceIndexOf(service) >= plugin.serviceCount)
        return zprErrorSet(ZPRERR_BAD_SERVICE_INDEX, service, plugin.owner->errors);
    return ZPR_OK;
}

void copyInfo(const ServiceRecord& service, uint32_t* length, void* info)
{
    zprMemFill(info, 0, *length);
    zprMemCopy(info, service.info, std::min<uint32_t>(service.infoSize, *length));
    *length = service.infoSize;
}

// Either table may be missing.
void destroyTables(PluginManager& manager)
{
    manager.unloadAllowed = true;
    zprTableDestroy(&manager.plugins);
    zprTableDestroy(&manager.references);
}

} // namespace

Status zprPluginManagerCreate(MemManager* memory, TableManager* tables, ErrorRecord* errors, const char* folder,
                              bool onlyThisFolder, PluginManager** out)
{
    *out = nullptr;
    Owned<PluginManager> manager;
    if (allocate(memory, manager) != ZPR_OK)
        return zprErrorSet(ZPRERR_ALLOC_PLUGIN_MANAGER, sizeof(PluginManager), errors);
    manager->memory = memory;
    manager->errors = errors;

    platform::ScopeGuard undo([&] { destroyTables(*manager); });
    if (const Status status =
            zprTableCreate(tables, pluginGrowth, unlimitedItems, zprPluginOnDestroy, nullptr, &manager->plugins))
        return status;
    if (const Status status = zprTableCreate(tables, referenceGrowth, unlimitedItems, zprServiceRefOnDestroy, nullptr,
                                             &manager->references))
        return status;
    if (const Status status = zprPluginScanFolders(*manager, folder, onlyThisFolder))
        return status;
    undo.dismiss();
    *out = manager.release();
    return ZPR_OK;
}

Status zprPluginManagerDestroy(PluginManager** inout)
{
    if (!isLive(*inout))
        return ZPRERR_BAD_PLUGIN_MANAGER;
    PluginManager& manager = **inout;
    // What a plug-in has made may outlive the reference that was taken for it: a codec context keeps the callbacks
    // of the voice-effect service that attached to it. So while any reference is open every plug-in stays loaded,
    // even after the last one closes.
    if (manager.references->inUse > 0)
        return zprErrorSet(ZPRERR_SERVICES_OPEN, 0, manager.errors);
    destroyTables(manager);
    return destroyRecord(manager.memory, inout);
}

Status zprServiceGetInfo(PluginManager* manager, uint32_t type, ServiceHandle service, uint32_t* length, void* info)
{
    if (!isLive(manager))
        return ZPRERR_BAD_PLUGIN_MANAGER;
    PluginRecord* plugin = nullptr;
    if (const Status status = findPlugin(*manager, service, plugin))
        return status;
    if (const Status status = checkIndex(*plugin, service))
        return status;

    const ServiceRecord& record = plugin->services[serviceIndexOf(service)];
    if (record.info == nullptr)
        return zprErrorSet(ZPRERR_EMPTY_SERVICE, 0, manager->errors);
    if (record.type != type)
        return zprErrorSet(ZPRERR_WRONG_SERVICE_TYPE, type, manager->errors);
    copyInfo(record, length, info);
    return ZPR_OK;
}

Status zprServiceEnumerate(PluginManager* manager, uint32_t type, ServiceHandle cursor, ServiceHandle* next,
                           uint32_t* length, void* info)
{
    if (!isLive(manager))
        return ZPRERR_BAD_PLUGIN_MANAGER;
    const bool starting = cursor == startOfServices;
    PluginRecord* plugin = nullptr;
    Status status = starting ? findPluginAfter(*manager, noSlot, plugin) : findPlugin(*manager, cursor, plugin);

    for (uint32_t index = starting ? 0 : serviceIndexOf(cursor) + 1U; status == ZPR_OK; index = 0) {
        for (; index < plugin->serviceCount; ++index) {
            const ServiceRecord& record = plugin->services[index];
            if (record.info != nullptr && record.type == type) {
                *next = plugin->slot << serviceIndexBits | index;
                copyInfo(record, length, info);
                return ZPR_OK;
            }
        }
        if (plugin->references == 0)
            zprPluginUnload(*plugin);
        status = findPluginAfter(*manager, plugin->slot, plugin);
    }
    return status;
}

Status zprServiceOpen(PluginManager* manager, ServiceHandle service, const ServiceDescriptor** descriptor,
                      ServiceRef** reference)
{
    *descriptor = nullptr;
    *reference = nullptr;
    if (!isLive(manager))
        return ZPRERR_BAD_PLUGIN_MANAGER;
    PluginRecord* plugin = nullptr;
    if (const Status status = findPlugin(*manager, service, plugin))
        return status;
    if (const Status status = zprPluginLoad(*plugin))
        return status;
    if (const Status status = checkIndex(*plugin, service))
        return status;

    if (const Status status = appendRecord(manager->references, reference)) {
        if (plugin->references == 0)
            zprPluginUnload(*plugin);
        return status;
    }
    (*reference)->owner = manager;
    (*reference)->plugin = plugin;
    ++plugin->references;
    *descriptor = plugin->descriptors[serviceIndexOf(service)];
    return ZPR_OK;
}

Status zprServiceClose(ServiceRef** reference)
{
    if (!isLive(*reference))
        return ZPRERR_BAD_SERVICE_REF;
    if (const Status status = zprTableFree((*reference)->owner->references, &(*reference)->slot))
        return status;
    *reference = nullptr;
    return ZPR_OK;
}

} // namespace zpk
