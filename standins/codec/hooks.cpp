// The codec's side of CodecApi.
#include "hooks.h"

#include "status.h"

#include <cstring>
#include <new>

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
    while (last_ != nullptr)
        remove(last_);
}

void Hooks::run(const CodecHook& hook)
{
    for (nextToRun_ = first_; nextToRun_ != nullptr;) {
        const CodecCallback& callback = *nextToRun_;
        nextToRun_ = callback.next;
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
    if (name == nullptr)
        return nullptr;
    for (CodecCallback* callback = first_; callback != nullptr; callback = callback->next) {
        if (std::strcmp(callback->name.get(), name) == 0)
            return callback;
    }
    return nullptr;
}

CodecCallback* Hooks::create(const char* name, HookFunction function, HookFunction destroy, void* data)
{
    if (name == nullptr || function == nullptr)
        return nullptr;
    const size_t size = std::strlen(name) + 1;
    std::unique_ptr<char[]> copy(new (std::nothrow) char[size]);
    if (copy == nullptr)
        return nullptr;
    std::memcpy(copy.get(), name, size);
    auto* callback = new (std::nothrow) CodecCallback{std::move(copy), function, destroy, data};
    if (callback != nullptr)
        insert(callback, first_); // not attached yet, so before every attached one
    return callback;
}

bool Hooks::takeOut(const CodecCallback* callback)
{
    CodecCallback* own = first_;
    while (own != nullptr && own != callback)
        own = own->next;
    if (own == nullptr)
        return false;
    if (own == nextToRun_)
        nextToRun_ = own->next;
    (own->previous != nullptr ? own->previous->next : first_) = own->next;
    (own->next != nullptr ? own->next->previous : last_) = own->previous;
    own->previous = own->next = nullptr;
    return true;
}

void Hooks::insert(CodecCallback* callback, CodecCallback* place)
{
    callback->next = place;
    callback->previous = place != nullptr ? place->previous : last_;
    (callback->previous != nullptr ? callback->previous->next : first_) = callback;
    (place != nullptr ? place->previous : last_) = callback;
}

uint16_t Hooks::attach(const CodecHook& hook, CodecCallback* callback, uint32_t priority)
{
    if (!takeOut(callback))
        return BadArgument;
    callback->hook = &hook;
    callback->priority = priority;
    CodecCallback* runsLater = first_;
    while (runsLater != nullptr && runsLater->priority <= priority)
        runsLater = runsLater->next;
    insert(callback, runsLater);
    return ZPR_OK;
}

uint16_t Hooks::remove(CodecCallback* callback)
{
    if (!takeOut(callback))
        return BadArgument;
    const std::unique_ptr<CodecCallback> taken(callback);
    if (taken->destroy != nullptr)
        taken->destroy(taken->data);
    return ZPR_OK;
}

} // namespace vocoder
