// Hostile files, through the toolkit's exports. Four bytes choose the request, and the rest are its input.
#include "platform/bytes.h"
#include "tests/support/toolkit.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using namespace test;

constexpr uint32_t streamClass = 0x01000001;

enum class Call { FileInfo, InputInfo, Compress, Decompress, CompressInPieces, DecompressInPieces };
// Must equal the number of enumerators in Call: the first byte modulo this is cast to Call, so 8
// gives 2, Compress. An enumerator added without raising it would not be reached.
constexpr uint8_t callCount = 6;

constexpr std::array inputTypes{ZELTYPE_LOCATION_FILE,
                                ZELTYPE_LOCATION_BUFFER,
                                wavFileType,
                                wavBufferType,
                                wavFunctionType,
                                aiffFileType,
                                aiffBufferType,
                                rawFileType,
                                rawBufferType,
                                rawFunctionType,
                                streamType};
constexpr std::array outputTypes{wavFileType,     wavBufferType, wavFunctionType, rawFileType, rawBufferType,
                                 rawFunctionType, aiffFileType,  aiffBufferType,  streamType};
// Indexed by the top two bits of the options byte, which give 0 to 3, so it must keep four
// entries.
constexpr std::array classes{losslessClass, oddBitsClass, lookAheadClass, streamClass};

// Flags may use bits 0 to 5 only, as the codec class has the two above. Options 0xC5 means class
// 3, streamClass, with withMarker and smallOutput.
enum Option : uint8_t {
    withMarker = 0x01,
    withItems = 0x02,
    smallOutput = 0x04,
    shortReads = 0x08,
    otherRate = 0x10,
    eightBits = 0x20,
};
constexpr int classShift = 6;

void require(bool condition, const char* claim)
{
    if (!condition) {
        std::fprintf(stderr, "Not so: %s\n", claim);
        std::abort();
    }
}

const System& sharedSystem()
{
    // Declared before the system, so it is destroyed after it. Both live for the whole process and
    // are shared by all inputs.
    static TestPlugin plugin;
    static const System system = [] {
        plugin.setup().addCodec(codecService(0, streamClass, 3, 54));
        plugin.setup().add(effectService());
        return System();
    }();
    return system;
}

// The status is ignored, since hostile input may rightly be refused; the caller still checks that
// the request is freed and the input unchanged.
void describeInput(Request& request, Call call)
{
    ZEL_FILE_INFO fileInfo{};
    ZPK_INPUT_INFO inputInfo{};
    request.dwOutputType = ZELTYPE_INFO_FILE;
    request.lpOutputLocation = &fileInfo;
    request.dwOutputSize = sizeof fileInfo;
    call == Call::FileInfo ? utilGetFileInfo(&request) : zpkUtilityGetInputInfo(&request, &inputInfo);
}

// Empties the output buffer between the steps, as a host would.
template <auto init, auto convert, auto finish>
uint16_t inPieces(Request& request)
{
    uint16_t status = init(&request);
    for (int step = 0; step < 3 && status == ZPK_OK; ++step) {
        // The first step keeps the position, because init may already have written a header and
        // coded bytes into the buffer.
        if (step != 0)
            request.dwOutputPosition = 0;
        status = convert(&request);
    }
    // Init can fail and still leave an instance, so the handle decides whether to finish, not the
    // status.
    const uint16_t freed = request.hZelInstance != nullptr ? finish(&request) : ZPK_OK;
    // The earliest failure wins; a failure of finish counts only if all before it went well.
    return status != ZPK_OK ? status : freed;
}

uint16_t convert(Request& request, Call call)
{
    switch (call) {
    case Call::Compress:
        return cmpQuistelCompress(&request);
    case Call::Decompress:
        return dcmpQuistelDecompress(&request);
    case Call::CompressInPieces:
        return inPieces<cmpZelInit, cmpZelConvert, cmpZelFree>(request);
    default:
        return inPieces<dcmpZelInit, dcmpZelConvert, dcmpZelFree>(request);
    }
}

void checkOutput(const Request& request, uint16_t status)
{
    const uint32_t location = request.dwOutputType & ZELTYPE_LOCATION_MASK;
    // Compares the whole location, not one bit: ZELTYPE_LOCATION_STREAM is 0x1100 and contains the
    // file bit 0x100, but is checked as a buffer. Function output has no buffer position to check.
    if (location == ZELTYPE_LOCATION_FILE)
        require(fileExists(request.outputPath()) == (status == ZPK_OK), "success, and only success, leaves a file");
    else if (location != ZELTYPE_LOCATION_FUNCTION)
        require(request.dwOutputPosition <= request.dwOutputSize, "the position is within the buffer");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    platform::ByteReader in({data, size});
    const auto call = static_cast<Call>(in.u8() % callCount);
    // Kept whole because it is used twice: modulo 11 it picks the type, and when describing, a
    // value above 127 also marks the input as coded. So 130 and 9 both pick entry 9, but only 130
    // passes that test.
    const uint8_t inputChoice = in.u8();
    const uint32_t outputType = outputTypes[in.u8() % outputTypes.size()];
    const uint8_t options = in.u8();
    const auto content = in.bytes(in.remaining());
    if (content.empty())
        return 0; // a buffer of size 0 would be read as far as its header says

    const bool compressing = call == Call::Compress || call == Call::CompressInPieces;
    const bool describing = call == Call::FileInfo || call == Call::InputInfo;
    uint32_t inputType = inputTypes[inputChoice % inputTypes.size()];
    const uint32_t format = inputType & ZELTYPE_FORMAT_MASK;
    // Types without a format stay unmarked, because the toolkit recognises them by their first
    // bytes only with the PCM qualifier.
    if (format != 0 && (describing ? inputChoice > INT8_MAX : !compressing))
        inputType |= coded;

    Request request(sharedSystem());
    request.setInput(inputType, Bytes(content.begin(), content.end()));
    if (compressing || format == ZELTYPE_FORMAT_RAW)
        request.dwCodecClassID = classes[options >> classShift];
    if ((options & shortReads) != 0)
        request.readSize = 97;
    if ((options & otherRate) != 0)
        request.dwInputSamplingRate = request.dwOutputSamplingRate = 11025;
    if ((options & eightBits) != 0)
        request.wOutputBytesPerSample = 1;

    // The markers and the items below are declared at function scope because the request holds
    // bare pointers to them until the conversion is over.
    const ZEL_COMPRESS_MARKER importCues{ZELMARKER_COMPRESS, sizeof importCues};
    // The end comes from the input's last byte, 0 to 255, so it can also lie before the start at
    // 27. This needs content that is not empty.
    const ZEL_DECOMPRESS_MARKER stretch{
        .dwType = ZELMARKER_DECOMPRESS, .dwSizeOf = sizeof stretch, .dwStartByte = 27, .dwEndByte = content.back()};
    if ((options & withMarker) != 0)
        request.lpMarker = compressing ? static_cast<const void*>(&importCues) : &stretch;
    // One item asks for the name; the two zeroed ones have the id ZELINFO_FREE and take whatever
    // else the input has.
    std::vector<ZEL_INFO_ITEM> items{{ZELINFO_NAME, ZELINFO_FROM_INPUT}, {}, {}};
    if ((options & withItems) != 0) {
        request.lpInfoItems = items.data();
        request.wNumInfoItems = static_cast<uint16_t>(items.size());
    }

    if (describing) {
        describeInput(request, call);
    } else {
        request.setOutput(outputType | (compressing ? coded : 0), (options & smallOutput) != 0 ? 451 : 8192);
        checkOutput(request, convert(request, call));
    }

    require(request.hZelInstance == nullptr, "the request is freed");
    // The size is that of a buffer; for other inputs the location may be a file name or a
    // function, which must not be compared with the content.
    if (request.dwInputSize != 0)
        require(std::memcmp(request.lpInputLocation, content.data(), content.size()) == 0, "the input is as it was");
    return 0;
}
