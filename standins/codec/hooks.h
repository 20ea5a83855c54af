// The named hooks, callbacks and variables through which other services reach into a context.
#pragma once

#include <zpk_plugin.h>

#include <list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace vocoder {
class Hooks;
}

struct CodecHook {
    std::string_view name;
    vocoder::Hooks* owner = nullptr;
};

struct CodecCallback {
    std::string name;
    HookFunction function;
    HookFunction destroy;
    void* data;
    const CodecHook* hook = nullptr;
    uint32_t priority = 0;
};

struct CodecVariable {
    // A constant makes a variable that cannot be written.
    template <typename Value>
    CodecVariable(std::string_view variableName, Value& value) : name(variableName), source(&value), size(sizeof value)
    {
        if constexpr (!std::is_const_v<Value>)
            target = &value;
    }

    std::string_view name;
    const void* source;
    void* target = nullptr;
    size_t size;
};

namespace vocoder {

// A callback may create, attach and remove callbacks, itself included, while it runs or is destroyed.
class Hooks {
public:
    // Both tables are the context's, and must outlive this.
    Hooks(std::span<CodecHook> hooks, std::span<CodecVariable> variables);
    Hooks(const Hooks&) = delete;
    Hooks& operator=(const Hooks&) = delete;
    ~Hooks();

    const CodecApiBinding* binding() const { return &binding_; }
    static Hooks& of(CodecHandle handle) { return *reinterpret_cast<Hooks*>(handle); }

    void run(const CodecHook& hook);

    CodecHook* findHook(const char* name);
    CodecVariable* findVariable(const char* name);
    CodecCallback* findCallback(const char* name);
    CodecCallback* create(const char* name, HookFunction function, HookFunction destroy, void* data);
    uint16_t attach(const CodecHook& hook, const CodecCallback* callback, uint32_t priority);
    uint16_t remove(const CodecCallback* callback);

private:
    using Callbacks = std::list<CodecCallback>;

    Callbacks takeOut(const CodecCallback* callback);

    CodecApiBinding binding_;
    std::span<CodecHook> hooks_;
    std::span<CodecVariable> variables_;
    Callbacks callbacks_; // of every hook, by priority
    Callbacks::iterator nextToRun_ = callbacks_.end();
};

} // namespace vocoder
