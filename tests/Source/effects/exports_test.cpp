// The voice-effect exports: listing a class's effects, and applying one to a running request.
#include "Source/SHARED/startup.h"
#include "tests/support/toolkit.h"

#include <gmock/gmock.h>

#include <cstring>

namespace test {
namespace {

// Calls the four voice-effect exports as a host would and checks their result codes, the records
// they fill and the error details they leave behind. The listing tests use the delivered plug-ins,
// while the applying test registers its own effect service through TestPlugin. Buffers are filled
// with a marker byte beforehand, so that both missing writes and writes too many become visible.
constexpr uint32_t vocoderClass = 0x01000013;
constexpr uint8_t untouched = 0xEE;

template <typename Record>
Record untouchedRecord()
{
    Record record;
    std::memset(&record, untouched, sizeof record);
    return record;
}

template <size_t size>
Bytes fieldBytes(const char (&field)[size])
{
    return {field, field + size};
}

// Fills up with zeros. Comparing a whole field with this also proves that the export cleared the
// rest of it, since leftover marker bytes would differ.
Bytes padded(std::string_view text, size_t size)
{
    Bytes bytes(text.begin(), text.end());
    bytes.resize(size);
    return bytes;
}

TEST(EffectExports, ListTheDeliveredPlugInsEffectsForTheDeliveredCodec)
{
    const System system(TEST_BIN_DIR);
    auto family = untouchedRecord<ZPK_MIMEON_FAMILY>();
    auto info = untouchedRecord<ZPK_MIMEON_INFO>();
    Bytes data(3, untouched);

    ASSERT_EQ(zpkMimeonGetFamilyInfo(system.handle(), 7, vocoderClass, &family), ZPK_OK);
    EXPECT_EQ(fieldBytes(family.szName), padded("Echo rooms", 44));
    EXPECT_EQ(fieldBytes(family.szDescription), padded("Spaces from a tin can to a canyon", 44));

    ASSERT_EQ(zpkMimeonGetMimeonInfo(system.handle(), 38, vocoderClass, &info), ZPK_OK);
    EXPECT_EQ(fieldBytes(info.szName), padded("Speaker 6", 44));
    EXPECT_EQ(fieldBytes(info.szDescription), padded("Old and trembling", 256));
    // The unary plus hands the macro a plain value, not a reference to the record's field.
    EXPECT_EQ(+info.wFamilyIndex, 3);
    EXPECT_EQ(+info.dwDataSize, 2U);

    ASSERT_EQ(zpkMimeonGetMimeonData(system.handle(), 38, vocoderClass, 2, data.data()), ZPK_OK);
    // The two data bytes are the effect's id in little-endian order, 0x0196 or 406. The third byte
    // lies past the requested size and must keep its marker.
    EXPECT_EQ(data, (Bytes{0x96, 0x01, untouched}));
}

TEST(EffectExports, CheckTheirArgumentsInOrderAndThenWriteNothing)
{
    const System system(TEST_BIN_DIR);
    const System withoutEffects;
    const ZPK_SYSTEM_HANDLE good = system.handle();
    // Each of the first four rows mends one more argument, which reveals the order of the checks:
    // missing record, then system, then codec class, then index. The last row shows that even
    // index 0 is refused where a class has no effects.
    const struct {
        ZPK_SYSTEM_HANDLE system;
        uint32_t classId;
        uint16_t familyIndex, effectIndex;
        bool hasRecord;
        std::array<int, 3> results; // family, information, data
        bool isRecorded;
    } cases[] = {
        {nullptr, 5, 8, 39, false, {617, 618, 619}, false},
        {nullptr, 5, 8, 39, true, {181, 181, 181}, false},
        {good, 5, 8, 39, true, {189, 189, 189}, true},
        {good, vocoderClass, 8, 39, true, {614, 613, 613}, true},
        {withoutEffects.handle(), losslessClass, 0, 0, true, {614, 613, 613}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        // Sized for the information record and passed to the family and data calls as well, so
        // that one check afterwards covers stray writes by all three.
        Bytes record(sizeof(ZPK_MIMEON_INFO), untouched);
        void* out = c.hasRecord ? record.data() : nullptr;
        const auto expect = [&](int result, int expected, uint32_t index) {
            EXPECT_EQ(result, expected);
            // Without a system there is nowhere to record an error, so the first two rows check
            // just the returned code.
            if (!c.isRecorded)
                return;
            const zpk::ErrorRecord& errors = zpk::systemOf(c.system)->errors;
            EXPECT_EQ(errors.code, expected);
            // An unknown class is reported by its class id; the other errors name the index that
            // was asked for.
            EXPECT_EQ(errors.secondary, expected == 189 ? c.classId : index);
        };
        expect(zpkMimeonGetFamilyInfo(c.system, c.familyIndex, c.classId, static_cast<ZPK_MIMEON_FAMILY*>(out)),
               c.results[0], c.familyIndex);
        expect(zpkMimeonGetMimeonInfo(c.system, c.effectIndex, c.classId, static_cast<ZPK_MIMEON_INFO*>(out)),
               c.results[1], c.effectIndex);
        expect(zpkMimeonGetMimeonData(c.system, c.effectIndex, c.classId, 4, out), c.results[2], c.effectIndex);
        EXPECT_THAT(record, testing::Each(untouched));
    }

    Bytes data(4, untouched);
    // The size must match the effect's data exactly: one byte is too few and four are too many,
    // and both are refused without a partial copy.
    for (const uint32_t size : {1, 4})
        EXPECT_EQ(zpkMimeonGetMimeonData(good, 9, vocoderClass, size, data.data()), 616);
    EXPECT_EQ(zpk::systemOf(good)->errors.secondary, 9U);
    EXPECT_THAT(data, testing::Each(untouched));
}

TEST(EffectExports, ApplyAnEffectToACompressionOrADecompression)
{
    TestPlugin plugin;
    plugin.setup().add(effectService());
    const System system;
    for (const bool compresses : {true, false}) {
        SCOPED_TRACE(compresses);
        Request request(system);
        request.setInput(rawBufferType | (compresses ? 0 : coded), Bytes(360));
        request.setOutput(rawBufferType | (compresses ? coded : 0));
        request.dwCodecClassID = losslessClass;
        ASSERT_EQ(compresses ? cmpZelInit(&request) : dcmpZelInit(&request), ZPK_OK);

        // Compression and decompression use different ids, so the second round cannot pass on the
        // value the first one left behind.
        const uint16_t known = firstEffectId + (compresses ? 1 : 2);
        const uint16_t unknown = 1;
        EXPECT_EQ(zpkMimeonApplyMimeon(request.hZelInstance, &known), ZPK_OK);
        EXPECT_EQ(zpkMimeonApplyMimeon(request.hZelInstance, nullptr), 619);
        EXPECT_EQ(zpkMimeonApplyMimeon(request.hZelInstance, &unknown), 609);
        EXPECT_EQ(+request.dwSecondaryReturnCode, pluginRefusal);
        // Checked after the null and unknown ids were refused, so it also shows that a refusal
        // leaves the applied effect in place.
        EXPECT_EQ(plugin.setup().values.effectId, known);
        EXPECT_EQ(compresses ? cmpZelFree(&request) : dcmpZelFree(&request), ZPK_OK);
    }
}

TEST(EffectExports, ApplyingNeedsARequestACodecAndAService)
{
    const System system;
    const uint16_t effect = firstEffectId;
    EXPECT_EQ(zpkMimeonApplyMimeon(nullptr, &effect), 195);

    Request request(system);
    request.setInput(rawFileType, Bytes(360));
    request.setOutput(rawBufferType | coded);
    request.dwCodecClassID = losslessClass;
    ASSERT_EQ(cmpZelInit(&request), ZPK_OK);
    // The request has a codec but no effect service, and gives the same 609 as a service that
    // refuses the id.
    EXPECT_EQ(zpkMimeonApplyMimeon(request.hZelInstance, &effect), 609);
    cmpZelFree(&request);

    Request withoutCodec(system);
    withoutCodec.setInput(wavFileType, Bytes(360)); // no WAV file, so the set-up fails early
    withoutCodec.setOutput(rawBufferType | coded);
    withoutCodec.dwCodecClassID = losslessClass;
    ASSERT_NE(cmpZelInit(&withoutCodec), ZPK_OK);
    // The failed set-up still leaves an instance behind. It can be passed to the exports, which
    // answer 538 for want of a codec, and it has to be freed like any other.
    EXPECT_EQ(zpkMimeonApplyMimeon(withoutCodec.hZelInstance, &effect), 538);
    cmpZelFree(&withoutCodec);
}

} // namespace
} // namespace test
