// Files written out by hand, and a short way to ask the toolkit what it makes of them.
#pragma once

#include "tests/support/hex.h"
#include "tests/support/toolkit.h"

#include <gmock/gmock.h>

namespace test {

// Hexadecimal bytes, with text between single quotes.
inline Bytes layout(std::string_view text)
{
    Bytes bytes;
    for (bool quoted = false;; quoted = !quoted) {
        const std::string_view run = text.substr(0, text.find('\''));
        const Bytes next = quoted ? Bytes(run.begin(), run.end()) : hex(run);
        bytes.insert(bytes.end(), next.begin(), next.end());
        if (run.size() == text.size())
            return bytes;
        text.remove_prefix(run.size() + 1);
    }
}

inline std::string zeros(size_t bytes)
{
    return std::string(2 * bytes, '0');
}

inline Bytes operator+(Bytes first, const Bytes& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

inline const std::string riff = "'RIFF' 00000000 'WAVE' ";
inline const std::string pcmFormat = "'fmt ' 10000000 0100 0100 401f0000 803e0000 0200 1000 "; // 8000 Hz, 16 bits

struct Description {
    uint16_t status;
    uint32_t secondary;
    ZPK_INPUT_INFO info;
};

inline Description describe(Request& request)
{
    Description result{};
    result.status = zpkUtilityGetInputInfo(&request, &result.info);
    result.secondary = request.dwSecondaryReturnCode;
    return result;
}

inline Description describe(const System& system, uint32_t type, const std::string& text)
{
    Request request(system);
    request.setInput(type, layout(text));
    return describe(request);
}

struct Refusal {
    const char* what;
    std::string text;
    uint16_t status;
    uint32_t secondary;
};

// Each input fails to be converted, with its own code, from a file and from a buffer, and leaves no output.
inline void expectRefusals(uint32_t format, const std::vector<Refusal>& refusals)
{
    const System system;
    for (const Refusal& refusal : refusals) {
        for (const uint32_t location : {ZELTYPE_LOCATION_FILE, ZELTYPE_LOCATION_BUFFER}) {
            SCOPED_TRACE(refusal.what);
            const bool compressing = (format & coded) == 0;
            Request request(system);
            request.setInput(format | location, layout(refusal.text));
            request.setOutput(compressing ? wavFileType | coded : wavFileType);
            request.dwCodecClassID = compressing ? losslessClass : 0;
            EXPECT_EQ(compressing ? cmpQuistelCompress(&request) : dcmpQuistelDecompress(&request), refusal.status);
            EXPECT_EQ(+request.dwSecondaryReturnCode, refusal.secondary);
            EXPECT_FALSE(fileExists(request.outputPath()));
        }
    }
}

// A compression to be run by the test.
struct Compression : Request {
    Compression(const System& system, uint32_t from, Bytes content, uint32_t to, uint32_t classId = losslessClass)
        : Request(system)
    {
        setInput(from, std::move(content));
        setOutput(to | coded);
        dwCodecClassID = classId;
    }

    uint16_t run() { return cmpQuistelCompress(this); }
};

// A decompression of raw frames of the class with three samples in each.
struct Decompression : Request {
    Decompression(const System& system, const Samples& samples, uint32_t to) : Request(system)
    {
        setInput(rawBufferType | coded,
                 compress(system, oddBitsClass, rawBufferType, bytesOf(samples), rawBufferType | coded));
        setOutput(to);
        dwCodecClassID = oddBitsClass;
    }

    uint16_t run() { return dcmpQuistelDecompress(this); }
};

} // namespace test
