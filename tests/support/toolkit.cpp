// A host for the toolkit's tests.
#include "tests/support/toolkit.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace test {
namespace {

constexpr uint32_t locationBits = 0xFF00;
constexpr uint32_t formatBits = 0xF0000;
constexpr uint16_t endOfInput = 1;

// Compares the whole location field, since a test for single bits could take one location for
// another that shares them.
bool isAt(uint32_t type, uint32_t location)
{
    return (type & locationBits) == location;
}

bool isRaw(uint32_t type)
{
    return (type & formatBits) == ZELTYPE_FORMAT_RAW;
}

void require(const char* call, uint16_t status)
{
    if (status != ZPK_OK)
        throw std::runtime_error(std::string(call) + " gave " + std::to_string(status));
}

} // namespace

System::System(const std::string& pluginFolder)
{
    ZPK_SYSTEM_ENVIRONMENT environment{};
    environment.dwSize = sizeof environment;
    // A borrowed pointer, good only as long as the caller's string, which outlasts the call below.
    environment.lpPathToPluginsFolder = pluginFolder.c_str();
    environment.wOnlyPluginsFolder = 1;
    require("zpkSystemInitialize", zpkSystemInitialize(&handle_, &environment));
}

System::~System()
{
    zpkSystemCleanup(&handle_);
}

// The block starts out all zero, so a field that no setter touches stays zero. folder_ is declared
// before the two names, which are built from it.
Request::Request(const System& system) : SONDREL_DATA{}, inputName_(folder_ / "input"), outputName_(folder_ / "output")
{
    wSizeOfSondrelData = sizeof(SONDREL_DATA);
    hZPK = system.handle();
    lpStatusCallback = hearStatus;
}

// Starts the input over from its first byte. The block then points into this object's members,
// which therefore must stay where they are until the toolkit is done.
void Request::setInput(uint32_t type, Bytes content)
{
    input_ = std::move(content);
    delivered_ = 0;
    dwInputType = type;
    dwInputPosition = 0;
    // Only raw PCM gets its rate and sample size spelled out here; for other types these fields
    // are left as they were.
    if (isRaw(type) && (type & coded) == 0) {
        dwInputSamplingRate = 8000;
        wInputBytesPerSample = 2;
    }

    if (isAt(type, ZELTYPE_LOCATION_FILE)) {
        writeFile(inputName_, input_);
        lpInputLocation = inputName_.data();
    } else if (isAt(type, ZELTYPE_LOCATION_FUNCTION)) {
        lpInputLocation = reinterpret_cast<void*>(deliver);
    } else {
        lpInputLocation = input_.data();
        dwInputSize = static_cast<uint32_t>(input_.size());
    }
}

void Request::setOutput(uint32_t type, uint32_t bufferSize)
{
    dwOutputType = type;
    dwOutputPosition = 0;
    output_ = {};
    if (isAt(type, ZELTYPE_LOCATION_FILE)) {
        lpOutputLocation = outputName_.data();
    } else if (isAt(type, ZELTYPE_LOCATION_FUNCTION)) {
        lpOutputLocation = reinterpret_cast<void*>(collect);
    } else {
        // bufferSize matters only here. The vector gets its full size at once, because the block
        // keeps a pointer to its bytes.
        output_ = Bytes(bufferSize);
        lpOutputLocation = output_.data();
        dwOutputSize = bufferSize;
    }
}

Bytes Request::output() const
{
    if (isAt(dwOutputType, ZELTYPE_LOCATION_FILE))
        return readFile(outputName_);
    if (isAt(dwOutputType, ZELTYPE_LOCATION_FUNCTION))
        return output_;
    // The position is checked against the real buffer before it bounds the copy. At position 108,
    // the first 108 bytes are returned.
    if (dwOutputPosition > output_.size())
        throw std::runtime_error("the output position is beyond the buffer");
    return {output_.begin(), output_.begin() + dwOutputPosition};
}

uint16_t Request::hearStatus(uint32_t, uint32_t status, SONDREL_DATA* block)
{
    // The cast holds because each block passed in is the base of a Request. The status is stored
    // before onStatus runs, so the hook finds it last in statuses.
    auto& request = static_cast<Request&>(*block);
    request.statuses.push_back(status);
    return request.onStatus ? request.onStatus(status) : 0;
}

uint16_t Request::deliver(uint32_t, uint32_t message, ZEL_STREAM_BLOCK* stream)
{
    auto& request = static_cast<Request&>(*stream->lpSondrelData);
    // The length comes in as the room there is and goes out as the bytes delivered. Zeroing it
    // first means that an early return reports none.
    const size_t room = std::exchange(stream->dwLength, 0);
    if (const uint16_t result = request.onInputMessage ? request.onInputMessage(message) : 0)
        return result;
    if (message == ZELSTREAM_CLOSE)
        return 0;

    // With 1000 bytes of input, room for 512 and a readSize of 300, the reads give 300, 300, 300
    // and 100, and the fourth also returns endOfInput. Empty input ends at the first read, with no
    // bytes.
    const size_t count = std::min({room, size_t{request.readSize}, request.input_.size() - request.delivered_});
    std::copy_n(request.input_.begin() + request.delivered_, count, static_cast<uint8_t*>(stream->lpData));
    request.delivered_ += count;
    stream->dwLength = static_cast<uint32_t>(count);
    return message == ZELSTREAM_READ && request.delivered_ == request.input_.size() ? endOfInput : 0;
}

uint16_t Request::collect(uint32_t, uint32_t message, ZEL_STREAM_BLOCK* stream)
{
    auto& request = static_cast<Request&>(*stream->lpSondrelData);
    // A nonzero answer from the hook returns before the data is stored, so a refused write leaves
    // no trace in output_.
    if (const uint16_t result = request.onOutputMessage ? request.onOutputMessage(message) : 0)
        return result;
    if (message == ZELSTREAM_WRITE) {
        const auto* data = static_cast<const uint8_t*>(stream->lpData);
        request.output_.insert(request.output_.end(), data, data + stream->dwLength);
    }
    return 0;
}

Bytes compress(const System& system, uint32_t classId, uint32_t from, Bytes content, uint32_t to)
{
    Request request(system);
    request.setInput(from, std::move(content));
    request.setOutput(to);
    request.dwCodecClassID = classId;
    require("cmpQuistelCompress", cmpQuistelCompress(&request));
    return request.output();
}

Bytes decompress(const System& system, uint32_t classId, uint32_t from, Bytes content, uint32_t to)
{
    Request request(system);
    request.setInput(from, std::move(content));
    // 262144 bytes, if the output is a buffer: about 16 seconds of 16-bit mono at 8000 Hz.
    request.setOutput(to, 1 << 18);
    // For any other input, streamType included, classId goes unused and the field stays zero.
    if (isRaw(from) && from != streamType)
        request.dwCodecClassID = classId;
    require("dcmpQuistelDecompress", dcmpQuistelDecompress(&request));
    return request.output();
}

} // namespace test
