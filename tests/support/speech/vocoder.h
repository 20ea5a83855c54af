// Drives vocoder.sdx through the plug-in interface, with no toolkit in between. A call that fails throws.
#pragma once

#include "tests/support/files.h"
#include "tests/support/speech/signals.h"

#include <zpk_plugin.h>

#include <functional>
#include <list>

namespace test {

constexpr uint32_t vocoderClass = 0x01000013;
constexpr size_t vocoderFrame = 180; // samples
constexpr size_t vocoderFrameBits = 54;

struct VocoderServices {
    const CodecDescriptor& encoder;
    const CodecDescriptor& decoder;
    const VadDescriptor& vad;
};

// The services of a delivered plug-in, such as "vocoder.sdx", which then stays loaded.
ServiceList loadServices(const std::string& plugin);

const VocoderServices& vocoder();

class VocoderContext {
public:
    VocoderContext(const VocoderContext&) = delete;
    VocoderContext& operator=(const VocoderContext&) = delete;

    CodecContext* context() const { return context_; }
    const CodecApi& api() const { return *context_->binding->api; }
    CodecHandle handle() const { return context_->binding->handle; }

    CodecCallback* onHook(const char* hook, std::function<void()> action, uint32_t priority = 200);

    template <typename Value>
    Value read(const char* variable) const
    {
        Value value{};
        check(api().ReadVariable(api().FindVariable(handle(), variable), &value));
        return value;
    }

    template <typename Value>
    void write(const char* variable, const Value& value)
    {
        check(api().WriteVariable(api().FindVariable(handle(), variable), &value));
    }

protected:
    VocoderContext() = default;
    static void check(uint16_t status);

    CodecContext* context_ = nullptr;

private:
    std::list<std::function<void()>> actions_;
};

class VocoderEncoder : public VocoderContext {
public:
    VocoderEncoder();
    ~VocoderEncoder();

    // Frame by frame, the last one filled up with silence.
    Bytes encode(SampleView samples);

    // The same, primed and drained, so that the decoded speech lines up with this.
    Bytes encodeAligned(SampleView samples);
};

class VocoderDecoder : public VocoderContext {
public:
    VocoderDecoder();
    ~VocoderDecoder();

    // Until the decoder asks for more than there is.
    Samples decode(std::span<const uint8_t> coded);
};

} // namespace test
