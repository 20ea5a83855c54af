// The fake codec's side of the hook interface.
#include "tests/effectplugin/fake_codec.h"

#include <cstring>
#include <stdexcept>

namespace test {
namespace {

// The tests here expect 1, 6000 or 6503 when the codec refuses something, so a plug-in that passed
// this value straight on would fail them.
constexpr uint16_t refused = 77;

// The handle is the address of the fake itself, as its binding sets it, which is one reason why a
// FakeCodec cannot be copied.
FakeCodec& codecOf(CodecHandle handle)
{
    return *reinterpret_cast<FakeCodec*>(handle);
}

} // namespace

const CodecApi FakeCodec::api_ = {
    // A hook's handle is its name.
    .FindHook = [](CodecHandle codec, const char* name) -> CodecHook* {
        // Any name but the missing one yields a hook, so a misspelt name is not caught here; it
        // shows in callbacks(), or when run() finds nothing attached. The pointer is kept, so the
        // name must outlive the callback.
        return name == codecOf(codec).missing ? nullptr : reinterpret_cast<CodecHook*>(const_cast<char*>(name));
    },
    .RemoveCallback = [](CodecHandle, CodecCallback* callback) -> uint16_t {
        drop(*reinterpret_cast<Callback*>(callback));
        return ZPR_OK;
    },
    .CreateCallback = [](CodecHandle codec, const char* name, HookFunction function, HookFunction destroy,
                         void* data) -> CodecCallback* {
        for (Callback& callback : codecOf(codec).callbacks_) {
            // Takes the first free slot. With the name refused or all four slots in use the result
            // is null, and neither data nor destroy is kept, so the data stays with the caller.
            // Until it is attached, a callback's hook reads "none".
            if (callback.name == nullptr && name != codecOf(codec).missing)
                return reinterpret_cast<CodecCallback*>(&(callback = {name, function, destroy, data, "none", 0}));
        }
        return nullptr;
    },
    .FindCallback = [](CodecHandle codec, const char* name) -> CodecCallback* {
        for (Callback& callback : codecOf(codec).callbacks_) {
            if (callback.name != nullptr && std::strcmp(callback.name, name) == 0)
                return reinterpret_cast<CodecCallback*>(&callback);
        }
        return nullptr;
    },
    .AttachCallback = [](CodecHook* hook, CodecCallback* callback, uint32_t priority) -> uint16_t {
        if (hook == nullptr)
            return refused;
        reinterpret_cast<Callback*>(callback)->hook = reinterpret_cast<const char*>(hook);
        reinterpret_cast<Callback*>(callback)->priority = priority;
        return ZPR_OK;
    },
    .GetCallbackData = [](CodecCallback* callback) { return reinterpret_cast<Callback*>(callback)->data; },
    .FindVariable = [](CodecHandle codec, const char* name) -> CodecVariable* {
        // The missing variable is still found here; it is the read that fails. Null is for a name
        // that this kind of codec never registered.
        for (Variable& variable : codecOf(codec).variables_) {
            if (variable.name == name)
                return reinterpret_cast<CodecVariable*>(&variable);
        }
        return nullptr;
    },
    .ReadVariable = [](CodecVariable* handle, void* value) -> uint16_t {
        const auto* variable = reinterpret_cast<Variable*>(handle);
        if (variable == nullptr || variable->name == variable->codec->missing)
            return refused;
        std::memcpy(value, variable->value, variable->size);
        return ZPR_OK;
    },
    .WriteVariable = [](CodecVariable* handle, const void* value) -> uint16_t {
        const auto* variable = reinterpret_cast<Variable*>(handle);
        // Only readOnly counts here and only missing in the read, so a test can break either half
        // of a read followed by a write.
        if (variable == nullptr || variable->name == variable->codec->readOnly)
            return refused;
        std::memcpy(variable->value, value, variable->size);
        return ZPR_OK;
    },
};

FakeCodec::FakeCodec(uint8_t kind, int16_t order)
    : lpc(order), order_(order), context_{.magic = 0xFACE, .kind = kind, .binding = &binding_, .frame = &frame}
{
    // Records the address and the size in bytes, 40 for ten coefficients. The vectors must
    // therefore keep their storage: tests may overwrite elements but not resize them.
    const auto add = [&](std::string_view name, auto& value, size_t count = 1) {
        variables_.push_back({this, name, &value, sizeof value * count});
    };
    add("pitch", period);
    add("rate", rate);
    if (kind == ZPR_CONTEXT_ENCODER) {
        add("pv", voicing);
        add("resEnergy", energy);
        add("lpc", lpc[0], lpc.size());
        add("amplitudes", amplitudes[0], amplitudes.size());
        add("lpc order", order_);
        add("max harmonics", harmonics_);
    } else {
        add("max pitch", longestPeriod_);
        add("min pitch", shortestPeriod_);
        add("frame length", frameLength);
        add("write flag", writeFlag);
    }
}

FakeCodec::~FakeCodec()
{
    for (Callback& callback : callbacks_)
        drop(callback);
}

void FakeCodec::drop(Callback& callback)
{
    // Destroy runs before the slot is cleared, because clearing erases both its address and its
    // data. A free slot has no destroy and passes through unharmed.
    if (callback.destroy != nullptr)
        callback.destroy(callback.data);
    callback = {};
}

uint16_t FakeCodec::run(std::string_view hook)
{
    for (const Callback& callback : callbacks_) {
        // The name is tested first because a free slot has a null hook, which cannot be compared
        // as text. Only the first match runs. Finding none throws, so a test cannot pass by
        // running nothing.
        if (callback.name != nullptr && callback.hook == hook)
            return callback.function(callback.data);
    }
    throw std::logic_error("nothing is attached to " + std::string(hook));
}

std::vector<std::string> FakeCodec::callbacks() const
{
    std::vector<std::string> texts;
    for (const Callback& callback : callbacks_) {
        if (callback.name != nullptr)
            texts.push_back(std::string(callback.name) + " @ " + callback.hook + " / " +
                            std::to_string(callback.priority));
    }
    return texts;
}

} // namespace test
