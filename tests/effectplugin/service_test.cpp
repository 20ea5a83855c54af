// The entry points, the catalogue, and attaching to a codec.
#include "platform/modules.h"
#include "tests/effectplugin/fake_codec.h"
#include "tests/support/fake_heap.h"

#include <cstring>

#include <gmock/gmock.h>

namespace test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr uint8_t bothKinds[] = {ZPR_CONTEXT_ENCODER, ZPR_CONTEXT_DECODER};

TEST(EffectService, IsTheOneServiceThatThePlugInOffersToHostsOfVersion4AndLater)
{
    platform::Module* module = platform::loadModule(platform::joinPath(TEST_BIN_DIR, "mimons.sdx").c_str());
    ASSERT_NE(module, nullptr);
    const auto query = reinterpret_cast<decltype(&ZuvodaQuery)>(platform::findEntryPoint(module, "ZuvodaQuery"));
    // The values of 99 and the null list show that a refused host gets no outputs written.
    uint32_t version = 99;
    uint16_t count = 99;
    ServiceList list = nullptr;

    EXPECT_EQ(query(3, &version, &count, &list), 9628);
    EXPECT_TRUE(version == 99 && count == 99 && list == nullptr);

    // 0x80000000 would be negative as a signed number, so this host is accepted only if versions
    // are compared unsigned.
    for (const uint32_t host : {4u, 0x80000000u}) {
        ASSERT_EQ(query(host, &version, &count, &list), 0);
        EXPECT_EQ(version, 4u);
        EXPECT_EQ(count, 1);
        // The list ends with a null pointer, after its single entry.
        EXPECT_EQ(list[1], nullptr);
    }
    EXPECT_EQ(std::memcmp(&list[0]->type, "MNII", 4), 0);
    EXPECT_EQ(list[0]->size, sizeof(EffectDescriptor));
    EXPECT_EQ(list[0]->infoSize, 302);
    EffectServiceInfo info{};
    EXPECT_EQ(list[0]->GetServiceInfo(0, &info), 0);
    EXPECT_EQ(info.kind, 2);
    EXPECT_STREQ(info.version, "2.1.3");
    EXPECT_EQ(list[0]->GetIdentifyFunction(nullptr), 9513);
    // Must come last, because the functions reached through the list live in the module.
    platform::freeModule(module);
}

TEST(EffectService, ServesFiveClassesAtCompatibility20)
{
    // The identify function is a plain function pointer, so its lambda cannot capture anything. A
    // static variable hands it the current case instead.
    static struct Case {
        uint32_t classId;
        uint16_t compatibility;
        uint16_t result;
    } current;
    // The class is judged before the compatibility: 0x01000014 with 19 gives 6500, not 6501. For a
    // known class, 19 is too old, while 21 and 0xFFFF are too new.
    const Case cases[] = {
        {0x01000001, 20, 0},    {0x01000010, 20, 0},    {0x01000011, 20, 0},        {0x01000012, 20, 0},
        {0x01000013, 20, 0},    {0x01000002, 20, 6500}, {0x0100000F, 20, 6500},     {0x01000014, 19, 6500},
        {0x01000013, 19, 6501}, {0x01000013, 21, 6502}, {0x01000013, 0xFFFF, 6502},
    };
    const CodecIdentifyFunction identify = [](uint32_t query, void* answer) {
        if (query == 1)
            *static_cast<uint32_t*>(answer) = current.classId;
        return current.compatibility;
    };
    for (const Case& c : cases) {
        current = c;
        EXPECT_EQ(service.common.CheckCompatibility(identify), c.result) << "case " << &c - cases;
    }
}

// The text of a field that was full of other bytes, which must all have become zeros.
template <size_t size>
std::string textOf(const char (&field)[size])
{
    // Takes the whole array, not just the text up to the first zero, and cuts only the zeros at
    // its end. If the plug-in left an 'x' behind the terminator, it would stay in the result and
    // the comparison would fail. A field of zeros gives an empty text, since npos + 1 is 0.
    const std::string all(field, size);
    return all.substr(0, all.find_last_not_of('\0') + 1);
}

TEST(EffectService, ListsItsFamilies)
{
    const char* names[] = {"Unchanged",   "Robots",   "Flangers",       "Speaker changes",
                           "Caricatures", "Choruses", "Throat effects", "Echo rooms"};
    MimeonFamilyInfo info;
    for (uint16_t i = 0; i < std::size(names); ++i) {
        std::memset(&info, 'x', sizeof info);
        ASSERT_EQ(service.GetFamilyInfo(i, &info), 0);
        EXPECT_EQ(textOf(info.name), names[i]);
        EXPECT_THAT(textOf(info.description).size(), testing::AllOf(testing::Gt(0u), testing::Lt(44u)));
    }
    EXPECT_EQ(service.GetFamilyInfo(8, &info), 6600);
}

TEST(EffectService, ListsItsEffectsAndHandsOutTheirData)
{
    // The runs stand in the order of the catalogue's indices, which is not that of the ids:
    // indices 1 to 9 are 101 to 109, 10 to 13 are 201 to 204, and 24 is "Echo 1" with id 301. The
    // counts add up to 39, so index 39 is the first one refused.
    const struct {
        std::string name;
        int firstId, count;
        uint32_t family;
    } runs[] = {{"Unchanged", 0, 1, 0}, {"Robot", 101, 9, 1}, {"Flanger", 201, 4, 2},    {"Chorus", 601, 5, 5},
                {"Throat", 701, 5, 6},  {"Echo", 301, 5, 7},  {"Caricature", 501, 4, 4}, {"Speaker", 401, 6, 3}};
    uint16_t index = 0;
    MimeonEffectInfo info;
    void* data = nullptr;
    for (const auto& run : runs) {
        for (int i = 0; i < run.count; ++i, ++index) {
            SCOPED_TRACE(index);
            std::memset(&info, 'x', sizeof info);
            ASSERT_EQ(service.GetEffectInfo(index, &info), 0);
            EXPECT_EQ(textOf(info.name), index == 0 ? run.name : run.name + " " + std::to_string(i + 1));
            // The right side stops at the first zero, so the two are equal only if nothing but
            // zeros follows it.
            EXPECT_EQ(textOf(info.description), info.description);
            EXPECT_EQ(info.familyIndex, run.family);
            EXPECT_EQ(info.dataSize, 2);

            // The data is a block from the heap that holds the two-byte id; the caller gives it
            // back through FreeEffectData.
            ASSERT_EQ(service.GetEffectData(index, &data), 0);
            EXPECT_EQ(*static_cast<int16_t*>(data), run.firstId + i);
            EXPECT_EQ(service.ValidateEffectData(data), 0);
            EXPECT_EQ(service.FreeEffectData(data), 0);
        }
    }
    uint16_t effects = 0;
    uint16_t families = 0;
    EXPECT_EQ(service.GetEffectCounts(&effects, &families), 0);
    EXPECT_EQ(effects, index);
    EXPECT_EQ(families, 8);
    EXPECT_EQ(service.GetEffectInfo(index, &info), 6601);
    EXPECT_EQ(service.GetEffectData(index, &data), 6601);
    EXPECT_EQ(service.FreeEffectData(nullptr), 0);

    heap::failAfter(0);
    // The result is kept and checked only after stopFailing, so that the test's own checks do not
    // run while allocations fail.
    const uint16_t withoutMemory = service.GetEffectData(1, &data);
    EXPECT_TRUE(heap::stopFailing());
    EXPECT_EQ(withoutMemory, 6000);
}

TEST(EffectService, KeepsItsEffectWhenGivenAnUnknownOne)
{
    FakeCodec encoder(ZPR_CONTEXT_ENCODER);
    ASSERT_EQ(encoder.attach(), 0);
    // The array starts at an even address, so the id one byte in lies at an odd one and must be
    // read bytewise. 0xBE, 0x02 is 0x02BE = 702 in little-endian order.
    alignas(2) const uint8_t unaligned702[] = {0, 0xBE, 0x02};
    ASSERT_EQ(service.ApplyEffect(encoder.context(), unaligned702 + 1), 0);

    // 100 and 110 lie just outside the run from 101 to 109.
    for (const int16_t id : std::initializer_list<int16_t>{100, 110, 707, -1})
        EXPECT_EQ(encoder.apply(id), 6602) << id;
    EXPECT_EQ(service.ApplyEffect(encoder.context(), nullptr), 6602);

    EXPECT_EQ(encoder.run("post encode"), 0);
    // Effect 702, which silences the voicing, must have outlived the refusals.
    EXPECT_EQ(encoder.voicing, 0);
}

TEST(EffectService, AttachesItsCallbacksAndLeavesOnlyThePitchShiftBehind)
{
    FakeCodec encoder(ZPR_CONTEXT_ENCODER);
    FakeCodec decoder(ZPR_CONTEXT_DECODER);
    // A kind that is neither encoder nor decoder is accepted, yet gets no callbacks.
    FakeCodec other(12);
    const std::string pitchCallback = "mimn post unquan callback @ post unquan / 2";
    // Counted after the fakes and the string exist, so that their own memory is left out.
    const size_t before = heap::liveBlocks();

    for (FakeCodec* codec : {&encoder, &decoder, &other}) {
        EXPECT_EQ(codec->attach(), 0);
        EXPECT_EQ(codec->apply(107), 0);
    }
    EXPECT_THAT(encoder.callbacks(), ElementsAre("mimn post encode callback @ post encode / 200",
                                                 "mimn post calc res amps callback @ post calc res amps rt / 200"));
    EXPECT_THAT(decoder.callbacks(), ElementsAre("mimn post decode callback @ post decode / 200", pitchCallback));
    EXPECT_THAT(other.callbacks(), IsEmpty());

    for (FakeCodec* codec : {&encoder, &decoder, &other})
        EXPECT_EQ(service.DetachContext(codec->context()), 0);
    // The extra block is the decoder's pitch shift. It belongs to the callback that stays attached
    // and is freed by that callback's destroy function, at the latest when the decoder fake goes.
    EXPECT_EQ(heap::liveBlocks(), before + 1);
    EXPECT_THAT(encoder.callbacks(), IsEmpty());
    EXPECT_THAT(decoder.callbacks(), ElementsAre(pitchCallback));
}

TEST(EffectService, RefusesWhatIsNoContextOrWasNeverAttached)
{
    FakeCodec spoilt(ZPR_CONTEXT_DECODER);
    ASSERT_EQ(spoilt.attach(), 0);
    spoilt.context()->magic = 0xFACF;
    // A good context would answer this id with 6602, so 6100 shows that the context is checked
    // before the effect.
    const int16_t unknown = 100;
    for (CodecContext* context : {spoilt.context(), static_cast<CodecContext*>(nullptr)}) {
        EXPECT_EQ(service.AttachContext(context), 6100);
        EXPECT_EQ(service.DetachContext(context), 6100);
        EXPECT_EQ(service.ApplyEffect(context, &unknown), 6100);
    }
    for (const uint8_t kind : bothKinds) {
        FakeCodec codec(kind);
        // The magic is right here, and what is lacking is the state that attaching would have
        // made.
        EXPECT_EQ(codec.apply(101), 6100);
        EXPECT_EQ(service.DetachContext(codec.context()), 6100);
    }
}

TEST(EffectService, ReleasesWhatItMadeWhenTheCodecLacksSomething)
{
    // Each row takes away one thing before attaching. An unreadable variable gives 1 and a refused
    // callback or hook gives 6000, but for a decoder whatever the pitch shift needs gives 6503.
    // That is why "rate" has a different result for each kind.
    const struct {
        uint8_t kind;
        const char* missing;
        uint16_t result;
    } cases[] = {
        {ZPR_CONTEXT_ENCODER, "lpc order", 1},
        {ZPR_CONTEXT_ENCODER, "rate", 1},
        {ZPR_CONTEXT_ENCODER, "max harmonics", 1},
        {ZPR_CONTEXT_ENCODER, "mimn post encode callback", 6000},
        {ZPR_CONTEXT_ENCODER, "mimn post calc res amps callback", 6000},
        {ZPR_CONTEXT_ENCODER, "post encode", 6000},
        {ZPR_CONTEXT_ENCODER, "post calc res amps rt", 6000},
        {ZPR_CONTEXT_DECODER, "frame length", 1},
        {ZPR_CONTEXT_DECODER, "mimn post decode callback", 6000},
        {ZPR_CONTEXT_DECODER, "post decode", 6000},
        {ZPR_CONTEXT_DECODER, "rate", 6503},
        {ZPR_CONTEXT_DECODER, "max pitch", 6503},
        {ZPR_CONTEXT_DECODER, "min pitch", 6503},
        {ZPR_CONTEXT_DECODER, "mimn post unquan callback", 6503},
        {ZPR_CONTEXT_DECODER, "post unquan", 6503},
    };
    for (const auto& c : cases) {
        FakeCodec codec(c.kind);
        codec.missing = c.missing;
        const size_t before = heap::liveBlocks();
        EXPECT_EQ(codec.attach(), c.result) << c.missing;
        // A failure halfway must also undo the steps that had succeeded, both the memory and the
        // callbacks.
        EXPECT_EQ(heap::liveBlocks(), before) << c.missing;
        EXPECT_THAT(codec.callbacks(), IsEmpty()) << c.missing;
    }
}

TEST(EffectService, SurvivesEachAllocationFailingAndAllocatesNothingPerFrame)
{
    for (const uint8_t kind : bothKinds) {
        const bool encodes = kind == ZPR_CONTEXT_ENCODER;
        FakeCodec codec(kind);
        int16_t samples[180] = {};
        // The context points at this member, not at a copy, so the buffer can be set after
        // construction. It holds the 180 samples of the fake's frame length.
        codec.frame = samples;
        const size_t before = heap::liveBlocks();
        // Lets one more allocation succeed in each round, so the failure moves through attach step
        // by step. The loop ends with the first round in which none failed, and leaves the codec
        // attached for the checks below.
        for (size_t successes = 0;; ++successes) {
            heap::failAfter(successes);
            const uint16_t result = codec.attach();
            if (!heap::stopFailing()) {
                ASSERT_EQ(result, 0);
                break;
            }
            // A decoder's first allocation is for its effects; a failure after that falls in the
            // pitch shift, hence 6503.
            EXPECT_EQ(result, encodes || successes == 0 ? 6000 : 6503);
            EXPECT_EQ(heap::liveBlocks(), before);
            EXPECT_THAT(codec.callbacks(), IsEmpty());
        }

        // Taken after attaching, so that selecting an effect and running both hooks must make do
        // with the memory attach obtained.
        const size_t allocations = heap::allocations();
        EXPECT_EQ(codec.apply(602), 0);
        EXPECT_EQ(codec.run(encodes ? "post encode" : "post unquan"), 0);
        EXPECT_EQ(codec.run(encodes ? "post calc res amps rt" : "post decode"), 0);
        EXPECT_EQ(heap::allocations(), allocations);
    }
}

} // namespace
} // namespace test
