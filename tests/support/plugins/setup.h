// What the test plug-in offers, and how a test changes that. See tests/support/test_plugin.h for the test's side.
//
// Its codecs are lossless. A frame is its samples, 16 bits each and lowest bit first, and then one-bits up to
// maxBitsPerFrame, which the decoder checks. They lag as their priming fields say. At a changed speaking rate the
// decoder repeats or drops whole frames. The energy level is the last frame's peak over 128.
//
// Its voice-activity and voice-effect services only remember what they are told.
#pragma once

#include "zpk_plugin.h"

#include <array>
#include <cstdio>

namespace test {

// The classes that it offers unless told otherwise: 8000 Hz mono, an encoder and a decoder each.
constexpr uint32_t losslessClass = 0x7E570001;  // 'TST1', 180 samples in 360 bytes
constexpr uint32_t oddBitsClass = 0x7E570002;   // 'TST2', 3 samples in 54 bits
constexpr uint32_t lookAheadClass = 0x7E570003; // 'TST3', as the first, lagging by lookAheadSamples
constexpr uint16_t lookAheadSamples = 120;

constexpr int16_t comfortNoiseSample = 7; // every sample of a comfort-noise frame
constexpr uint16_t effectCount = 3;       // effect i is the 16-bit id firstEffectId + i, in family i % familyCount
constexpr uint16_t familyCount = 2;
constexpr uint16_t firstEffectId = 900;
constexpr float minPitchHertz = 50;
constexpr float maxPitchHertz = 400;

constexpr uint16_t pluginRefusal = 6999; // damaged padding, a value out of range, an unknown effect

struct ServiceSetup {
    uint32_t type;
    uint16_t infoSize;     // may be less than the record's
    CodecServiceInfo info; // codecs only
    uint16_t wavFormatTag;
    bool bothSides;                  // a codec service that creates an encoder and a decoder
    bool needsWholeFrame = true;     // otherwise a short frame gives ZPRERR_NEED_INPUT
    uint16_t kind;                   // the other services only
    bool unlisted = false;           // the list holds NULL in its place
    bool withoutInfo = false;        // its descriptor has no GetServiceInfo
    size_t withoutSlot = 0;          // the offset of another operation that its descriptor leaves NULL
    bool writesWholeRecord = false;  // whatever infoSize says
    bool decodesNothing = false;     // Decode answers ZPR_OK, and neither reads nor produces anything
    bool identifiesWithNull = false; // GetIdentifyFunction answers ZPR_OK with no function
    uint16_t encoderSlip = 0;        // bytes that a faulty encoder moves its position on after each frame
    uint16_t decoderSlip = 0;        // likewise for a faulty decoder
    uint16_t extraSamples = 0;       // that a faulty decoder says it has produced beyond a frame
};

inline ServiceSetup codecService(uint32_t type, uint32_t classId, uint16_t samplesPerFrame = 180,
                                 uint32_t frameBits = 0)
{
    const uint32_t bits = frameBits != 0 ? frameBits : samplesPerFrame * 16U;
    const uint32_t number = classId % 16;
    ServiceSetup service{.type = type,
                         .infoSize = sizeof(CodecServiceInfo),
                         .info = {.interfaceVersion = ZPR_INTERFACE_VERSION,
                                  .versionText = "1.0",
                                  .classId = classId,
                                  .sampleRate = 8000,
                                  .bitsPerSample = 16,
                                  .samplesPerFrame = samplesPerFrame,
                                  .channels = 1,
                                  .minBitsPerFrame = bits,
                                  .averageBitsPerFrame = bits,
                                  .maxBitsPerFrame = bits,
                                  .description = "Lossless, for tests",
                                  .quality = 1,
                                  .encodeCost = 2,
                                  .decodeCost = 3,
                                  .fourcc = ZPR_FOURCC('T', 'S', 'T', '0' + number),
                                  .capabilities = ZPR_CAN_WARP | ZPR_CAN_COMFORT_NOISE,
                                  .minWarp = 0.2F,
                                  .maxWarp = 5},
                         .wavFormatTag = static_cast<uint16_t>(0x7E00 + number)};
    std::snprintf(service.info.name, sizeof service.info.name, "Test codec %u", number);
    return service;
}

inline ServiceSetup vadService()
{
    return {.type = ZPR_SERVICE_VAD, .infoSize = sizeof(VadServiceInfo), .kind = ZPR_VAD_KIND};
}

inline ServiceSetup effectService()
{
    return {.type = ZPR_SERVICE_EFFECT, .infoSize = sizeof(EffectServiceInfo), .kind = ZPR_EFFECT_KIND};
}

// What the voice-activity and voice-effect services report. The setters write here.
struct ServiceValues {
    uint16_t silenceWindow;
    uint8_t triggerLevel;
    uint8_t agcLevel;
    uint16_t voiceState;
    int16_t recordLevelChange;
    uint16_t effectId;
    float relativePitch;
    float absolutePitch;
};

struct PluginSetup {
    static constexpr size_t maxServices = 12;

    uint32_t interfaceVersion = ZPR_INTERFACE_VERSION;
    uint16_t serviceCount = 0;
    bool withoutList = false;       // ZuvodaQuery gives the count but no list
    bool withoutEffectData = false; // GetEffectData answers ZPR_OK and gives no block
    std::array<ServiceSetup, maxServices> services{};
    ServiceValues values{};
    int liveObjects = 0; // queries, contexts, extra handles, attachments and effect blocks not yet given back

    // Hears of each operation first, by its slot's name. A nonzero result makes the operation fail with it.
    uint16_t (*onCall)(void* listener, const char* operation) = nullptr;
    void* listener = nullptr;

    void add(const ServiceSetup& service) { services.at(serviceCount++) = service; }

    // An encoder and a decoder that are otherwise the same.
    void addCodec(ServiceSetup service)
    {
        for (const uint32_t type : {ZPR_SERVICE_ENCODER, ZPR_SERVICE_DECODER}) {
            service.type = type;
            add(service);
        }
    }
};

} // namespace test

// The plug-in's third export. Changes to the services count from the next query.
extern "C" test::PluginSetup* TestPluginSetup();
