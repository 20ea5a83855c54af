// The registry of plug-ins: which services a system has, what they say of themselves, and references to them.
// Plug-ins are found and loaded when the registry is created, and stay loaded until it is destroyed.
#pragma once

#include "codechost/handle_table.h"

namespace zpk {

struct PluginRecord;

// The plug-in's slot in the high 16 bits, the service's index in the low ones.
using ServiceHandle = uint32_t;
constexpr ServiceHandle startOfServices = 0xFFFFFFFF;

constexpr uint16_t serviceIndexOf(ServiceHandle service)
{
    return static_cast<uint16_t>(service);
}

struct PluginManager {
    static constexpr uint32_t liveMagic = 0xABEFCDAB;

    uint32_t magic = liveMagic;
    MemManager* memory;
    ErrorRecord* errors;
    bool unloadAllowed;      // once the registry is being destroyed, with no reference open
    HandleTable* plugins;    // of PluginRecord
    HandleTable* references; // of ServiceRef
};

// Keeps a service's plug-in loaded, and the registry alive.
struct ServiceRef {
    static constexpr uint32_t liveMagic = 0xBBDEEF00;

    uint32_t magic = liveMagic;
    uint32_t slot;
    PluginManager* owner;
    PluginRecord* plugin;
};

// Scans `folder`, if it is not null, and then the default folders unless told to stop there. A file that is no module
// is skipped, and so is a default folder that cannot be read or a plug-in file in one that may not be read. The whole
// scan fails on a file that loads and then misbehaves, on a plug-in file of the host's folder that may not be read, and
// on a path that the system cannot take.
Status zprPluginManagerCreate(MemManager* memory, TableManager* tables, ErrorRecord* errors, const char* folder,
                              bool onlyThisFolder, PluginManager** out);

// Refuses while a reference is open, and then keeps every plug-in loaded for good.
Status zprPluginManagerDestroy(PluginManager** inout);

// Copies the service's information record into the *length bytes at `info`, cut short or filled up with zeros, and
// leaves the record's own size in *length.
Status zprServiceGetInfo(PluginManager* manager, uint32_t type, ServiceHandle service, uint32_t* length, void* info);

// The next service of a type after `cursor`, with its record as zprServiceGetInfo gives it, or ZPRERR_NO_MORE.
Status zprServiceEnumerate(PluginManager* manager, uint32_t type, ServiceHandle cursor, ServiceHandle* next,
                           uint32_t* length, void* info);

// One step of an enumeration that began with `cursor` at startOfServices.
template <typename Info>
Status nextService(PluginManager* manager, uint32_t type, ServiceHandle& cursor, Info& info)
{
    uint32_t length = sizeof(Info);
    return zprServiceEnumerate(manager, type, cursor, &cursor, &length, &info);
}

// The descriptor may be used until the reference is closed.
Status zprServiceOpen(PluginManager* manager, ServiceHandle service, const ServiceDescriptor** descriptor,
                      ServiceRef** reference);
Status zprServiceClose(ServiceRef** reference);

// The whole descriptor of a service whose type is known.
template <typename Descriptor>
const Descriptor* descriptorAs(const ServiceDescriptor* common)
{
    return reinterpret_cast<const Descriptor*>(common);
}

// Whether each of these slots is filled.
template <typename Descriptor, typename... Slots>
bool hasOperations(const Descriptor& descriptor, Slots Descriptor::*... slots)
{
    return ((descriptor.*slots != nullptr) && ...);
}

} // namespace zpk
