// Drives requests through the toolkit's exports, as a host would. Link test_toolkit.
//
//     test::System system;
//     test::Request request(system);
//     request.setInput(test::wavFileType, test::wavFile(pcm));
//     request.setOutput(test::rawBufferType | test::coded);
//     request.dwCodecClassID = test::losslessClass;
//     cmpQuistelCompress(&request); // and request.output() has the frames
//
// The block is packed, so give GoogleTest a copy of a field to compare: EXPECT_EQ(+request.dwInputSize, 4U).
#pragma once

#include "tests/support/pcm.h"
#include "tests/support/test_plugin.h"
#include "zpk.h"

#include <functional>

namespace test {

// Type words of PCM. Add `coded` for compressed speech.
constexpr uint32_t coded = ZELTYPE_QUALIFIER_ZEL;
constexpr uint32_t wavFileType = ZELTYPE_FORMAT_WAVE | ZELTYPE_LOCATION_FILE;
constexpr uint32_t wavBufferType = ZELTYPE_FORMAT_WAVE | ZELTYPE_LOCATION_BUFFER;
constexpr uint32_t wavFunctionType = ZELTYPE_FORMAT_WAVE | ZELTYPE_LOCATION_FUNCTION;
constexpr uint32_t rawFileType = ZELTYPE_FORMAT_RAW | ZELTYPE_LOCATION_FILE;
constexpr uint32_t rawBufferType = ZELTYPE_FORMAT_RAW | ZELTYPE_LOCATION_BUFFER;
constexpr uint32_t rawFunctionType = ZELTYPE_FORMAT_RAW | ZELTYPE_LOCATION_FUNCTION;
constexpr uint32_t aiffFileType = ZELTYPE_FORMAT_AIFF | ZELTYPE_LOCATION_FILE;
constexpr uint32_t aiffBufferType = ZELTYPE_FORMAT_AIFF | ZELTYPE_LOCATION_BUFFER;
constexpr uint32_t streamType = ZELTYPE_FORMAT_RAW | ZELTYPE_LOCATION_STREAM | coded;

// A toolkit system with the plug-ins of one folder. Throws if it does not start.
class System {
public:
    explicit System(const std::string& pluginFolder = losslessPluginFolder);
    ~System();
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    ZPK_SYSTEM_HANDLE handle() const { return handle_; }

    // Cleans up now, whatever requests are still open, and leaves no handle.
    uint16_t cleanUp() { return zpkSystemCleanup(&handle_); }

private:
    ZPK_SYSTEM_HANDLE handle_ = nullptr;
};

// A parameter block, with the files, buffers and functions that it names.
class Request : public SONDREL_DATA {
public:
    static constexpr uint32_t largestBuffer = 65533; // that can hold coded frames

    explicit Request(const System& system);
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    // Puts the content where the type word says. Raw PCM is described as 16-bit mono at 8000 Hz.
    void setInput(uint32_t type, Bytes content);
    void setOutput(uint32_t type, uint32_t bufferSize = largestBuffer);

    // The file, what the function was given, or the buffer up to dwOutputPosition.
    Bytes output() const;

    std::string inputPath() const { return folder_ / "input"; }
    std::string outputPath() const { return folder_ / "output"; }

    // Every status heard so far. onStatus, if set, gives the callback's result.
    std::vector<uint32_t> statuses;
    std::function<uint16_t(uint32_t status)> onStatus;

    // The most that the input function delivers at a time. Its last bytes come with the result that ends the input.
    uint32_t readSize = UINT32_MAX;

    // If set, these hear each message to the input and the output function first. A nonzero result is all the answer.
    std::function<uint16_t(uint32_t message)> onInputMessage;
    std::function<uint16_t(uint32_t message)> onOutputMessage;

private:
    static uint16_t ZPK_CALL hearStatus(uint32_t, uint32_t status, SONDREL_DATA* block);
    static uint16_t ZPK_CALL deliver(uint32_t, uint32_t message, ZEL_STREAM_BLOCK* stream);
    static uint16_t ZPK_CALL collect(uint32_t, uint32_t message, ZEL_STREAM_BLOCK* stream);

    ScratchFolder folder_;
    std::string inputName_;
    std::string outputName_;
    Bytes input_;
    size_t delivered_ = 0;
    Bytes output_;
};

// One-shot conversions that must succeed, and throw if they do not. Raw frames need their class to be decoded.
Bytes compress(const System& system, uint32_t classId, uint32_t from, Bytes content, uint32_t to);
Bytes decompress(const System& system, uint32_t classId, uint32_t from, Bytes content, uint32_t to = rawFileType);

} // namespace test
