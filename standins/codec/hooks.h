// The named hooks, callbacks and variables through which other services reach into a context.
#pragma once

#include <zpk_plugin.h>

#include <memory>
#include <span>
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
    std::unique_ptr<char[]> name; // a copy of its creator's
    HookFunction function;
    HookFunction destroy;
    void* data;
    const CodecHook* hook = nullptr;
    uint32_t priority = 0;
    CodecCallback* previous = nullptr; // in its context's list
    CodecCallback* next = nullptr;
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
    uint16_t attach(const CodecHook& hook, CodecCallback* callback, uint32_t priority);
    uint16_t remove(CodecCallback* callback);

private:
    // False, with nothing changed, if the callback is not in this context's list.
    bool takeOut(const CodecCallback* callback);
    // Before that place, or at the end if there is none.
    void insert(CodecCallback* callback, CodecCallback* place);

    CodecApiBinding binding_;
    std::span<CodecHook> hooks_;
    std::span<CodecVariable> variables_;
    // The callbacks of every hook, by priority, linked through their own fields and owned by this. A list of the
    // standard library would report a lack of memory by an exception, and the plug-in is built without them.
    CodecCallback* first_ = nullptr;
    CodecCallback* last_ = nullptr;
    CodecCallback* nextToRun_ = nullptr;
};

} // namespace vocoder
