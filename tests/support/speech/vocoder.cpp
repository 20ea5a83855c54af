// Loads the codec and runs its frame loops.
#include "tests/support/speech/vocoder.h"

#include "platform/modules.h"

#include <stdexcept>

namespace test {

// The module is left loaded, because vocoder() hands out services from this list for as long as
// the process runs.
ServiceList loadServices(const std::string& plugin)
{
    platform::Module* module = platform::loadModule((TEST_BIN_DIR "/" + plugin).c_str());
    if (module == nullptr)
        throw std::runtime_error(plugin + " does not load");
    const auto query = reinterpret_cast<decltype(&ZuvodaQuery)>(platform::findEntryPoint(module, "ZuvodaQuery"));
    uint32_t version = 0;
    uint16_t count = 0;
    ServiceList list = nullptr;
    if (query(ZPR_INTERFACE_VERSION, &version, &count, &list) != ZPR_OK)
        throw std::runtime_error(plugin + " does not offer its services");
    return list;
}

const VocoderServices& vocoder()
{
    // Loaded at the first call and kept; if loading throws, the next call tries again. The entries
    // are told apart by position alone: two CodecDescriptors and then a VadDescriptor, which the
    // casts do not verify.
    static const ServiceList list = loadServices("vocoder.sdx");
    static const VocoderServices services{*reinterpret_cast<const CodecDescriptor*>(list[0]),
                                          *reinterpret_cast<const CodecDescriptor*>(list[1]),
                                          *reinterpret_cast<const VadDescriptor*>(list[2])};
    return services;
}

void VocoderContext::check(uint16_t status)
{
    if (status != ZPR_OK)
        throw std::runtime_error("the codec answered " + std::to_string(status));
}

CodecCallback* VocoderContext::onHook(const char* hook, std::function<void()> action, uint32_t priority)
{
    const auto run = [](void* data) -> uint16_t {
        (*static_cast<std::function<void()>*>(data))();
        return 0;
    };
    // The codec gets a bare pointer to the stored action, so actions_ has to outlast the callback
    // and keep its elements in place as it grows.
    CodecCallback* callback = api().CreateCallback(handle(), "test", run, nullptr, &actions_.emplace_back(action));
    check(api().AttachCallback(api().FindHook(handle(), hook), callback, priority));
    return callback;
}

VocoderEncoder::VocoderEncoder()
{
    // If this throws, the destructor does not run, so DestroyEncoder is not called for a context
    // that failed to be created.
    check(vocoder().encoder.CreateEncoder(0, &context_));
}

VocoderEncoder::~VocoderEncoder()
{
    vocoder().encoder.DestroyEncoder(&context_);
}

Bytes VocoderEncoder::encode(SampleView samples)
{
    const size_t frames = (samples.size() + vocoderFrame - 1) / vocoderFrame;
    Samples padded(samples.begin(), samples.end());
    padded.resize(frames * vocoderFrame);
    // Room for the frames' bits back to back; just the total is rounded up to whole bytes. It has
    // to stay within 65535 bytes, as the request's size has 16 bits.
    Bytes coded((frames * vocoderFrameBits + 7) / 8);
    CodecFrameRequest request{.encode = {.coded = coded.data(), .size = static_cast<uint16_t>(coded.size())}};
    for (size_t frame = 0; frame < frames; ++frame) {
        request.encode.pcm = &padded[frame * vocoderFrame];
        check(vocoder().encoder.Encode(context_, &request));
    }
    return coded;
}

Bytes VocoderEncoder::encodeAligned(SampleView samples)
{
    CodecServiceInfo info{};
    check(vocoder().encoder.common.GetServiceInfo(0, &info));
    // The encoder first gets silence and the start of the speech, and what it codes from them is
    // dropped. With a silence of 100 samples and a look-ahead of 400, the kept part starts at
    // samples[300] and ends in 300 zeros, which makes it as long as the input.
    const size_t lookAhead = info.primingFrames * vocoderFrame;
    Samples padded(info.primingSilence);
    padded.insert(padded.end(), samples.begin(), samples.end());
    padded.resize(samples.size() + lookAhead);
    encode(SampleView(padded).first(lookAhead));
    return encode(SampleView(padded).subspan(lookAhead));
}

VocoderDecoder::VocoderDecoder()
{
    check(vocoder().decoder.CreateDecoder(1, &context_));
}

VocoderDecoder::~VocoderDecoder()
{
    vocoder().decoder.DestroyDecoder(&context_);
}

Samples VocoderDecoder::decode(std::span<const uint8_t> coded)
{
    Samples samples;
    Samples frame(vocoderFrame);
    CodecFrameRequest request{
        .decode = {.pcm = frame.data(), .coded = coded.data(), .size = static_cast<uint16_t>(coded.size())}};
    for (;;) {
        const uint16_t status = vocoder().decoder.Decode(context_, &request);
        // Running out of input is the normal end; another status than ZPR_OK throws, and the
        // samples decoded so far are lost with it.
        if (status == ZPRERR_NEED_INPUT)
            return samples;
        check(status);
        samples.insert(samples.end(), frame.begin(), frame.begin() + request.decode.samplesProduced);
    }
}

} // namespace test
