// Files exchanged with SoX. sox.sh writes some before these tests, and reads the others after them.
#include "tests/support/toolkit.h"

#include <gtest/gtest.h>

namespace test {
namespace {

// Converts between the toolkit and SoX in both directions, through files in one folder. The first
// test compresses what SoX wrote and expects the decompressed samples to equal the raw originals.
// The second wraps the same raw samples in WAV and AIFF-C files for SoX, so the folder must be
// filled before the tests and checked after them.
const std::string folder = SOX_DIR "/";

TEST(Sox, ItsWavAndAiffFilesAreRecognisedAndRead)
{
    const System system;
    for (const std::string bits : {"8", "16"}) {
        for (const char* extension : {".wav", ".aiff", ".aifc"}) {
            const Bytes file = readFile(folder + "sox" + bits + extension);
            // The input type gives only a location, so the container has to be detected from the
            // content.
            const Bytes frames = compress(system, losslessClass, ZELTYPE_LOCATION_FILE, file, rawFileType | coded);
            EXPECT_TRUE(decompress(system, losslessClass, rawFileType | coded, frames) ==
                        readFile(folder + bits + ".raw"))
                << bits << extension;
        }
    }
}

TEST(Sox, WavAndAifcFilesAreWrittenForIt)
{
    const System system;
    for (const uint16_t bits : {uint16_t{8}, uint16_t{16}}) {
        for (const uint32_t type : {wavFileType, aiffFileType}) {
            Request request(system);
            request.setInput(rawFileType | coded, readFile(folder + std::to_string(bits) + ".raw")); // frames are PCM
            request.setOutput(type);
            request.dwCodecClassID = losslessClass;
            request.wOutputBytesPerSample = bits;
            ASSERT_EQ(dcmpQuistelDecompress(&request), ZPK_OK);
            writeFile(folder + "ours" + std::to_string(bits) + (type == wavFileType ? ".wav" : ".aifc"),
                      request.output());
        }
    }
}

} // namespace
} // namespace test
