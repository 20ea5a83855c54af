// The codec's side of CodecApi.
#include "hooks.h"

#include "status.h"

#include <algorithm>
#include <cstring>

namespace vocoder {
namespace {

template <typename Items>
auto findNamed(Items& items, const char* name) -> decltype(&items.front())
{
    for (auto& item : items) {
        if (name != nullptr && item.name == name)
            return &item;
    }
    return nullptr;
}

// A member of Hooks as a function of the codec's handle.
template <auto member, typename... Arguments>
auto onHandle(CodecHandle codec, Arguments... arguments) -> std::invoke_result_t<decltype(member), Hooks, Arguments...>
{
    return (Hooks::of(codec).*member)(arguments...);
}

uint16_t attachCallback(CodecHook* hook, CodecCallback* callback, uint32_t priority)
{
    if (hook == nullptr)
        return BadArgument;
    return hook->owner->attach(*hook, callback, priority);
}

void* getCallbackData(CodecCallback* callback)
{
    return callback != nullptr ? callback->data : nullptr;
}

uint16_t readVariable(CodecVariable* variable, void* value)
{
    if (variable == nullptr || value == nullptr)
        return BadArgument;
    std::memcpy(value, variable->source, variable->size);
    return ZPR_OK;
}

uint16_t writeVariable(CodecVariable* variable, const void* value)
{
    if (variable == nullptr || value == nullptr)
        return BadArgument;
    if (variable->target == nullptr)
        return ReadOnly;
    std::memcpy(variable->target, value, variable->size);
    return ZPR_OK;
}

constexpr CodecApi api{
    .FindHook = onHandle<&Hooks::findHook>,
    .RemoveCallback = onHandle<&Hooks::remove>,
    .CreateCallback = onHandle<&Hooks::create>,
    .FindCallback = onHandle<&Hooks::findCallback>,
    .AttachCallback = attachCallback,
    .GetCallbackData = getCallbackData,
    .FindVariable = onHandle<&Hooks::findVariable>,
    .ReadVariable = readVariable,
    .WriteVariable = writeVariable,
};

} // namespace

Hooks::Hooks(std::span<CodecHook> hooks, std::span<CodecVariable> variables)
    : binding_{reinterpret_cast<CodecHandle>(this), &api}, hooks_(hooks), variables_(variables)
{
    for (CodecHook& hook : hooks_)
        hook.owner = this;
}

Hooks::~Hooks()
{
    while (!callbacks_.empty())
        remove(&callbacks_.back());
}

void Hooks::run(const CodecHook& hook)
{
    for (nextToRun_ = callbacks_.begin(); nextToRun_ != callbacks_.end();) {
        const CodecCallback& callback = *nextToRun_++;
        if (callback.hook == &hook)
            callback.function(callback.data);
    }
}

CodecHook* Hooks::findHook(const char* name)
{
    return findNamed(hooks_, name);
}

CodecVariable* Hooks::findVariable(const char* name)
{
    return findNamed(variables_, name);
}

CodecCallback* Hooks::findCallback(const char* name)
{
    return findNamed(callbacks_, name);
}

CodecCallback* Hooks::create(const char* name, HookFunction function, HookFunction destroy, void* data)
{
    if (name == nullptr || function == nullptr)
        return nullptr;
    try {
        return &callbacks_.emplace_front(CodecCallback{name, function, destroy, data});
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// A list of just that callback, or an empty one if it is not of this context.
Hooks::Callbacks Hooks::takeOut(const CodecCallback* callback)
{
    Callbacks taken;
    const auto place = std::find_if(callbacks_.begin(), callbacks_.end(), [&](auto& own) { return &own == callback; });
    if (place == callbacks_.end())
        return taken;
    if (place == nextToRun_)
        ++nextToRun_;
    taken.splice(taken.end(), callbacks_, place);
    return taken;
}

uint16_t Hooks::attach(const CodecHook& hook, const CodecCallback* callback, uint32_t priority)
{
    Callbacks taken = takeOut(callback);
    if (taken.empty())
        return BadArgument;
    taken.front().hook = &hook;
    taken.front().priority = priority;
    const auto runsLater = [&](const CodecCallback& other) { return other.priority > priority; };
    callbacks_.splice(std::find_if(callbacks_.begin(), callbacks_.end(), runsLater), taken);
    return ZPR_OK;
}

uint16_t Hooks::remove(const CodecCallback* callback)
{
    const Callbacks taken = takeOut(callback);
    if (taken.empty())
        return BadArgument;
    if (taken.front().destroy != nullptr)
        taken.front().destroy(taken.front().data);
    return ZPR_OK;
}

} // namespace vocoder
