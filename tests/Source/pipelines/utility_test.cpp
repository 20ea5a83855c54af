// The utility exports: information, the controls of a running request, attributes and comfort noise.
#include "tests/support/toolkit.h"

#include <gmock/gmock.h>

#include <cmath>
#include <cstring>
#include <optional>

namespace test {
namespace {

constexpr size_t frame = 180;
constexpr uint32_t frameBytes = 360;
constexpr uint16_t codecFailure = 1234;

template <typename T>
T* inaccessible()
{
    return reinterpret_cast<T*>(16);
}

template <typename Record>
void askFor(Request& request, uint32_t type, Record& record)
{
    request.dwOutputType = type;
    request.lpOutputLocation = &record;
    request.dwOutputSize = sizeof record;
}

// ---- Information ----

TEST(Information, TheVersionRecordHoldsSixEqualEntries)
{
    const System system;
    Request request(system);
    std::array<uint8_t, 624> record;
    record.fill(0xEE);
    askFor(request, ZELTYPE_INFO_VERSION | ZELTYPE_LOCATION_BUFFER, record);
    ASSERT_EQ(utilGetVersionInfo(&request), ZPK_OK);

    Bytes entry(104);
    std::copy_n("1.6.1.0", 7, &entry[0]);
    std::copy_n("Build_001", 9, &entry[64]);
    std::copy_n("\x06\x00\x01\x00\x0C", 5, &entry[96]);
    for (size_t at = 0; at < record.size(); at += entry.size())
        EXPECT_EQ(Bytes(&record[at], &record[at] + entry.size()), entry) << at;
}

TEST(Information, TheFileRecordDescribesPcmAndCompressedInput)
{
    const System system;
    const Bytes frames = compress(system, losslessClass, rawFileType, bytesOf(noise(2 * frame)), wavBufferType | coded);
    const struct {
        uint32_t type;
        Bytes content, expected;
    } cases[] = {
        {ZELTYPE_LOCATION_FILE,
         wavFile(Bytes(1000), {.rate = 11025, .bits = 8, .channels = 2}),
         {1, 0, 2, 0, 0x10, 0xB1, 2, 0, 0x11, 0x2B, 0, 0, 1, 0, 0, 0, 0xF4, 1}},
        {wavFunctionType | coded, frames, {2, 0, 1, 0, 0, 0xF4, 1, 0, 0x40, 0x1F, 0, 0, 2, 0, 0, 0, 0x68, 1}},
    };
    for (const auto& c : cases) {
        Request request(system);
        request.setInput(c.type, c.content);
        std::array<uint8_t, 44> record;
        record.fill(0xEE);
        askFor(request, ZELTYPE_INFO_FILE, record);
        ASSERT_EQ(utilGetFileInfo(&request), ZPK_OK);

        Bytes expected = c.expected;
        expected.resize(record.size());
        EXPECT_THAT(record, testing::ElementsAreArray(expected));
        EXPECT_TRUE(request.hZelInstance == nullptr);
        EXPECT_THAT(request.statuses, testing::IsEmpty());
    }
}

TEST(Information, BothCallsCheckTheBlockAndWriteNothingIfItIsWrong)
{
    const struct {
        void (*spoil)(Request&);
        uint16_t version, file;
    } cases[] = {
        {[](Request& r) { --r.wSizeOfSondrelData; }, ZPKERR_BLOCK_SIZE, ZPKERR_BLOCK_SIZE},
        {[](Request& r) { r.dwOutputType |= ZELTYPE_LOCATION_FILE; }, ZPKERR_OUTPUT_TYPE, ZPKERR_OUTPUT_TYPE},
        {[](Request& r) { r.lpOutputLocation = nullptr; }, ZPKERR_NULL_VERSION, ZPKERR_NULL_FILE_INFO},
        {[](Request& r) { r.lpOutputLocation = inaccessible<void>(); }, ZPKERR_NULL_VERSION, ZPKERR_NULL_FILE_INFO},
        {[](Request& r) { --r.dwOutputSize; }, ZPKERR_VERSION_SIZE, ZPKERR_FILE_INFO_SIZE},
        {[](Request& r) { r.dwInputType = wavFunctionType; }, ZPK_OK, ZPKERR_INPUT_TYPE},
        {[](Request& r) { r.setInput(ZELTYPE_LOCATION_FILE, Bytes(100, 'x')); }, ZPK_OK, ZPKERR_INPUT_FORMAT},
    };
    const System system;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << &c - cases);
        const auto check = [&](auto call, uint32_t type, auto record, uint16_t expected) {
            Request request(system);
            request.setInput(wavFileType, wavFile(Bytes(100)));
            askFor(request, type, record);
            c.spoil(request);
            EXPECT_EQ(call(&request), expected);
            EXPECT_EQ(record[0] == 0, expected != ZPK_OK);
            EXPECT_TRUE(request.hZelInstance == nullptr);
        };
        check(utilGetVersionInfo, ZELTYPE_INFO_VERSION, std::array<uint8_t, 624>{}, c.version);
        check(utilGetFileInfo, ZELTYPE_INFO_FILE, std::array<uint8_t, 44>{}, c.file);
    }
    EXPECT_EQ(utilGetVersionInfo(nullptr), ZPKERR_NULL_BLOCK);
    EXPECT_EQ(utilGetFileInfo(nullptr), ZPKERR_NULL_BLOCK);
}

TEST(Information, InputInformationComesFromTheRunningRequestIfThereIsOne)
{
    const System system;
    Request request(system);
    request.setInput(wavFileType, wavFile(Bytes(2000), {.rate = 16000}));
    request.setOutput(rawBufferType | coded);
    request.dwCodecClassID = losslessClass;
    ZPK_INPUT_INFO before{};
    ZPK_INPUT_INFO during{};
    EXPECT_EQ(zpkUtilityGetInputInfo(nullptr, &before), ZPKERR_NULL_BLOCK);
    EXPECT_EQ(zpkUtilityGetInputInfo(&request, nullptr), ZPKERR_NULL_INPUT_INFO);
    ASSERT_EQ(zpkUtilityGetInputInfo(&request, &before), ZPK_OK);
    EXPECT_EQ(+before.dwSamplingRate, 16000U);

    ASSERT_EQ(cmpZelInit(&request), ZPK_OK);
    request.lpInputLocation = nullptr;
    EXPECT_EQ(zpkUtilityGetInputInfo(&request, &during), ZPK_OK);
    EXPECT_EQ(std::memcmp(&before, &during, sizeof before), 0);

    std::array<uint8_t, 44> record{};
    SONDREL_DATA busy = request;
    askFor(request, ZELTYPE_INFO_FILE, record);
    EXPECT_EQ(utilGetFileInfo(&request), ZPKERR_BLOCK_IN_USE);
    static_cast<SONDREL_DATA&>(request) = busy;
    EXPECT_EQ(cmpZelFree(&request), ZPK_OK);
}

// ---- A running request ----

// A request in each direction, on a codec with every service or on a bare one.
struct Running {
    explicit Running(bool equipped = true)
    {
        if (equipped) {
            plugin.setup().add(vadService());
            plugin.setup().add(effectService());
        } else {
            plugin.offerOnly({});
            ServiceSetup bare = codecService(0, losslessClass);
            bare.info.capabilities = 0;
            plugin.setup().addCodec(bare);
        }
        system.emplace();
        for (const bool encoding : {true, false}) {
            Request& request = (encoding ? encode : decode).emplace(*system);
            request.setInput(rawBufferType | (encoding ? 0 : coded), bytesOf(Samples(frame, encoding ? 1280 : 2560)));
            request.setOutput(rawBufferType | (encoding ? coded : 0), 3 * frameBytes);
            request.dwCodecClassID = losslessClass;
            EXPECT_EQ(encoding ? cmpZelInit(&request) : dcmpZelInit(&request), ZPK_OK);
            (encoding ? encoder : decoder) = request.hZelInstance;
        }
    }

    ~Running()
    {
        EXPECT_EQ(cmpZelFree(&*encode), ZPK_OK);
        EXPECT_EQ(dcmpZelFree(&*decode), ZPK_OK);
    }

    TestPlugin plugin;
    ServiceValues& values = plugin.setup().values;
    std::optional<System> system;
    std::optional<Request> encode, decode;
    ZEL_INSTANCE_HANDLE encoder = nullptr;
    ZEL_INSTANCE_HANDLE decoder = nullptr;
};

template <typename Value>
Value valueOf(uint16_t(ZPK_CALL* getter)(ZEL_INSTANCE_HANDLE, Value*), ZEL_INSTANCE_HANDLE instance)
{
    Value value{};
    EXPECT_EQ(getter(instance, &value), ZPK_OK);
    return value;
}

TEST(Controls, SettersReachTheServiceAndGettersReadItBack)
{
    Running r;
    EXPECT_EQ(zpkUtilitySetSilenceWindow(r.encoder, 300), ZPK_OK);
    EXPECT_EQ(zpkUtilitySetVoiceTriggerLevel(r.encoder, 41), ZPK_OK);
    EXPECT_EQ(zpkUtilitySetAGCReferenceLevel(r.encoder, 42), ZPK_OK);
    r.values.voiceState = 43;
    EXPECT_EQ(r.values.triggerLevel, 41);
    EXPECT_EQ(valueOf(zpkUtilityGetSilenceWindow, r.encoder), 300);
    EXPECT_EQ(valueOf(zpkUtilityGetVoiceTriggerLevel, r.encoder), 41);
    EXPECT_EQ(valueOf(zpkUtilityGetAGCReferenceLevel, r.encoder), 42);
    EXPECT_EQ(valueOf(zpkUtilityGetVoiceState, r.encoder), 43);

    EXPECT_EQ(zpkUtilitySetWarpedLengthFactor(r.decoder, 1.5F), ZPK_OK);
    EXPECT_EQ(zpkUtilitySetAbsolutePitch(r.decoder, 200), ZPK_OK);
    EXPECT_EQ(r.decode->wPitchMode, 1);
    EXPECT_EQ(zpkUtilitySetRelativePitch(r.decoder, 2.5F), ZPK_OK);
    EXPECT_EQ(r.decode->wPitchMode, 0);
    EXPECT_EQ(valueOf(zpkUtilityGetWarpedLengthFactor, r.decoder), 1.5F);
    EXPECT_EQ(valueOf(zpkUtilityGetAbsolutePitch, r.decoder), 200);
    EXPECT_EQ(valueOf(zpkUtilityGetRelativePitch, r.decoder), 2.5F);

    // A value that is refused does not reach the block.
    r.plugin.fail("SetAbsolutePitch", codecFailure);
    EXPECT_EQ(zpkUtilitySetAbsolutePitch(r.decoder, 999), ZPKERR_SET_ABSOLUTE_PITCH);
    EXPECT_EQ(zpkUtilitySetWarpedLengthFactor(r.decoder, 9), ZPKERR_SET_WARP);
    EXPECT_EQ(r.decode->wPitchMode, 0);
    EXPECT_EQ(+r.decode->fWarpedLengthFactor, 1.5F);
    EXPECT_EQ(+r.decode->fAbsolutePitch, 200);
    EXPECT_EQ(+r.decode->fRelativePitch, 2.5F);

    EXPECT_EQ(cmpZelConvert(&*r.encode), ZPK_OK);
    EXPECT_EQ(dcmpZelConvert(&*r.decode), ZPK_OK);
    EXPECT_EQ(valueOf(zpkUtilityGetCurrentEnergyLevel, r.encoder), 10);
    EXPECT_EQ(valueOf(zpkUtilityGetCurrentEnergyLevel, r.decoder), 20);
}

// One of the family, called with an out pointer or with a harmless value.
using Control = std::function<uint16_t(ZEL_INSTANCE_HANDLE, void* out)>;

template <typename Value>
Control control(uint16_t(ZPK_CALL* call)(ZEL_INSTANCE_HANDLE, Value))
{
    return [call](ZEL_INSTANCE_HANDLE instance, [[maybe_unused]] void* out) {
        if constexpr (std::is_pointer_v<Value>)
            return call(instance, static_cast<Value>(out));
        else
            return call(instance, 1);
    };
}

TEST(Controls, EachHasItsOwnCodesForABadPointerAFailureAndAMissingService)
{
    const Control recordLevel = [](ZEL_INSTANCE_HANDLE instance, void* out) {
        return zpkUtilityGetNewRecordLevel(instance, 100, static_cast<uint8_t*>(out));
    };
    const struct {
        Control call;
        const char* operation;
        bool onEncoder;
        uint16_t badPointer, failed, onBareCodec;
    } cases[] = {
        {control(zpkUtilityGetWarpedLengthFactor), "GetWarpedLengthFactor", false, ZPKERR_NULL_WARP, ZPKERR_GET_WARP,
         ZPK_OK},
        {control(zpkUtilitySetWarpedLengthFactor), "SetWarpedLengthFactor", false, ZPK_OK, ZPKERR_SET_WARP,
         ZPKERR_NOT_SUPPORTED},
        {control(zpkUtilityGetRelativePitch), "GetRelativePitch", false, ZPKERR_NULL_RELATIVE_PITCH,
         ZPKERR_GET_RELATIVE_PITCH, ZPKERR_GET_RELATIVE_PITCH},
        {control(zpkUtilitySetRelativePitch), "SetRelativePitch", false, ZPK_OK, ZPKERR_SET_RELATIVE_PITCH,
         ZPKERR_NOT_SUPPORTED},
        {control(zpkUtilityGetAbsolutePitch), "GetAbsolutePitch", false, ZPKERR_NULL_ABSOLUTE_PITCH,
         ZPKERR_GET_ABSOLUTE_PITCH, ZPKERR_GET_ABSOLUTE_PITCH},
        {control(zpkUtilitySetAbsolutePitch), "SetAbsolutePitch", false, ZPK_OK, ZPKERR_SET_ABSOLUTE_PITCH,
         ZPKERR_NOT_SUPPORTED},
        {control(zpkUtilityGetSilenceWindow), "GetSilenceWindow", true, ZPKERR_NULL_SILENCE_WINDOW,
         ZPKERR_GET_SILENCE_WINDOW, ZPKERR_GET_SILENCE_WINDOW},
        {control(zpkUtilitySetSilenceWindow), "SetSilenceWindow", true, ZPK_OK, ZPKERR_SET_SILENCE_WINDOW,
         ZPKERR_SET_SILENCE_WINDOW},
        {control(zpkUtilityGetVoiceTriggerLevel), "GetVoiceTriggerLevel", true, ZPKERR_NULL_TRIGGER_LEVEL,
         ZPKERR_GET_TRIGGER_LEVEL, ZPKERR_GET_TRIGGER_LEVEL},
        {control(zpkUtilitySetVoiceTriggerLevel), "SetVoiceTriggerLevel", true, ZPK_OK, ZPKERR_SET_TRIGGER_LEVEL,
         ZPKERR_SET_TRIGGER_LEVEL},
        {control(zpkUtilityGetVoiceState), "GetVoiceState", true, ZPKERR_NULL_VOICE_STATE, ZPKERR_GET_VOICE_STATE,
         ZPKERR_GET_VOICE_STATE},
        {control(zpkUtilityGetAGCReferenceLevel), "GetAGCReferenceLevel", true, ZPKERR_NULL_REFERENCE_LEVEL,
         ZPKERR_GET_REFERENCE_LEVEL, ZPKERR_GET_REFERENCE_LEVEL},
        {control(zpkUtilitySetAGCReferenceLevel), "SetAGCReferenceLevel", true, ZPK_OK, ZPKERR_SET_REFERENCE_LEVEL,
         ZPKERR_SET_REFERENCE_LEVEL},
        {recordLevel, "GetRecordLevelChange", true, ZPKERR_NULL_RECORD_LEVEL, ZPKERR_GET_RECORD_LEVEL,
         ZPKERR_GET_RECORD_LEVEL},
    };
    float out = 0;
    {
        Running r;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.operation);
            const ZEL_INSTANCE_HANDLE instance = c.onEncoder ? r.encoder : r.decoder;
            EXPECT_EQ(c.call(nullptr, &out), ZPKERR_BAD_INSTANCE);
            EXPECT_EQ(c.call(c.onEncoder ? r.decoder : r.encoder, &out),
                      c.onEncoder ? ZPKERR_NO_ENCODER : ZPKERR_NO_DECODER);
            EXPECT_EQ(c.call(instance, inaccessible<void>()), c.badPointer);
            r.plugin.fail(c.operation, codecFailure);
            EXPECT_EQ(c.call(instance, &out), c.failed);
            EXPECT_EQ(+(c.onEncoder ? r.encode : r.decode)->dwSecondaryReturnCode, codecFailure);
        }
        EXPECT_EQ(zpkUtilityGetCurrentEnergyLevel(r.decoder, nullptr), ZPKERR_NULL_ENERGY_LEVEL);
        r.plugin.fail("GetEnergyLevel", codecFailure);
        EXPECT_EQ(control(zpkUtilityGetCurrentEnergyLevel)(r.encoder, &out), ZPKERR_GET_ENERGY_LEVEL);
    }
    Running bare(false);
    for (const auto& c : cases)
        EXPECT_EQ(c.call(c.onEncoder ? bare.encoder : bare.decoder, &out), c.onBareCodec) << c.operation;
}

TEST(Controls, TheRecordLevelMovesInBoundedStepsAndCarriesItsFraction)
{
    const struct {
        uint32_t scale;
        uint8_t level;
        int16_t change;
        Bytes suggestions; // each is the level of the next call
    } cases[] = {
        {255, 100, 0, {100, 100}},         // the dead band
        {255, 100, 20, {100, 101, 102}},   // at least 0.946 a time
        {255, 100, -20, {99, 98, 97}},     // and downwards
        {255, 100, 60, {101, 103, 104}},   // 1.5 %
        {255, 100, 4000, {101, 103, 105}}, // at most 1.992
        {255, 100, -4000, {98, 96, 94}},   // and downwards
        {255, 255, 400, {249, 249}},       // the ceiling
        {255, 3, -400, {24, 24}},          // the floor
        {128, 124, 4000, {125, 125}},      // a scale of half the size
    };
    for (const auto& c : cases) {
        Running r;
        ASSERT_EQ(zpkUtilitySetMaxRecordScale(r.encoder, c.scale), ZPK_OK);
        Bytes suggestions;
        for (uint8_t level = c.level; suggestions.size() < c.suggestions.size(); suggestions.push_back(level)) {
            r.values.recordLevelChange = c.change;
            ASSERT_EQ(zpkUtilityGetNewRecordLevel(r.encoder, level, &level), ZPK_OK);
        }
        EXPECT_EQ(suggestions, c.suggestions) << "case " << &c - cases;
    }
}

// ---- Attributes ----

uint16_t setAttribute(Request& request, uint32_t id, float real, uint32_t whole = 0)
{
    ZEL_ATTRIBUTE_COMMAND command{id, real, whole};
    return utilQuistelSetAttribute(&request, &command);
}

// The result and both values.
std::tuple<uint16_t, float, uint32_t> attribute(Request& request, uint32_t id)
{
    ZEL_ATTRIBUTE_COMMAND command{id, 99, 99};
    const uint16_t status = utilQuistelGetAttribute(&request, &command);
    return {status, +command.fValue, +command.dwValue};
}

using testing::FieldsAre;

TEST(Attributes, RateAndPitchAreLimitedStoredInTheBlockAndApplied)
{
    const struct {
        uint32_t id;
        float given, stored, applied;
    } cases[] = {
        {ZELATTR_WARPED_LENGTH_FACTOR, 7.5F, 5, 5}, {ZELATTR_WARPED_LENGTH_FACTOR, 0.1F, 0.2F, 0.2F},
        {ZELATTR_WARPED_LENGTH_FACTOR, NAN, 5, 5},  {ZELATTR_ABSOLUTE_PITCH, 500, 400, 400},
        {ZELATTR_RELATIVE_PITCH, -3.7F, -3.7F, -3}, {ZELATTR_RELATIVE_PITCH, -30, -24, -24},
        {ZELATTR_RELATIVE_PITCH, INFINITY, 24, 24}, {ZELATTR_ABSOLUTE_PITCH, -1, 70, 70},
    };
    Running r;
    Request& block = *r.decode;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << &c - cases);
        EXPECT_EQ(setAttribute(block, c.id, c.given), ZPK_OK);
        const float pitch = block.wPitchMode == 0 ? +block.fRelativePitch : +block.fAbsolutePitch;
        EXPECT_EQ(c.id == ZELATTR_WARPED_LENGTH_FACTOR ? +block.fWarpedLengthFactor : pitch, c.stored);
        EXPECT_THAT(attribute(block, c.id), FieldsAre(ZPK_OK, c.applied, 0U));
    }

    // An encoder refuses them, but the block has them all the same.
    EXPECT_EQ(setAttribute(*r.encode, ZELATTR_RELATIVE_PITCH, 3), ZPKERR_NOT_SUPPORTED);
    EXPECT_EQ(+r.encode->fRelativePitch, 3);
    EXPECT_THAT(attribute(*r.encode, ZELATTR_RELATIVE_PITCH), FieldsAre(ZPKERR_GET_RELATIVE_PITCH, 0, 0U));
}

TEST(Attributes, VoiceActivityValuesAreAnEncodersAlone)
{
    Running r;
    EXPECT_EQ(setAttribute(*r.encode, ZELATTR_SILENCE_WINDOW, 0, 0x1234), ZPK_OK);
    EXPECT_EQ(setAttribute(*r.encode, ZELATTR_VOICE_TRIGGER_LEVEL, 0, 200), ZPK_OK);
    EXPECT_EQ(setAttribute(*r.encode, ZELATTR_AGC_REFERENCE_LEVEL_SET, 0, 201), ZPK_OK);
    r.values.voiceState = 0xFFFE;

    const std::pair<uint32_t, uint32_t> values[] = {{ZELATTR_SILENCE_WINDOW, 0x34},
                                                    {ZELATTR_VOICE_TRIGGER_LEVEL, 200},
                                                    {ZELATTR_AGC_REFERENCE_LEVEL, 201},
                                                    {ZELATTR_VOICE_STATE, 0xFFFFFFFE}};
    for (const auto& [id, value] : values) {
        EXPECT_THAT(attribute(*r.encode, id), FieldsAre(ZPK_OK, 0, value));
        EXPECT_THAT(attribute(*r.decode, id), FieldsAre(ZPKERR_NO_ENCODER, 0, 0U));
    }
    EXPECT_EQ(setAttribute(*r.decode, ZELATTR_SILENCE_WINDOW, 0, 1), ZPKERR_NO_ENCODER);
}

TEST(Attributes, EachIdIsAnsweredWithACodecAndWithout)
{
    constexpr uint16_t ok = ZPK_OK;
    constexpr uint16_t unknown = ZPKERR_UNKNOWN_ATTRIBUTE;
    constexpr uint16_t noCodec = ZPKERR_NO_CODEC;
    const struct {
        uint32_t id;
        uint16_t get, set, getWithout, setWithout;
    } cases[] = {
        {0, unknown, unknown, unknown, unknown},
        {4, unknown, unknown, unknown, unknown},
        {5, ok, unknown, ok, unknown},
        {6, unknown, unknown, unknown, unknown},
        {7, ok, unknown, ok, unknown},
        {8, ok, unknown, noCodec, unknown},
        {9, ok, unknown, noCodec, unknown},
        {0x80002, ok, ok, noCodec, noCodec},
        {0x80003, unknown, ok, unknown, noCodec},
        {0x80005, ok, unknown, noCodec, unknown},
        {0x80006, ok, unknown, noCodec, unknown},
        {0x80007, unknown, ok, unknown, noCodec},
        {0x80008, unknown, ok, unknown, noCodec},
        {0x80009, unknown, unknown, unknown, unknown},
    };
    Running r;
    Request without(*r.system);
    without.setInput(wavBufferType, wavFile(Bytes(100)));
    without.setOutput(rawBufferType);
    EXPECT_EQ(setAttribute(without, 1, 1), ZPKERR_BAD_INSTANCE);
    EXPECT_EQ(utilQuistelSetAttribute(&without, nullptr), ZPKERR_NULL_COMMAND);
    EXPECT_EQ(utilQuistelGetAttribute(&without, nullptr), ZPKERR_BAD_INSTANCE);
    ASSERT_EQ(dcmpZelInit(&without), ZPK_OK);
    EXPECT_EQ(utilQuistelGetAttribute(&without, nullptr), ZPKERR_NULL_COMMAND);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_THAT(attribute(*r.encode, c.id), FieldsAre(c.get, 0, 0U));
        EXPECT_EQ(setAttribute(*r.encode, c.id, 0), c.set);
        EXPECT_THAT(attribute(without, c.id), FieldsAre(c.getWithout, 0, 0U));
        EXPECT_EQ(setAttribute(without, c.id, 0), c.setWithout);
    }
    EXPECT_EQ(+without.dwSecondaryReturnCode, 0x80009U);

    EXPECT_EQ(setAttribute(without, ZELATTR_ABSOLUTE_PITCH, 150), ZPK_OK);
    EXPECT_THAT(attribute(without, ZELATTR_ABSOLUTE_PITCH), FieldsAre(ZPK_OK, 150, 0U));
    EXPECT_EQ(dcmpZelFree(&without), ZPK_OK);
}

TEST(Attributes, ThePartialByteSaysWhereInItsByteTheNextFrameBegins)
{
    const System system;
    const Samples speech = noise(12);
    const Bytes frames = compress(system, oddBitsClass, rawBufferType, bytesOf(speech), rawBufferType | coded);
    Request request(system);
    request.setInput(rawFileType | coded, Bytes(frames.begin() + 6, frames.end()));
    request.setOutput(rawBufferType);
    request.dwCodecClassID = oddBitsClass;

    ASSERT_EQ(dcmpZelInit(&request), ZPK_OK);
    EXPECT_EQ(setAttribute(request, ZELATTR_INPUT_PARTIAL_BYTE, 0, 0x106), ZPK_OK);
    EXPECT_EQ(dcmpZelConvert(&request), ZPK_OK);
    EXPECT_EQ(dcmpZelFree(&request), ZPK_OK);
    EXPECT_EQ(samplesOf(request.output()), Samples(speech.begin() + 3, speech.end()));
}

// ---- Comfort noise ----

TEST(ComfortNoise, AFrameIsAddedAtTheOutputPositionWhileThereIsRoom)
{
    Running r;
    Request& request = *r.decode;
    EXPECT_EQ(zpkUtilityGenerateComfortNoise(&request), ZPK_OK);
    EXPECT_EQ(dcmpZelConvert(&request), ZPK_OK);
    EXPECT_EQ(zpkUtilityGenerateComfortNoise(&request), ZPK_OK);
    EXPECT_EQ(zpkUtilityGenerateComfortNoise(&request), ZPKERR_OUTPUT_TOO_SMALL);

    Samples expected(3 * frame, comfortNoiseSample);
    std::fill_n(&expected[frame], frame, 2560);
    EXPECT_EQ(samplesOf(request.output()), expected);
}

TEST(ComfortNoise, IsRefusedWithThePositionUnchanged)
{
    const struct {
        void (*spoil)(Running&);
        uint16_t expected;
    } cases[] = {
        {[](Running& r) { r.decode->hZelInstance = nullptr; }, ZPKERR_BAD_INSTANCE},
        {[](Running& r) { r.decode->hZelInstance = r.encoder; }, ZPKERR_NO_DECODER},
        {[](Running& r) { r.decode->dwOutputType = rawFileType; }, ZPKERR_NOISE_NEEDS_BUFFER},
        {[](Running& r) { r.decode->dwOutputPosition = UINT32_MAX - 10; }, ZPKERR_OUTPUT_TOO_SMALL},
        {[](Running& r) { r.decode->lpOutputLocation = inaccessible<void>(); }, ZPKERR_NOISE_BUFFER},
        {[](Running& r) { r.plugin.fail("PrepareComfortNoise", codecFailure); }, ZPKERR_COMFORT_NOISE},
    };
    {
        Running r;
        const SONDREL_DATA sound = *r.decode;
        for (const auto& c : cases) {
            c.spoil(r);
            const uint32_t position = r.decode->dwOutputPosition;
            EXPECT_EQ(zpkUtilityGenerateComfortNoise(&*r.decode), c.expected);
            EXPECT_EQ(+r.decode->dwOutputPosition, position);
            static_cast<SONDREL_DATA&>(*r.decode) = sound;
        }
    }
    Running bare(false);
    EXPECT_EQ(zpkUtilityGenerateComfortNoise(&*bare.decode), ZPKERR_NOT_SUPPORTED);
}

} // namespace
} // namespace test
