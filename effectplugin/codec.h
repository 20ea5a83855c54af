// Reaches into a codec context: its named variables, and the callbacks in which the plug-in keeps all its state.
#pragma once

#include "status.h"
#include "zpk_plugin.h"

#include <memory>
#include <new>

namespace mimons {

inline bool isContext(const CodecContext* context)
{
    return context != nullptr && context->magic == ZPR_CONTEXT_MAGIC;
}

// A codec variable that holds a T, or an array of them.
template <typename T>
struct Variable {
    const CodecApi* api;
    CodecVariable* handle;

    bool read(T* value) const { return api->ReadVariable(handle, value) == ZPR_OK; }
    bool write(const T* value) const { return api->WriteVariable(handle, value) == ZPR_OK; }
};

// Where a callback runs, and the name by which it is found again.
struct CallbackSite {
    const char* name;
    const char* hook;
    uint32_t priority;
};

constexpr uint32_t effectPriority = 200;

class Codec {
public:
    explicit Codec(const CodecContext& context) : handle_(context.binding->handle), api_(context.binding->api) {}

    template <typename T>
    Variable<T> variable(const char* name) const
    {
        return {api_, api_->FindVariable(handle_, name)};
    }

    template <typename T>
    bool read(const char* name, T& value) const
    {
        return variable<T>(name).read(&value);
    }

    // Runs `hook` on the state at that site, and leaves it to the codec to destroy the state with the callback.
    // A failure leaves neither behind.
    template <auto hook, typename State>
    bool attach(const CallbackSite& site, std::unique_ptr<State> state) const
    {
        const HookFunction destroy = [](void* data) -> Status {
            delete static_cast<State*>(data);
            return ZPR_OK;
        };
        State* handedOver = state.release();
        CodecCallback* callback = api_->CreateCallback(handle_, site.name, run<hook, State>, destroy, handedOver);
        if (callback == nullptr)
            destroy(handedOver);
        return attachOrRemove(site, callback);
    }

    // The same for a state that another callback owns.
    template <auto hook, typename State>
    bool attachShared(const CallbackSite& site, State& state) const
    {
        return attachOrRemove(site, api_->CreateCallback(handle_, site.name, run<hook, State>, nullptr, &state));
    }

    // Null if nothing was attached there.
    template <typename State>
    State* find(const CallbackSite& site) const
    {
        CodecCallback* callback = api_->FindCallback(handle_, site.name);
        return callback != nullptr ? static_cast<State*>(api_->GetCallbackData(callback)) : nullptr;
    }

    // Tells whether there was such a callback.
    bool remove(const CallbackSite& site) const
    {
        CodecCallback* callback = api_->FindCallback(handle_, site.name);
        if (callback != nullptr)
            api_->RemoveCallback(handle_, callback);
        return callback != nullptr;
    }

private:
    template <auto hook, typename State>
    static Status run(void* data)
    {
        return hook(*static_cast<State*>(data));
    }

    bool attachOrRemove(const CallbackSite& site, CodecCallback* callback) const
    {
        if (callback == nullptr)
            return false;
        if (api_->AttachCallback(api_->FindHook(handle_, site.hook), callback, site.priority) == ZPR_OK)
            return true;
        api_->RemoveCallback(handle_, callback);
        return false;
    }

    CodecHandle handle_;
    const CodecApi* api_;
};

} // namespace mimons
