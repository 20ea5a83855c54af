// The records of a request's input and output modules, and the commands by which a pipeline drives those modules.
#pragma once

#include "Source/SHARED/container.h"
#include "Source/SHARED/fileio.h"
#include "Source/SHARED/markers.h"
#include "platform/memory.h"

namespace zpk {

// A module's open makes its record and hangs it on the instance, where it may stay after a failure too. Its close
// releases whatever there is.
enum ModuleCommand : uint32_t {
    MODULE_OPEN = 10,
    MODULE_REFILL = 20, // input: more bytes, or ZPKERR_END_OF_INPUT
    MODULE_FLUSH = 30,  // output: more room, or ZPKERR_OUTPUT_FULL
    MODULE_CLOSE = 40,
};

// What a run of frames takes its bytes from, and what it puts them into. `carry` is the number of bits that earlier
// coded frames have of the byte at `position`; it is kept nowhere else, so it lasts from one run to the next.
struct ReadWindow {
    const uint8_t* data;
    uint32_t end;
    uint32_t position;
    uint8_t carry;
};

inline uint32_t unreadBytes(const ReadWindow& window)
{
    return window.position < window.end ? window.end - window.position : 0;
}

struct WriteWindow {
    uint8_t* data;
    uint32_t size;
    uint32_t position;
    uint8_t carry;
};

// A copy of the voice effect that a compressed file names. Zeros follow it, up to `minimumRoom` bytes, because an
// effect service reads a block of its own size however short the file's record was.
struct EmbeddedMimeon {
    static constexpr uint32_t minimumRoom = UINT16_MAX; // the largest dataSize that an effect can declare

    std::unique_ptr<uint8_t, platform::BlockDeleter> data; // null if there is none
    uint32_t size;
};

struct InputVars {
    static constexpr uint32_t liveMagic = 0x00F0000D;

    uint32_t magic = liveMagic;
    ReadWindow window;

    // The bytes now in memory: the host's buffer, the file's, or `ownBuffer`.
    const uint8_t* data;
    uint32_t capacity; // 0 for a file
    uint32_t validEnd;
    uint32_t position;
    bool lastBlock;

    // The input as a whole.
    uint32_t headerBytes;
    uint64_t dataEnd;     // header bytes plus data bytes; 0 if unknown
    uint32_t totalFrames; // 0 if unknown, and unknownFrames for raw coded frames
    uint32_t bytesConsumed;
    uint32_t framesConsumed;
    float duration; // seconds

    uint32_t codecClassId;
    uint16_t container; // ZPK_CONTAINER_RAW and so on
    uint16_t dataKind;  // ZPK_DATA_PCM and so on
    uint32_t formatWord;
    uint16_t channels;
    uint32_t samplingRate;
    uint32_t bitsPerSecond;
    uint16_t blockAlign;
    uint16_t bitsPerSample;  // exactly as the header has it
    uint16_t bytesPerSample; // rounded down
    SampleEncoding sampleEncoding;
    ByteOrder byteOrder;
    EmbeddedMimeon embeddedMimeon;
    Markers markers;

    // Each module's own.
    Owned<FileRecord> file;
    Status missingData; // the header of a buffer of size 0 speaks of bytes that are not there
    Owned<uint8_t[]> ownBuffer;
    ZelStreamFunction function;
    uintptr_t streamUserWord;
    struct Recording* recording;
};

struct OutputVars {
    static constexpr uint32_t liveMagic = 0x00D00D00;

    uint32_t magic = liveMagic;
    WriteWindow window;

    uint8_t* buffer; // the host's, or `ownBuffer`
    uint32_t size;
    uint32_t fill;
    uint32_t totalBytes;  // produced since the open, without the header
    uint32_t codedFrames; // compression: the frames among those bytes
    uint32_t headerStart;
    uint32_t headerEnd;
    uint8_t endCarry; // the carry byte where the output ends, in whichever buffer that is
    bool movedOn;     // piecewise: a buffer after the one with the header has been taken up

    bool done;       // the last run ended normally; if not, the close abandons the output
    bool keepHeader; // piecewise: the buffer at hand need not be the first
    bool autoFree;   // the request frees itself when playback ends

    uint16_t bitsPerSample;
    uint16_t channels;
    uint32_t samplingRate;
    uint16_t frameBytes; // of a sample frame, or of the fewest coded frames that end on a byte boundary
    SampleEncoding sampleEncoding;
    ByteOrder byteOrder;

    // Compression: room for the first value of the frame budget.
    Owned<uint8_t[]> flushBuffer;
    // Compression of a file: the last samples and the silence after them, which push out the frames that the encoder
    // still holds once the input has ended. A full host buffer leaves the rest for the next call.
    enum class Drain : uint8_t { NotYet, Running, Done } drainStage;
    ReadWindow drain;

    // Each module's own.
    Owned<FileRecord> file;
    bool overflowed; // the host's buffer has been found full
    Owned<uint8_t[]> ownBuffer;
    ZelStreamFunction function;
    uintptr_t streamUserWord;
    // The function refused a message, or claimed at its open to leave more than it was shown; it gets only its close.
    bool streamEnded;
    struct Playback* playback;
};

// The secondary codes of a failure to allocate a record or a module's part of it. They are the same on every platform.
constexpr uint32_t nominalInputSize = 184;
constexpr uint32_t nominalOutputSize = 124;

// ---- Input ----

// Fill and empty the instance's slot.
Status inputCreate(ZelInstance& instance);
void inputDestroy(ZelInstance& instance);

inline uint32_t inputGetFrameBytes(const InputVars& input)
{
    return uint32_t{input.bytesPerSample} * input.channels;
}

inline PcmFormat inputGetPcmFormat(const InputVars& input)
{
    return {input.bitsPerSample, input.byteOrder, input.sampleEncoding};
}

void inputSetBuffer(InputVars& input, const void* data, uint32_t position, uint8_t carry, uint32_t size);

// Brings the record's window up to date. It ends where the input's data does, if that comes before the valid end.
ReadWindow& inputGetReadWindow(InputVars& input);

// Counts the bytes that a run of frames has consumed.
void inputAdvance(InputVars& input, uint32_t bytes);

// Keeps a copy of its own. Records nothing: without memory the fault gives the length of the effect record.
Fault inputStoreEmbeddedMimeon(InputVars& input, std::span<const uint8_t> effect);

ZPK_INPUT_INFO inputGetInfo(const InputVars& input);

// ---- Output ----

Status outputCreate(ZelInstance& instance);
void outputDestroy(ZelInstance& instance);

inline PcmFormat outputGetPcmFormat(const OutputVars& output)
{
    return {output.bitsPerSample, output.byteOrder, output.sampleEncoding};
}

void outputSetBuffer(OutputVars& output, void* buffer, uint32_t position, uint8_t carry, uint32_t size);

// Brings the record's window up to date.
WriteWindow& outputGetWindow(OutputVars& output);

// Counts the bytes that a run of frames has produced.
void outputSetPosition(OutputVars& output, uint32_t fill);

uint32_t outputGetFramesWritten(const OutputVars& output);

} // namespace zpk
