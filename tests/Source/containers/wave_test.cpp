// WAV headers, INFO lists and cue points.
#include "Source/SHARED/waveio.h"
#include "tests/Source/containers/markers.h"
#include "tests/support/fake_memory.h"

#include <cstring>

namespace test {
namespace {

using testing::ElementsAre;

// Feeds handwritten WAV files to the toolkit and compares what it reports or writes, byte for byte
// where the layout matters. The tests go from the header and the detection of the type to written
// files, then to INFO texts passed through an array in the request, and to cue points and the
// label list that names them. The last ones join these in chunks that follow the samples, which
// are read only if the request carries a marker import. The sizes in the texts are counted by hand
// and must follow each change of the content.
const std::string threeSamples = "'data' 06000000 0100 0200 0300 ";

TEST(WaveHeader, IsReadPastChunksThatAreOddOrUnknown)
{
    // The header ends at 12 + 12 + 26 + 12 + 8 = 70, where the 12 for 'junk' include the pad after
    // its 3 bytes. 44100 bytes in blocks of 4 are 11025 frames, which last one second at 11025 Hz.
    // The samples themselves are left out, since only information is asked for.
    const auto [status, secondary, info] =
        describe(System(), wavBufferType,
                 riff + "'junk' 03000000 010203 00 'fmt ' 12000000 0100 0200 112b0000 44ac0000 0400 1000 0000" +
                     "'LIST' 04000000 'adtl' 'data' 44ac0000");
    ASSERT_EQ(status, ZPK_OK);
    EXPECT_THAT((std::vector<uint32_t>{info.wContainer, info.wDataKind, info.wChannels, info.dwSamplingRate,
                                       info.wBitsPerSample, info.dwBitsPerSecond}),
                ElementsAre(ZPK_CONTAINER_WAVE, ZPK_DATA_PCM, 2, 11025, 16, 352800));
    EXPECT_THAT((std::vector<uint32_t>{info.dwHeaderBytes, info.dwDataBytes, info.dwTotalFrames}),
                ElementsAre(70, 44100, 11025));
    EXPECT_EQ(+info.fDuration, 1);
}

TEST(WaveHeader, ZerosInTheFormatAreNeverDividedBy)
{
    // Channels, rate and block size are all zero here, so the frame count and the duration have no
    // divisor and are given as 0.
    const Description empty = describe(System(), wavFileType, riff + "'fmt ' 10000000 0100" + zeros(14) + threeSamples);
    EXPECT_EQ(empty.status, ZPK_OK);
    EXPECT_EQ(+empty.info.dwTotalFrames, 0U);
    EXPECT_EQ(+empty.info.fDuration, 0);
}

TEST(WaveHeader, ExtensibleFormatsArePcmOnlyIfTheirGuidSaysSo)
{
    const System system;
    // The tag feff defers to the GUID at the end of the 40 bytes. Its first four bytes hold the
    // real tag, 1 for PCM and 3 for floating point, and the other twelve, in end, are the same for
    // both.
    const std::string start = riff + "'fmt ' 28000000 feff 0100 401f0000 803e0000 0200 1000 1600 1000 04000000";
    const std::string end = "0000 1000 8000 00aa00389b71" + threeSamples;
    EXPECT_EQ(+describe(system, wavBufferType, start + "01000000" + end).info.wDataKind, ZPK_DATA_PCM);
    EXPECT_EQ(+describe(system, wavBufferType, start + "03000000" + end).info.wDataKind, ZPK_DATA_OTHER);
}

TEST(WaveHeader, DamageIsRefused)
{
    // A 'junk' size of f8ffffff plus the 8 header bytes wraps to 0, which would lead back to the
    // same chunk for ever. With ffffffff the pad byte wraps the size to 0, and the data chunk
    // right after the header would wrongly be found.
    expectRefusals(ZELTYPE_FORMAT_WAVE,
                   {{"big-endian", "'RIFX' 00000000 'WAVE'", 303},
                    {"another container", "'FORM' 00000000 'AIFF'", 304},
                    {"two bytes", "'RI'", 304},
                    {"another kind of RIFF", "'RIFF' 00000000 'AVI '", 204},
                    {"a short format", riff + "'fmt ' 0e000000" + zeros(14) + threeSamples, 203},
                    {"a format cut off", riff + "'fmt ' 10000000 0100", 305},
                    {"no data", riff + pcmFormat, 305},
                    {"half a chunk header", riff + pcmFormat + "'data' 06", 305},
                    {"a size that wraps to its own chunk", riff + pcmFormat + "'junk' f8ffffff" + threeSamples, 305},
                    {"a size that wraps with its pad", riff + pcmFormat + "'junk' ffffffff" + threeSamples, 305},
                    {"a short fact", riff + pcmFormat + "'fact' 02000000 0300" + threeSamples, 305}});
}

TEST(Detection, RefusesWhatItDoesNotKnow)
{
    // With no format in the type, the cut-off format chunk gives 302, while the same bytes
    // declared as WAV give 305 above.
    expectRefusals(0, {{"big-endian", "'RIFX' 00000000 'WAVE'", 303},
                       {"unknown", "01020304" + zeros(40), 302, 0x04030201},
                       {"no room for a tag", riff + "'fmt ' 10000000 0100", 302}});
}

TEST(Detection, CompletesTheTypeWordAndForSpeechTheWarpFactor)
{
    const System system;
    const struct {
        std::string tag;
        uint32_t type;
        float warp;
    } cases[] = {{"0100", 0x10200, 0}, {"6200", 0x10201, 1}, {"7400", 0x10201, 1},
                 {"7600", 0x10201, 1}, {"7700", 0x10201, 0}, {"1100", 0x10201, 0}};
    for (const auto& row : cases) {
        Request request(system);
        request.setInput(ZELTYPE_LOCATION_BUFFER,
                         layout(riff + "'fmt ' 10000000" + row.tag + zeros(14) + threeSamples));
        // The status is not looked at, because the test is about what detection writes back into
        // the request.
        describe(request);
        EXPECT_EQ(+request.dwInputType, row.type) << row.tag;
        EXPECT_EQ(+request.fWarpedLengthFactor, row.warp) << row.tag;
    }
}

TEST(WaveOutput, PcmOfOddLengthIsPaddedAndItsHeaderCompleted)
{
    const System system;
    for (const uint32_t type : {wavFileType, wavBufferType}) {
        Decompression request(system, {0x100, 0x200, -0x100}, type);
        request.wOutputBytesPerSample = 1;
        ASSERT_EQ(request.run(), ZPK_OK);
        // The samples keep their high byte, offset by 128: 0x100 becomes 81 and -0x100 becomes 7f.
        // The pad is counted in the data size, 4 for 3 samples, and in the RIFF size, 4 + 24 + 8 +
        // 4 = 40.
        EXPECT_EQ(request.output(),
                  layout("'RIFF' 28000000 'WAVE' 'fmt ' 10000000 0100 0100 401f0000 401f0000 0100 0800"
                         "'data' 04000000 81 82 7f 00"));
    }
}

TEST(WaveOutput, CompressedSpeechNamesItsCodecAndAnOddEffectIsPadded)
{
    TestPlugin plugin;
    // The service must be added before the System is made.
    plugin.setup().add(effectService());
    const System system;
    const Bytes effect = hex("8403 ee");
    Compression request(system, wavFileType, layout(riff + pcmFormat + threeSamples), wavFileType, oddBitsClass);
    request.lpMimeon = effect.data();
    request.dwMimeonSize = 3;
    ASSERT_EQ(request.run(), ZPK_OK);

    // 8 bytes for 3 samples are 21333 a second, and 4 frames of 54 bits make a block of 27 bytes.
    EXPECT_EQ(request.output(),
              layout("'RIFF' 56000000 'WAVE' 'fmt ' 2d000000 6200 0100 401f0000 55530000 1b00 1000 1b00"
                     "'ZEL.' 08000000 0000 0000 'TST2' 'ZEfL' 03000000 8403ee 00"
                     "'fact' 04000000 03000000 'data' 08000000 0100 0200 0300 3f 00"));
    // Class 0 leaves the codec to be found by the 'TST2' in the file just written.
    EXPECT_EQ(decompress(system, 0, wavFileType | coded, request.output()), hex("0100 0200 0300"));
}

TEST(WaveOutput, TheFrameCountIsAtTheCodecsRate)
{
    const System system;
    const Bytes file = wavFile(bytesOf(noise(3600)), {.rate = 16000});
    Request request(system);
    request.setInput(wavBufferType | coded,
                     compress(system, losslessClass, wavBufferType, file, wavBufferType | coded));
    // 3600 samples at 16000 Hz become 1800 at the codec's 8000 Hz.
    EXPECT_EQ(+describe(request).info.dwTotalFrames, 1800U);
}

// ---- INFO lists ----

std::string textOf(const ZEL_INFO_ITEM& item)
{
    // The length decides, not a terminator, and a negative one counts as empty.
    return {item.szText, static_cast<size_t>(std::max(+item.lLength, 0))};
}

// The request keeps a pointer to the array, so the items must outlive its runs.
template <size_t count>
void offer(Request& request, ZEL_INFO_ITEM (&items)[count])
{
    request.lpInfoItems = items;
    request.wNumInfoItems = count;
}

TEST(InfoItems, ThoseThatAskAndThoseThatAreFreeAreFilledOnce)
{
    const System system;
    ZEL_INFO_ITEM items[] = {{ZELINFO_NAME, ZELINFO_FROM_INPUT}, {ZELINFO_COPYRIGHT, 4, "mine"}, {}, {}};
    Request request(system);
    request.setInput(wavBufferType,
                     layout(riff + pcmFormat + "'LIST' 74010000 'INFO' 'INAM' 03000000 'odd' 00" +
                            "'ICOP' 06000000 'theirs' 'INAM' 04000000 'late' 'IART' 02000000 'me'" +
                            "'ICMT' 2c010000 '" + std::string(300, 'x') + "' 'IENG' 04000000 'none'" + threeSamples));
    offer(request, items);
    ASSERT_EQ(describe(request).status, ZPK_OK);

    EXPECT_EQ(textOf(items[0]), "odd");
    EXPECT_EQ(textOf(items[1]), "mine");
    EXPECT_EQ(+items[2].dwID, platform::fourcc("IART"));
    EXPECT_EQ(textOf(items[2]), "me");
    EXPECT_EQ(+items[3].dwID, ZELINFO_COMMENT);
    EXPECT_EQ(textOf(items[3]), std::string(255, 'x') + '\0');
}

TEST(InfoItems, ATextThatOverrunsItsListIsNotTaken)
{
    const System system;
    ZEL_INFO_ITEM items[1] = {};
    Request request(system);
    // The list has 14 bytes, so 2 are left for a text that claims 4; the rest would come from the
    // next chunk's tag.
    request.setInput(wavBufferType,
                     layout(riff + pcmFormat + "'LIST' 0e000000 'INFO' 'INAM' 04000000 'ab'" + threeSamples));
    offer(request, items);
    EXPECT_EQ(describe(request).status, ZPK_OK);
    EXPECT_EQ(+items[0].dwID, ZELINFO_FREE);
}

TEST(InfoItems, AHeaderWithNothingAfterItEndsTheList)
{
    const System system;
    ZEL_INFO_ITEM items[1] = {};
    Request request(system);
    request.setInput(wavBufferType, layout(riff + pcmFormat + "'LIST' 0c000000 'INFO' 'INAM' 00000000" + threeSamples));
    offer(request, items);
    EXPECT_EQ(describe(request).status, ZPK_OK);
    EXPECT_EQ(+items[0].dwID, ZELINFO_FREE);
}

TEST(InfoItems, ThoseWithATextAreWrittenEvenAndNoLongerThanTheirField)
{
    const System system;
    // Only the first and last items are written: the raw input has no name to give, and a free
    // item is skipped even with a text. 'odd' gets a zero that its size counts, and the length
    // INT32_MAX is cut to the 256 bytes of the field.
    ZEL_INFO_ITEM items[] = {{ZELINFO_ARCHIVAL_LOCATION, 3, "odd"},
                             {ZELINFO_NAME, ZELINFO_FROM_INPUT},
                             {ZELINFO_FREE, 2, "no"},
                             {platform::fourcc("IART"), INT32_MAX}};
    std::memset(items[3].szText, 'x', sizeof items[3].szText);
    Decompression request(system, {1, 2, 3}, wavBufferType);
    offer(request, items);
    ASSERT_EQ(request.run(), ZPK_OK);
    EXPECT_EQ(request.output(),
              layout("'RIFF' 4a010000 'WAVE'" + pcmFormat + "'LIST' 18010000 'INFO' 'IARL' 04000000 'odd' 00" +
                     "'IART' 00010000 '" + std::string(256, 'x') + "'" + threeSamples));
}

TEST(InfoItems, AFinalHeaderThatHasGrownIsNotWrittenOverTheData)
{
    const System system;
    ZEL_INFO_ITEM items[] = {{ZELINFO_NAME, 2, "ab"}};
    Decompression request(system, {1, 2, 3}, wavFileType);
    offer(request, items);
    // The text has 2 bytes when the header is first written and 4 after a frame, so the final
    // header would be 2 bytes longer and cover the first sample.
    request.onStatus = [&](uint32_t status) {
        items[0].lLength = status == ZELSTATUS_FRAME_DONE ? 4 : 2;
        return uint16_t{0};
    };
    EXPECT_EQ(request.run(), ZPKERR_OUTPUT_TOO_SMALL);
    EXPECT_FALSE(fileExists(request.outputPath()));
}

// ---- Cue points ----

std::string cuePoint(const std::string& id, const std::string& position)
{
    // Makes the 24 bytes of one point; id and position are two hex digits each, the low bytes of
    // their fields.
    return id + "000000" + position + "000000 'data'" + zeros(12);
}

struct CuePoints : MarkerFixture {
    uint16_t read(const std::string& cues, const std::string& list)
    {
        return zpk::waveioReadCuePoints(&memory, layout(cues), layout(list), markers).code;
    }
};

TEST_F(CuePoints, BecomeMarkersNamedByTheirLabels)
{
    ASSERT_EQ(read("03000000" + cuePoint("01", "30") + cuePoint("02", "10") + cuePoint("03", "20"),
                   "'adtl' 'labl' 07000000 02000000 'bc' 00 00 'note' 01000000 00 00 'labl' 06000000 01000000 'a' 00"),
              ZPK_OK);
    // Each entry has 16 bytes, its name with a terminator, two zero bytes and a pad if that is
    // odd: 20 + 22 + 20, plus 8 in front, make 70. The entries keep the order of the cue points;
    // sorting moves only the table, by the positions 10, 20, 30.
    EXPECT_EQ(chunk(), layout("'ZELm' 46000000 03000000 0200 0000"
                              "01000000 00000000 30000000 30000000 'a' 00 0000"
                              "02000000 00000000 10000000 10000000 'bc' 00 0000 00"
                              "03000000 00000000 20000000 20000000 00 0000 00"));
    EXPECT_THAT(idsInTable(), ElementsAre(1, 2, 3));
    zpk::markersSortByStart(markers);
    EXPECT_THAT(idsInTable(), ElementsAre(2, 3, 1));
}

TEST_F(CuePoints, CountsSizesAndIdsAreChecked)
{
    const std::string one = "01000000" + cuePoint("01", "00");
    const std::string label = "'adtl' 'labl' 24000000 01000000" + zeros(32);
    // A point with id 0 is accepted, but two points with the same id are damage. So are a count
    // without its points and a label too short for its id. A label for an id that no point has
    // gives 1 instead of 230.
    EXPECT_EQ(read("01000000" + cuePoint("00", "00"), label), ZPK_OK);
    EXPECT_EQ(read("0100", ""), 230);
    EXPECT_EQ(read("02000000" + cuePoint("01", "00"), ""), 230);
    EXPECT_EQ(read("abaaaa0a" + cuePoint("01", "00"), ""), 230); // times 24 is 8
    EXPECT_EQ(read(one, "'adtl' 'labl' 02000000 0100"), 230);
    EXPECT_EQ(read(one, "'adtl' 'labl' ffffffff 01000000"), 230);
    EXPECT_EQ(read(one, "'adtl' 'labl' 06000000 03000000 'c' 00"), 1);
    EXPECT_EQ(read("02000000" + cuePoint("01", "00") + cuePoint("01", "00"), label), 230);
}

TEST_F(CuePoints, ALabelListWithAChunkThatRunsPastItsEndIsDamaged)
{
    // Each chunk claims 8 bytes and has 4. The unknown 'data' is refused too, so the size matters
    // whatever the kind, unlike in an INFO list, where such a text is just not taken.
    for (const std::string id : {"labl", "note", "data"})
        EXPECT_EQ(read("01000000" + cuePoint("01", "00"), "'adtl' '" + id + "' 08000000 01000000"), 230) << id;
}

const ZEL_COMPRESS_MARKER importMarkers{ZELMARKER_COMPRESS, sizeof importMarkers};

TEST(TrailingChunks, AreReadOnRequestPastAnOddDataChunkWithoutDisturbingTheSamples)
{
    const System system;
    // Dropping one byte leaves 40001 samples of 8 bits, 419c0000 in the header, so a pad byte
    // comes before 'junk'.
    Bytes samples = bytesOf(noise(20001));
    samples.pop_back();
    const Bytes file = layout(riff + "'fmt ' 10000000 0100 0100 401f0000 401f0000 0100 0800 'data' 419c0000") +
                       samples +
                       layout("00 'junk' 01000000 0000 'cue ' 1c000000 01000000" + cuePoint("01", "05") +
                              "'LIST' 0f000000 'INFO' 'INAM' 03000000 'end'");
    const Bytes plain =
        compress(system, losslessClass, wavFileType, wavFile(samples, {.bits = 8}), rawFileType | coded);

    for (const bool asked : {false, true}) {
        ZEL_INFO_ITEM items[1] = {};
        Compression request(system, wavFileType, file, rawFileType);
        offer(request, items);
        request.lpMarker = asked ? &importMarkers : nullptr;
        ASSERT_EQ(request.run(), ZPK_OK);
        EXPECT_EQ(textOf(items[0]), asked ? "end" : "");
        // The frames must equal those of a file without trailing chunks, whether or not they were
        // asked for.
        EXPECT_TRUE(request.output() == plain);
    }
}

TEST(TrailingChunks, OnlyThoseThatAreReadMustLieWithinTheFile)
{
    const System system;
    // An unread 'junk' may claim more than the file holds, and half a chunk header simply ends the
    // search. A cue chunk that lies within the file is still refused if its count promises a point
    // that isn't there.
    const std::pair<std::string, uint16_t> cases[] = {{"'cue ' f0ffffff 00000000", 230},
                                                      {"'LIST' ffffffff 'INFO'", 230},
                                                      {"'cue ' 04000000 01000000", 230},
                                                      {"'junk' f8ffffff 00000000", 0},
                                                      {"'cue'", 0}};
    for (const auto& [tail, status] : cases) {
        Compression request(system, wavFileType, layout(riff + pcmFormat + threeSamples + tail), wavFileType);
        request.lpMarker = &importMarkers;
        EXPECT_EQ(request.run(), status) << tail;
        EXPECT_EQ(fileExists(request.outputPath()), status == ZPK_OK) << tail;
    }
}

TEST(TrailingChunks, LeaveNoMemoryBehindWhicheverAllocationFails)
{
    const System system;
    const Bytes file = layout(riff + pcmFormat + threeSamples + "'cue ' 1c000000 01000000" + cuePoint("01", "02") +
                              "'LIST' 12000000 'adtl' 'labl' 06000000 01000000 'a' 00");
    const size_t blocks = memory::liveBlocks();
    std::vector<uint16_t> results;
    // Run number n lets n allocations succeed and fails the next, until a run needs no more than
    // it is allowed. After each run the number of live blocks must be back where it began. The
    // expected list holds one status for each of the ten allocations, in order, and then success,
    // so an allocation added or moved in the reader changes it.
    for (bool failed = true; failed;) {
        Request request(system);
        request.setInput(wavFileType, file);
        request.lpMarker = &importMarkers;
        memory::failAfter(results.size());
        results.push_back(describe(request).status);
        failed = memory::stopFailing();
        EXPECT_EQ(memory::liveBlocks(), blocks);
    }
    EXPECT_THAT(results, ElementsAre(435, 408, 412, 414, 427, 411, 428, 428, 428, 428, ZPK_OK));
}

} // namespace
} // namespace test
