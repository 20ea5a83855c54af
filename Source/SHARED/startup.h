// A system: the record behind a ZPK_SYSTEM_HANDLE, with its start-up and cleanup.
#pragma once

#include "Source/SHARED/errors.h"
#include "codechost/attached_service.h"

namespace zpk {

struct CodecLists;

struct System {
    static constexpr uint32_t liveMagic = 0xF00DBEEF;

    CodecLists* lists;
    uint32_t magic = liveMagic;
    MemManager* memory;
    TableManager* tables;
    SemManager* semaphores;
    PluginManager* plugins;
    CodecManager* codecs;
    EffectManager* effects;
    VadManager* vads;
    ErrorRecord errors;   // every manager of the system records here
    bool autoInitialized; // a request made this system for itself, and cleans it up
};

// No check is made: see zpkSystemValidate.
inline System* systemOf(ZPK_SYSTEM_HANDLE handle)
{
    return reinterpret_cast<System*>(handle);
}

inline ZPK_SYSTEM_HANDLE handleOf(System* system)
{
    return reinterpret_cast<ZPK_SYSTEM_HANDLE>(system);
}

// What is wrong with a handle from the host, if anything. The exports report all of it as ZPKERR_BAD_SYSTEM.
Status zpkSystemValidate(ZPK_SYSTEM_HANDLE handle);

// The bodies of the exports of like names. The handle variable may be a field of a packed block.
Status systemInitialize(ZPK_SYSTEM_HANDLE* handle, ZPK_SYSTEM_ENVIRONMENT* environment);
Status systemCleanup(ZPK_SYSTEM_HANDLE* handle);
Status systemGetEnvironment(ZPK_SYSTEM_HANDLE handle, ZPK_SYSTEM_ENVIRONMENT* environment);

} // namespace zpk
