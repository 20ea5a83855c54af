// What the managers of codec, voice-activity and voice-effect instances have in common: a table of instances.
//
// An instance type has `magic`, `slot` and `owner` fields, names its constants in a ManagerTraits called `traits`, and
// has an onDestroy() that undoes whatever part of its creation has succeeded.
#pragma once

#include "codechost/handle_table.h"

namespace zpk {

struct ManagerTraits {
    uint32_t managerMagic;
    Status badManager;
    Status badInstance;
    Status instancesAlive;
};

// Somebody who wants to hear of an instance's end.
template <typename Instance>
struct Notification {
    void (*function)(Instance* instance, void* data);
    void* data;

    void send(Instance& instance) const
    {
        if (function != nullptr)
            function(&instance, data);
    }
};

template <typename Instance>
struct ServiceManager {
    static constexpr uint32_t liveMagic = Instance::traits.managerMagic;

    uint32_t magic = liveMagic;
    MemManager* memory;
    ErrorRecord* errors;
    HandleTable* instances;
};

template <typename Instance>
Status createManager(ErrorRecord* errors, MemManager* memory, TableManager* tables, ServiceManager<Instance>** out)
{
    constexpr uint32_t growth = 4;
    const TableDestroyCallback onDestroy = [](HandleTable*, void*, void* item, uint32_t) -> Status {
        auto& instance = *static_cast<Instance*>(item);
        instance.onDestroy();
        instance.magic = 0;
        return ZPR_OK;
    };

    *out = nullptr;
    Owned<ServiceManager<Instance>> manager;
    if (const Status status = allocate(memory, manager))
        return status;
    manager->memory = memory;
    manager->errors = errors;
    if (const Status status = zprTableCreate(tables, growth, unlimitedItems, onDestroy, nullptr, &manager->instances))
        return status;
    *out = manager.release();
    return ZPR_OK;
}

// Refuses while an instance lives.
template <typename Instance>
Status destroyManager(ServiceManager<Instance>** inout)
{
    if (!isLive(*inout))
        return Instance::traits.badManager;
    ServiceManager<Instance>& manager = **inout;
    if (manager.instances->inUse > 0)
        return zprErrorSet(Instance::traits.instancesAlive, 0, manager.errors);
    zprTableDestroy(&manager.instances);
    destroyRecord(manager.memory, inout);
    return ZPR_OK;
}

template <typename Instance>
Status releaseInstance(Instance** instance)
{
    if (!isLive(*instance))
        return Instance::traits.badInstance;
    if (const Status status = zprTableFree((*instance)->owner->instances, &(*instance)->slot))
        return status;
    *instance = nullptr;
    return ZPR_OK;
}

// Calls an operation of the instance's service on one of the instance's contexts, which must be there. Many of these
// calls are made for every frame, so the instance is checked by its magic alone.
template <typename Instance, typename Operation, typename... Arguments>
Status callOnContext(Instance* instance, CodecContext* Instance::*context, Operation operation, Arguments... arguments)
{
    if (!hasMagic(instance))
        return Instance::traits.badInstance;
    if (instance->*context == nullptr) {
        const Status missing = context == &Instance::encoder ? ZPRERR_NO_ENCODER : ZPRERR_NO_DECODER;
        return zprErrorSet(missing, secondaryOf(instance), instance->owner->errors);
    }
    return (instance->descriptor->*operation)(instance->*context, arguments...);
}

template <typename Instance, typename Operation, typename... Arguments>
Status callOnEncoder(Instance* instance, Operation operation, Arguments... arguments)
{
    return callOnContext(instance, &Instance::encoder, operation, arguments...);
}

template <typename Instance, typename Operation, typename... Arguments>
Status callOnDecoder(Instance* instance, Operation operation, Arguments... arguments)
{
    return callOnContext(instance, &Instance::decoder, operation, arguments...);
}

// The same for an operation that takes no context.
template <typename Instance, typename Operation, typename... Arguments>
Status callService(Instance* instance, Operation operation, Arguments... arguments)
{
    if (!hasMagic(instance))
        return Instance::traits.badInstance;
    return (instance->descriptor->*operation)(arguments...);
}

} // namespace zpk
