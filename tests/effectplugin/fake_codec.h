// A codec context with nothing behind it: variables that a test sets, and hooks that it runs by hand.
#pragma once

#include "effectplugin/service.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace test {

inline const EffectDescriptor& service = mimons::effectService;

// It takes no memory from the heap once it is made, so a test that fails allocations fails only the plug-in's.
class FakeCodec {
public:
    explicit FakeCodec(uint8_t kind, int16_t order = 10);
    FakeCodec(const FakeCodec&) = delete;
    FakeCodec& operator=(const FakeCodec&) = delete;
    ~FakeCodec();

    CodecContext* context() { return &context_; }

    uint16_t attach() { return service.AttachContext(context()); }
    uint16_t apply(int16_t id) { return service.ApplyEffect(context(), &id); }

    // Runs the hook's one callback and returns its result.
    uint16_t run(std::string_view hook);

    // "name @ hook / priority" for each callback, in the order of creation.
    std::vector<std::string> callbacks() const;

    float voicing = 1;
    float energy = 100;
    float period = 80;
    std::vector<float> lpc;
    std::vector<float> amplitudes{0.5f, 2, 3};
    int16_t rate = 8000;
    uint16_t frameLength = 180;
    uint8_t writeFlag = 1;
    int16_t* frame = nullptr;

    // The name of a variable, a hook or a callback that the codec does not have; of a variable that it will not write.
    std::string_view missing;
    std::string_view readOnly;

private:
    struct Variable {
        FakeCodec* codec;
        std::string_view name;
        void* value;
        size_t size;
    };

    struct Callback {
        const char* name;
        HookFunction function;
        HookFunction destroy;
        void* data;
        const char* hook;
        uint32_t priority;
    };

    static const CodecApi api_;
    static void drop(Callback& callback);

    int16_t order_;
    int16_t harmonics_ = 3;
    int16_t longestPeriod_ = 160;
    int16_t shortestPeriod_ = 20;
    std::vector<Variable> variables_;
    Callback callbacks_[4]{}; // free while they have no name
    CodecApiBinding binding_{reinterpret_cast<CodecHandle>(this), &api_};
    CodecContext context_;
};

} // namespace test
