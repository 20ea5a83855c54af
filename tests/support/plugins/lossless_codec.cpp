// The test plug-in's lossless codec.
#include "tests/support/plugins/services.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace test {
namespace {

// Codes a frame by writing out the bits of its samples, and decodes it by reading them back. An
// encoder passes samples through a delay line, which makes its output lag; a decoder keeps its
// last frame, so that a warp factor can repeat or drop frames. Both are a Codec, of which the host
// holds only the context inside. The service is a pointer into the shared set-up, so a test's
// changes reach living codecs, but the buffer sizes are fixed at creation. Encode and Decode ask
// the test's hook before they touch anything.
constexpr uint32_t sampleBits = 16;

// From the C heap, so that tests which count or fail operator new see the toolkit alone.
struct Codec {
    // Must stay the first member: codecOf casts the host's pointer straight back to the Codec,
    // which needs both at the same address.
    CodecContext context;
    const ServiceSetup* service;
    size_t frameSamples; // of all channels
    // Also of all channels, and 0 in a decoder.
    size_t lagSamples;
    int16_t* samples; // the encoder's delay line and then a frame; the decoder's last frame
    float warp;
    float framesOwed; // output frames that the last coded frame has still to yield
    bool comfortNoiseNext;
};

Codec& codecOf(CodecContext* context)
{
    return *reinterpret_cast<Codec*>(context);
}

uint16_t create(const char* operation, uint16_t index, uint32_t type, uint8_t kind, CodecContext** out)
{
    const ServiceSetup& service = TestPluginSetup()->services.at(index);
    // A service used from the wrong side is refused before the hook hears of it.
    if (service.type != type && !service.bothSides)
        return ZPRERR_NOT_SUPPORTED;
    // Asked before allocating, so a creation that the test makes fail leaves nothing to free.
    if (const uint16_t status = announceCreation(operation))
        return status;

    const CodecServiceInfo& info = service.info;
    // The look-ahead class gives 1 * 180 - 60 = 120. More silence than priming frames gives a
    // negative lag, which is raised to 0 below.
    const int lag = kind == ZPR_CONTEXT_ENCODER ? info.primingFrames * info.samplesPerFrame - info.primingSilence : 0;
    auto* codec = static_cast<Codec*>(std::malloc(sizeof(Codec)));
    *codec = {.context = {.magic = ZPR_CONTEXT_MAGIC, .kind = kind},
              .service = &service,
              .frameSamples = size_t{info.samplesPerFrame} * info.channels,
              .lagSamples = static_cast<size_t>(std::max(lag, 0)) * info.channels,
              .warp = 1};
    // Zeroed, so an encoder's first lagSamples come out as silence and the energy level is 0
    // before the first frame. The one extra sample keeps the request above zero bytes even if a
    // frame has no samples.
    codec->samples = static_cast<int16_t*>(std::calloc(codec->lagSamples + codec->frameSamples + 1, sizeof(int16_t)));
    *out = &codec->context;
    return ZPR_OK;
}

// The samples go first, as they are reached through the context. The host's handle is set to null,
// and the release counts even if the hook then answers with a failure.
uint16_t destroy(const char* operation, CodecContext** context)
{
    std::free(codecOf(*context).samples);
    std::free(std::exchange(*context, nullptr));
    return announceRelease(operation);
}

// Frames that are nothing but whole bytes of samples are copied; the benchmarks want a codec that costs nothing.
bool isPlain(const Codec& codec, size_t bit)
{
    // True if the frame starts on a byte and has no padding. The 54-bit class fails the second
    // test, as its samples take 48. Copying gives the same bytes as the bit loops on a
    // little-endian machine.
    return bit % 8 == 0 && codec.service->info.maxBitsPerFrame == codec.frameSamples * sampleBits;
}

// Lowest bit first, so index 17 is bit 1 of sample 1. Beyond the samples lies padding, which reads
// as 1.
bool frameBit(const Codec& codec, size_t index)
{
    return index >= codec.frameSamples * sampleBits ||
           (codec.samples[index / sampleBits] >> index % sampleBits & 1) != 0;
}

// Splits a bit offset for the host: 54 becomes byte 6 and 6 bits.
template <typename Request>
void setPlace(Request& request, size_t bit)
{
    request.position = static_cast<uint16_t>(bit / 8);
    request.partialByte = static_cast<uint8_t>(bit % 8);
}

uint16_t encode(CodecContext* context, CodecFrameRequest* frame)
{
    if (const uint16_t status = announce("Encode"))
        return status;
    Codec& codec = codecOf(context);
    CodecEncodeRequest& request = frame->encode;
    const size_t start = request.position * size_t{8} + request.partialByte;
    const size_t bits = codec.service->info.maxBitsPerFrame;
    // Checked in bits, so a partly used byte counts for what is left of it. A refusal comes before
    // the delay line moves, so no samples are lost.
    if (start + bits > request.size * size_t{8} || request.sizePlusOne != request.size + 1)
        return pluginRefusal;

    // Moves the samples still waiting to the front and puts the new frame behind them; the first
    // frameSamples are then coded. With a lag of 120 and a frame of 180, that is 120 old samples
    // and 60 new ones, and 120 wait for the next call. memmove, because the ranges overlap when
    // the lag is longer than a frame.
    std::memmove(codec.samples, codec.samples + codec.frameSamples, codec.lagSamples * sizeof(int16_t));
    std::memcpy(codec.samples + codec.lagSamples, request.pcm, codec.frameSamples * sizeof(int16_t));
    if (isPlain(codec, start)) {
        std::memcpy(request.coded + request.position, codec.samples, bits / 8);
    } else {
        for (size_t bit = start; bit < start + bits; ++bit) {
            uint8_t& byte = request.coded[bit / 8];
            // Keeps the bits below this one, which may belong to the frame before, and clears
            // those above, so the output buffer need not be zeroed first.
            byte = static_cast<uint8_t>((byte & ((1 << bit % 8) - 1)) | int{frameBit(codec, bit - start)} << bit % 8);
        }
    }
    // The slip moves only the reported place; the coded bits stay where they were written.
    setPlace(request, start + bits + codec.service->encoderSlip * size_t{8});
    return ZPR_OK;
}

uint16_t readFrame(Codec& codec, CodecDecodeRequest& request)
{
    const size_t start = request.position * size_t{8} + request.partialByte;
    const size_t bits = codec.service->info.maxBitsPerFrame;
    // Neither the position nor the last frame has changed yet, so the host can call again with
    // more bytes.
    if (start + bits > request.size * size_t{8})
        return ZPRERR_NEED_INPUT;

    if (isPlain(codec, start)) {
        std::memcpy(codec.samples, request.coded + request.position, bits / 8);
    } else {
        // The loop only sets bits, so the last frame has to be cleared first.
        std::fill_n(codec.samples, codec.frameSamples, int16_t{0});
        for (size_t index = 0; index < bits; ++index) {
            const int bit = request.coded[(start + index) / 8] >> (start + index) % 8 & 1;
            // In a 54-bit frame, bits 0 to 47 are samples and 48 to 53 must be ones. A zero there
            // refuses the frame and leaves the position alone, though the kept samples are already
            // replaced.
            if (index < codec.frameSamples * sampleBits)
                codec.samples[index / sampleBits] |= static_cast<int16_t>(bit << index % sampleBits);
            else if (bit == 0)
                return pluginRefusal;
        }
    }
    setPlace(request, start + bits + codec.service->decoderSlip * size_t{8});
    return ZPR_OK;
}

uint16_t decode(CodecContext* context, CodecFrameRequest* frame)
{
    if (const uint16_t status = announce("Decode"))
        return status;
    Codec& codec = codecOf(context);
    CodecDecodeRequest& request = frame->decode;
    if (codec.service->decodesNothing)
        return ZPR_OK;
    // The exchange uses the flag up, so a request lasts for one frame. No input is read, and
    // framesOwed stays as it is.
    if (std::exchange(codec.comfortNoiseNext, false)) {
        std::fill_n(request.pcm, codec.frameSamples, comfortNoiseSample);
        request.samplesProduced = codec.service->info.samplesPerFrame;
        return ZPR_OK;
    }

    // Reads only when less than a whole frame is owed, and carries the fraction over. At a warp of
    // 2.5 the first coded frame is given out 2 times and leaves 0.5, and the next makes that 3. At
    // 0.4 the sum goes 0.4, 0.8, 1.2, so the first two calls take input and leave samplesProduced
    // untouched.
    if (codec.framesOwed < 1) {
        if (const uint16_t status = readFrame(codec, request))
            return status;
        codec.framesOwed += codec.warp;
    }
    if (codec.framesOwed >= 1) {
        codec.framesOwed -= 1;
        std::memcpy(request.pcm, codec.samples, codec.frameSamples * sizeof(int16_t));
        // Counted per channel, whereas the copy covers all channels. extraSamples raises only the
        // count.
        request.samplesProduced = codec.service->info.samplesPerFrame + codec.service->extraSamples;
    }
    return ZPR_OK;
}

// Looks at the frame last coded or read. Samples are widened to int, so -32768 has a peak of
// 32768; that over 128 is 256, which is cut to 255.
uint16_t getEnergyLevel(CodecContext* context, uint8_t* level)
{
    const Codec& codec = codecOf(context);
    int peak = 0;
    for (size_t i = 0; i < codec.frameSamples; ++i)
        peak = std::max(peak, std::abs(int{codec.samples[i]}));
    return announceCopy("GetEnergyLevel", std::min(peak / 128, 255), level);
}

uint16_t needsWholeFrame(CodecContext* context, uint8_t* flag)
{
    const Codec& codec = codecOf(context);
    // While a whole frame is still owed, Decode reads no input, so the answer is 0 whatever the
    // set-up says.
    return announceCopy("NeedsWholeFrame", codec.service->needsWholeFrame && codec.framesOwed < 1, flag);
}

uint16_t setWarp(CodecContext* context, float factor)
{
    Codec& codec = codecOf(context);
    // Put as a negation so that NaN, which fails both comparisons, is refused too.
    if (!(factor >= codec.service->info.minWarp && factor <= codec.service->info.maxWarp))
        return pluginRefusal;
    // Counts from the next coded frame that is read; frames already owed are still given out.
    return announceCopy("SetWarpedLengthFactor", factor, &codec.warp);
}

uint16_t createExtra(uint16_t /*index*/, void** extra, CodecContext* decoder)
{
    *extra = decoder; // also when it fails, which the host must not take for a handle
    return announceCreation("CreateExtra");
}

} // namespace

CodecDescriptor codecOperations()
{
    using Context = CodecContext*;
    // clang-format off
    return {
        .CreateEncoder = [](uint16_t index, Context* out) {
            // The two creations differ in their name, the service type they require and the kind,
            // which decides whether there is a lag.
            return create("CreateEncoder", index, ZPR_SERVICE_ENCODER, ZPR_CONTEXT_ENCODER, out); },
        .Encode = encode,
        .DestroyEncoder = [](Context* context) { return destroy("DestroyEncoder", context); },
        .GetEnergyLevel = getEnergyLevel,
        .CreateDecoder = [](uint16_t index, Context* out) {
            return create("CreateDecoder", index, ZPR_SERVICE_DECODER, ZPR_CONTEXT_DECODER, out); },
        .Decode = decode,
        .DestroyDecoder = [](Context* context) { return destroy("DestroyDecoder", context); },
        .NeedsWholeFrame = needsWholeFrame,
        .SetWarpedLengthFactor = setWarp,
        .GetWarpedLengthFactor = [](Context context, float* factor) {
            return announceCopy("GetWarpedLengthFactor", codecOf(context).warp, factor); },
        .PrepareComfortNoise = [](Context context) {
            // Only sets the flag, and only if the hook lets it; a later Decode makes the noise.
            return announceCopy("PrepareComfortNoise", true, &codecOf(context).comfortNoiseNext); },
        .CreateExtra = createExtra,
        .FreeExtra = [](void**) { return announceRelease("FreeExtra"); },
        .AfterCreate = [](uint16_t, Context) { return announce("AfterCreate"); },
        .BeforeDestroy = [](Context) { return announce("BeforeDestroy"); },
    };
    // clang-format on
}

} // namespace test
