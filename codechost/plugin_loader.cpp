// The folder scan, and the life of a plug-in's module.
#include "codechost/plugin_loader.h"

#include "platform/bytes.h"
#include "platform/last_error.h"
#include "platform/scope_guard.h"

#include <algorithm>
#include <new>
#include <utility>

namespace zpk {
namespace {

constexpr std::string_view pluginExtension = ".sdx";

template <typename Function>
Status zprPluginGetProcAddress(platform::Module* module, const char* name, ErrorRecord* errors, Function& out)
{
    out = reinterpret_cast<Function>(platform::findEntryPoint(module, name));
    if (out == nullptr)
        return zprErrorSet(ZPRERR_NO_ENTRY_POINT, platform::lastError(), errors);
    return ZPR_OK;
}

// What is not a module at all is skipped. A failure of the machine must not pass for that: a plug-in that is there
// but may not be read, or a path that the system cannot take, would leave the host without plug-ins that it has, and
// knowing nothing of it.
Status loadFailure(uint32_t error)
{
    switch (platform::kindOf(error)) {
    case platform::Failure::OutOfMemory:
        return ZPRERR_ALLOC;
    case platform::Failure::AccessDenied:
        return ZPRERR_UNREADABLE_PLUGIN;
    case platform::Failure::NameTooLong:
        return ZPRERR_FOLDER_LISTING;
    case platform::Failure::Other:
        break;
    }
    return ZPRERR_MODULE_LOAD;
}

void zprPluginFreeLibrary(PluginRecord& plugin)
{
    if (plugin.module == nullptr)
        return;
    plugin.unQuery(plugin.descriptors);
    platform::freeModule(std::exchange(plugin.module, nullptr));
}

// The operations that the host calls without asking whether they are there. Those of interface 4 it asks for. Other
// services are asked for theirs when they are bound, since one that accepts no codec is never called.
bool hasCodecOperations(const ServiceDescriptor* descriptor)
{
    using D = CodecDescriptor;
    return descriptor->GetIdentifyFunction != nullptr &&
           hasOperations(*descriptorAs<D>(descriptor), &D::GetCodecTags, &D::CreateEncoder, &D::Encode,
                         &D::DestroyEncoder, &D::GetEnergyLevel, &D::CreateDecoder, &D::Decode, &D::DestroyDecoder,
                         &D::NeedsWholeFrame, &D::SetWarpedLengthFactor, &D::GetWarpedLengthFactor,
                         &D::PrepareComfortNoise);
}

// What the host knows of the types of service that it uses.
struct KnownType {
    uint32_t type;
    uint16_t infoSize;
    bool (*complete)(const ServiceDescriptor* descriptor); // null: asked when the service is bound
};

constexpr KnownType knownTypes[] = {
    {ZPR_SERVICE_ENCODER, sizeof(CodecServiceInfo), hasCodecOperations},
    {ZPR_SERVICE_DECODER, sizeof(CodecServiceInfo), hasCodecOperations},
    {ZPR_SERVICE_VAD, sizeof(VadServiceInfo), nullptr},
    {ZPR_SERVICE_EFFECT, sizeof(EffectServiceInfo), nullptr},
};

const KnownType* knownTypeOf(uint32_t type)
{
    for (const KnownType& known : knownTypes) {
        if (known.type == type)
            return &known;
    }
    return nullptr;
}

// A list may count the NULL that ends it, a descriptor without GetServiceInfo cannot tell what it offers, and a codec
// without one of its operations cannot do what a codec must. Each such place is left empty, as one whose
// GetServiceInfo answers ZPRERR_EMPTY_SERVICE, so that no lookup reaches it.
//
// A plug-in that states a record size smaller than its type's record may still write the whole record, so it is
// given room for that, and the host keeps all of it.
Status copyServiceInfo(PluginRecord& plugin, uint16_t index)
{
    if (plugin.descriptors[index] == nullptr || plugin.descriptors[index]->GetServiceInfo == nullptr)
        return ZPR_OK;
    const ServiceDescriptor& descriptor = *plugin.descriptors[index];
    const KnownType* known = knownTypeOf(descriptor.type);
    if (known != nullptr && known->complete != nullptr && !known->complete(&descriptor))
        return ZPR_OK;
    const uint16_t infoSize = std::max(descriptor.infoSize, known != nullptr ? known->infoSize : uint16_t{0});

    Owned<std::byte[]> info;
    if (const Status status = allocate(plugin.owner->memory, info, infoSize))
        return status;
    const Status status = descriptor.GetServiceInfo(index, info.get());
    if (status == ZPR_OK)
        plugin.services[index] = {descriptor.type, infoSize, info.release()};
    return status == ZPRERR_EMPTY_SERVICE ? Status{ZPR_OK} : status;
}

// Loads the plug-in and copies its services' information records. A failure removes it from the table.
Status zprPluginRegister(PluginRecord& plugin)
{
    platform::ScopeGuard remove([&] {
        zprPluginFreeLibrary(plugin);
        zprTableFree(plugin.owner->plugins, &plugin.slot);
    });
    if (const Status status = zprPluginLoad(plugin))
        return status;

    Owned<ServiceRecord[]> services;
    if (const Status status = allocate(plugin.owner->memory, services, plugin.serviceCount))
        return status;
    plugin.services = services.release();
    for (uint16_t index = 0; index < plugin.serviceCount; ++index) {
        if (const Status status = copyServiceInfo(plugin, index))
            return status;
    }
    remove.dismiss();
    return ZPR_OK;
}

// The path is kept whole, however long, so that only the system decides whether it can open it.
Status zprPluginRecordCreate(PluginManager& manager, std::string_view path, PluginRecord** out)
{
    Owned<char[]> text;
    if (const Status status = allocate(manager.memory, text, path.size() + 1))
        return status;
    if (const Status status = appendRecord(manager.plugins, out))
        return status;
    platform::setFieldText(std::span(text.get(), path.size() + 1), path);
    (*out)->owner = &manager;
    (*out)->path = text.release();
    return ZPR_OK;
}

// A default folder that cannot be read is passed over, as one that is not there, and so is a plug-in file in it that
// may not be read; the host's own folder, and every plug-in in it, must be read.
Status zprPluginScanFolder(PluginManager& manager, const char* folder, bool hostsFolder)
{
    const auto names = platform::listFolder(folder, pluginExtension);
    if (!names) {
        const uint32_t error = platform::lastError();
        if (platform::kindOf(error) == platform::Failure::OutOfMemory)
            return zprErrorSet(ZPRERR_ALLOC, error, manager.errors);
        return hostsFolder ? zprErrorSet(ZPRERR_FOLDER_LISTING, error, manager.errors) : Status{ZPR_OK};
    }

    for (const std::string& name : *names) {
        PluginRecord* plugin = nullptr;
        Status status = zprPluginRecordCreate(manager, platform::joinPath(folder, name), &plugin);
        if (status == ZPR_OK)
            status = zprPluginRegister(*plugin);
        const bool skipped = status == ZPRERR_MODULE_LOAD || (status == ZPRERR_UNREADABLE_PLUGIN && !hostsFolder);
        if (status != ZPR_OK && !skipped)
            return status;
    }
    return ZPR_OK;
}

Status scanDefaultFolders(PluginManager& manager)
{
    for (const auto which : {platform::DefaultFolder::First, platform::DefaultFolder::Second}) {
        const auto folder = platform::defaultPluginFolder(which);
        if (!folder)
            return zprErrorSet(ZPRERR_FOLDER_QUERY, platform::lastError(), manager.errors);
        if (folder->empty())
            continue;
        if (const Status status = zprPluginScanFolder(manager, folder->c_str(), false))
            return status;
    }
    return ZPR_OK;
}

} // namespace

Status zprPluginScanFolders(PluginManager& manager, const char* folder, bool onlyThisFolder)
{
    try {
        if (folder != nullptr) {
            const Status status = zprPluginScanFolder(manager, folder, true);
            if (status != ZPR_OK || onlyThisFolder)
                return status;
        }
        return scanDefaultFolders(manager);
    } catch (const std::bad_alloc&) { // from a listing or a path
        return zprErrorSet(ZPRERR_ALLOC, platform::lastError(), manager.errors);
    }
}

Status zprPluginLoad(PluginRecord& plugin)
{
    if (plugin.module != nullptr)
        return ZPR_OK;
    ErrorRecord* errors = plugin.owner->errors;
    platform::Module* module = platform::loadModule(plugin.path);
    if (module == nullptr) {
        const uint32_t error = platform::lastError();
        return zprErrorSet(loadFailure(error), error, errors);
    }
    platform::ScopeGuard freeModule([module] { platform::freeModule(module); });

    decltype(&ZuvodaQuery) query = nullptr;
    if (const Status status = zprPluginGetProcAddress(module, "ZuvodaQuery", errors, query))
        return status;
    if (const Status status = zprPluginGetProcAddress(module, "ZuvodaUnQuery", errors, plugin.unQuery))
        return status;

    uint32_t version = 0;
    if (const Status status = query(ZPR_INTERFACE_VERSION, &version, &plugin.serviceCount, &plugin.descriptors))
        return status;
    if (version > ZPR_INTERFACE_VERSION) {
        // A plug-in for some later toolkit may share the folder; that is no reason to stop.
        plugin.unQuery(plugin.descriptors);
        return zprErrorSet(ZPRERR_MODULE_LOAD, ZPRERR_INTERFACE_VERSION, errors);
    }
    if (plugin.descriptors == nullptr)
        plugin.serviceCount = 0; // without a list it offers nothing, whatever its count says
    freeModule.dismiss();
    plugin.module = module;
    return ZPR_OK;
}

Status zprPluginUnload(PluginRecord& plugin)
{
    if (plugin.references > 0)
        return zprErrorSet(ZPRERR_SERVICES_OPEN, 0, plugin.owner->errors);
    if (plugin.owner->unloadAllowed)
        zprPluginFreeLibrary(plugin);
    return ZPR_OK;
}

Status zprPluginOnDestroy(HandleTable* /*table*/, void* /*callbackData*/, void* item, uint32_t /*slot*/)
{
    auto& plugin = *static_cast<PluginRecord*>(item);
    if (plugin.services != nullptr) {
        for (ServiceRecord& service : std::span(plugin.services, plugin.serviceCount))
            zprMemFree(plugin.owner->memory, &service.info);
        zprMemFree(plugin.owner->memory, &plugin.services);
    }
    zprPluginUnload(plugin);
    zprMemFree(plugin.owner->memory, &plugin.path);
    plugin.magic = 0;
    return ZPR_OK;
}

} // namespace zpk
