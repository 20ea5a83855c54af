// Building a system, and taking it down again.
#include "Source/SHARED/startup.h"

#include "Source/SHARED/classes.h"

#include <cstdio>

namespace zpk {
namespace {

// The handle variable is copied as bytes, since in a packed block it is misaligned.
ZPK_SYSTEM_HANDLE loadHandle(const void* variable)
{
    void* handle = nullptr;
    zprMemCopy(&handle, variable, sizeof handle);
    return static_cast<ZPK_SYSTEM_HANDLE>(handle);
}

void storeHandle(void* variable, const void* handle)
{
    zprMemCopy(variable, &handle, sizeof handle);
}

void describeToolkit(ZPK_SYSTEM_ENVIRONMENT& environment)
{
    environment.dwVersion = ZPK_VERSION;
    environment.dwCompatibility = ZPK_COMPATIBILITY;
    std::snprintf(environment.szDescription, sizeof environment.szDescription, "ZPK for %s v%d.%d.%d.%d", "Win32", 1, 6,
                  1, 0);
}

// A system that has a memory manager and nothing else. Until it exists there is nowhere to record a failure.
Status zpkSystemAlloc(System*& out)
{
    MemManager* memory = nullptr;
    if (zprMemCreate(nullptr, &memory) != ZPR_OK)
        return ZPKERR_STARTUP_MEMORY;
    Owned<System> system;
    if (allocate(memory, system) != ZPR_OK) {
        zprMemDestroy(memory);
        return ZPKERR_STARTUP_MEMORY;
    }
    system->memory = memory;
    zprMemSetErrorRecord(&system->errors, memory);
    out = system.release();
    return ZPK_OK;
}

Status codeOfRegistryFailure(Status failure)
{
    switch (failure) {
    case ZPRERR_ALLOC:
        return ZPKERR_STARTUP_MEMORY;
    case ZPRERR_FOLDER_LISTING:
    case ZPRERR_FOLDER_QUERY:
        return ZPKERR_PLUGIN_FOLDER;
    case ZPRERR_UNREADABLE_PLUGIN:
        return ZPKERR_BAD_PLUGIN;
    default:
        return ZPKERR_STARTUP;
    }
}

Status loadPlugins(System& system, ZPK_SYSTEM_ENVIRONMENT& environment)
{
    const char* folder = environment.lpPathToPluginsFolder;
    const bool onlyThisFolder = environment.wOnlyPluginsFolder != 0;
    if (folder == nullptr) {
        if (onlyThisFolder)
            return errRaise(ZPKERR_NO_PLUGIN_FOLDER, 0, &system.errors);
        environment.wScanMode = ZPK_SCAN_DEFAULT_FOLDERS;
    }
    if (const Status status = zprPluginManagerCreate(system.memory, system.tables, &system.errors, folder,
                                                     onlyThisFolder, &system.plugins))
        return errRaise(codeOfRegistryFailure(status), status, &system.errors);
    return ZPK_OK;
}

Status buildSystem(System& system, ZPK_SYSTEM_ENVIRONMENT& environment)
{
    MemManager* memory = system.memory;
    ErrorRecord* errors = &system.errors;

    Owned<CodecLists> lists;
    if (allocate(memory, lists) != ZPR_OK)
        return errRaise(ZPKERR_STARTUP_MEMORY, sizeof(CodecLists), errors);
    system.lists = lists.release();

    if (const Status status = zprSemManagerCreate(memory, errors, &system.semaphores))
        return errRaise(ZPKERR_STARTUP, status, errors);
    if (const Status status = zprTableManagerCreate(memory, system.semaphores, errors, &system.tables))
        return errRaise(ZPKERR_STARTUP_MEMORY, status, errors);
    if (const Status status = loadPlugins(system, environment))
        return status;
    if (const Status status = zprCodecManagerCreate(errors, memory, system.tables, &system.codecs))
        return errRaise(ZPKERR_STARTUP, status, errors);
    if (const Status status = zprEffectManagerCreate(errors, memory, system.tables, &system.effects))
        return status;
    if (const Status status = zprVadManagerCreate(errors, memory, system.tables, &system.vads))
        return status;

    uint16_t classCount = 0;
    if (const Status status = zprClassBuildLists(classCount, system))
        return status;
    environment.wNumCodecClasses = classCount;
    return ZPK_OK;
}

// Takes down as much as was built. A manager refuses if it is not there, or if a request is still using it; there is
// nothing to be done about either.
Status zpkSystemFree(System* system)
{
    MemManager* memory = system->memory;
    zprClassFreeLists(*system);
    zprVadManagerDestroy(&system->vads);
    zprEffectManagerDestroy(&system->effects);
    zprCodecManagerDestroy(&system->codecs);
    zprPluginManagerDestroy(&system->plugins);
    zprTableManagerDestroy(&system->tables);
    zprSemManagerDestroy(&system->semaphores);

    zprMemSetErrorRecord(nullptr, memory);
    zprMemFree(memory, &system->lists);
    destroyRecord(memory, &system);
    return zprMemDestroy(memory);
}

} // namespace

Status zpkSystemValidate(ZPK_SYSTEM_HANDLE handle)
{
    if (!zprPtrCheck(handle, sizeof(System)))
        return ZPKERR_SYSTEM_INACCESSIBLE;
    if (reinterpret_cast<uintptr_t>(handle) % alignof(System) != 0 || !hasMagic(systemOf(handle)))
        return ZPKERR_SYSTEM_CORRUPT;
    return systemOf(handle)->lists != nullptr ? ZPK_OK : ZPKERR_SYSTEM_INCOMPLETE;
}

Status systemInitialize(ZPK_SYSTEM_HANDLE* handle, ZPK_SYSTEM_ENVIRONMENT* environment)
{
    if (!zprPtrCheck(handle, sizeof(void*)))
        return ZPKERR_NULL_SYSTEM;
    storeHandle(handle, nullptr);
    if (!zprPtrCheck(environment, sizeof *environment))
        return ZPKERR_NULL_ENVIRONMENT;
    if (environment->dwSize != sizeof *environment)
        return ZPKERR_ENVIRONMENT_SIZE;
    describeToolkit(*environment);

    System* system = nullptr;
    if (const Status status = zpkSystemAlloc(system))
        return status;
    if (const Status status = buildSystem(*system, *environment)) {
        zpkSystemFree(system);
        return status;
    }
    storeHandle(handle, system);
    return ZPK_OK;
}

Status systemCleanup(ZPK_SYSTEM_HANDLE* handle)
{
    if (!zprPtrCheck(handle, sizeof(void*)))
        return ZPKERR_NULL_SYSTEM;
    ZPK_SYSTEM_HANDLE system = loadHandle(handle);
    if (zpkSystemValidate(system) != ZPK_OK)
        return ZPKERR_BAD_SYSTEM;
    storeHandle(handle, nullptr);
    return zpkSystemFree(systemOf(system));
}

Status systemGetEnvironment(ZPK_SYSTEM_HANDLE handle, ZPK_SYSTEM_ENVIRONMENT* environment)
{
    if (zpkSystemValidate(handle) != ZPK_OK)
        return ZPKERR_BAD_SYSTEM;
    if (environment == nullptr)
        return ZPKERR_NULL_ENVIRONMENT;
    if (!zprPtrCheck(environment, sizeof *environment) || environment->dwSize != sizeof *environment)
        return ZPKERR_ENVIRONMENT_SIZE;
    describeToolkit(*environment);
    environment->wNumCodecClasses = static_cast<uint16_t>(classesOf(*systemOf(handle)).size());
    return ZPK_OK;
}

} // namespace zpk
