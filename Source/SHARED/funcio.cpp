// The input and output modules that go through a function of the host's.
#include "Source/SHARED/funcio.h"

#include "Source/SHARED/invawsnd.h"
#include "Source/SHARED/outvawp.h"
#include "Source/SHARED/writehdr.h"
#include "Source/SHARED/zelhndl.h"

namespace zpk {
namespace {

constexpr uint32_t streamBufferSize = 2048;

struct Answer {
    uint16_t result;
    uint32_t length;
    uintptr_t userWord;
};

// For either record.
template <typename Vars>
Answer sendMessage(ZelInstance& instance, const Vars& vars, uint32_t message, uint8_t* data, uint32_t length)
{
    ZEL_STREAM_BLOCK stream{.wSize = sizeof stream,
                            .lpData = data,
                            .dwLength = length,
                            .dwUser = vars.streamUserWord,
                            .lpSondrelData = instance.block};
    const uint16_t result = vars.function(0, message, &stream);
    return {result, stream.dwLength, stream.dwUser};
}

// A function that has not been sent its open is not sent a close.
template <typename Vars>
Status sendClose(ZelInstance& instance, const Vars& vars)
{
    if (vars.function == nullptr)
        return ZPK_OK;
    return sendMessage(instance, vars, ZELSTREAM_CLOSE, nullptr, 0).result != 0 ? ZPKERR_STOPPED : ZPK_OK;
}

ZelStreamFunction functionAt(const void* location)
{
    return reinterpret_cast<ZelStreamFunction>(const_cast<void*>(location));
}

// ---- Input ----

// Keeps the bytes that are waiting.
Status takeInputBuffer(ZelInstance& instance, uint32_t capacity)
{
    InputVars& input = *instance.input;
    Owned<uint8_t[]> buffer;
    if (allocate(instance.memory, buffer, capacity) != ZPK_OK)
        return errRaiseForInstance(ZPKERR_ALLOC_STREAM_INPUT, capacity, &instance);
    std::copy_n(input.data, input.validEnd, buffer.get());
    input.ownBuffer = std::move(buffer);
    input.data = input.ownBuffer.get();
    input.capacity = capacity;
    return ZPK_OK;
}

Answer askForBytes(ZelInstance& instance, uint32_t message)
{
    const InputVars& input = *instance.input;
    return sendMessage(instance, input, message, input.ownBuffer.get() + input.validEnd,
                       input.capacity - input.validEnd);
}

Status acceptBytes(ZelInstance& instance, const Answer& answer)
{
    InputVars& input = *instance.input;
    if (answer.length > input.capacity - input.validEnd)
        return errRaiseForInstance(ZPKERR_STOPPED, answer.length, &instance);
    input.validEnd += answer.length;
    input.window.carry = instance.block->bInputPartialByte;
    input.lastBlock = answer.result != 0;
    return input.lastBlock && answer.length == 0 ? ZPKERR_END_OF_INPUT : ZPK_OK;
}

// A set-up cannot be resumed, so a pause before the data ends the input there.
Status endInput(InputVars& input)
{
    input.lastBlock = true;
    return ZPKERR_END_OF_INPUT;
}

// A function may deliver nothing at its open, but then must at the first read, unless that ends the input.
Status fetchFirstBytes(ZelInstance& instance)
{
    InputVars& input = *instance.input;
    const Answer opened = askForBytes(instance, ZELSTREAM_OPEN);
    if (opened.result != 0)
        return errRaiseForInstance(ZPKERR_STOPPED, opened.result, &instance);
    input.streamUserWord = opened.userWord;
    if (const Status status = acceptBytes(instance, opened); status != ZPK_OK || input.validEnd != 0)
        return status;

    const Answer read = askForBytes(instance, ZELSTREAM_READ);
    if (read.result == ZPKERR_PAUSED)
        return endInput(input);
    if (const Status status = acceptBytes(instance, read))
        return status;
    input.streamUserWord = read.userWord;
    return input.validEnd != 0 ? ZPK_OK : errRaiseForInstance(ZPKERR_OUTPUT_FULL, 0, &instance);
}

// The data may start beyond what the open delivered. The bytes before it are read and dropped, as a file's would be
// passed over, so that a function gives the same samples as a file or a buffer with the same bytes and position.
Status skipToPosition(ZelInstance& instance)
{
    InputVars& input = *instance.input;
    while (input.position > input.validEnd) {
        if (input.lastBlock)
            return ZPKERR_END_OF_INPUT; // before any data
        input.position -= input.validEnd;
        input.validEnd = 0;
        const Answer read = askForBytes(instance, ZELSTREAM_READ);
        if (read.result == ZPKERR_PAUSED)
            return endInput(input);
        if (const Status status = acceptBytes(instance, read))
            return status;
    }
    return ZPK_OK;
}

Status funcinOpen(ZelInstance& instance)
{
    const void* location = instance.block->lpInputLocation;
    if (location == nullptr)
        return errRaiseForInstance(ZPKERR_STOPPED, 0, &instance);
    if (const Status status = inputCreate(instance))
        return status;
    if (const Status status = takeInputBuffer(instance, streamBufferSize))
        return status;

    // An input that ends before its data is an input with nothing in it, as an empty buffer is: its request codes no
    // frames. The end of input is a code for the frame loop alone.
    InputVars& input = *instance.input;
    input.function = functionAt(location);
    if (const Status status = fetchFirstBytes(instance); status != ZPK_OK && status != ZPKERR_END_OF_INPUT)
        return status;
    if (const Status status = invawsndParseHeader(instance, {input.data, input.validEnd}))
        return status;
    const Status status = skipToPosition(instance);
    return status != ZPKERR_END_OF_INPUT ? status : ZPK_OK;
}

Status funcinRefill(ZelInstance& instance)
{
    InputVars& input = *instance.input;
    if (input.lastBlock)
        return ZPKERR_END_OF_INPUT;

    input.validEnd -= input.position;
    zprMemCopy(input.ownBuffer.get(), input.data + input.position, input.validEnd);
    input.position = 0;

    // A full buffer is less than one frame, as it is at 48 kHz. It may grow to the size of a file's.
    if (input.validEnd == input.capacity) {
        input.lastBlock = input.capacity >= fileBlockSize;
        if (input.lastBlock)
            return ZPKERR_END_OF_INPUT;
        if (const Status status = takeInputBuffer(instance, 2 * input.capacity))
            return status;
    }

    instance.block->bInputPartialByte = input.window.carry;
    const Answer read = askForBytes(instance, ZELSTREAM_READ);
    return read.result == ZPKERR_PAUSED ? ZPKERR_PAUSED : acceptBytes(instance, read);
}

Status funcinClose(ZelInstance& instance)
{
    if (instance.input == nullptr)
        return ZPK_OK;
    const Status status = sendClose(instance, *instance.input);
    inputDestroy(instance);
    return status;
}

// ---- Output ----

// The function may take the header at once, or leave it, or its end, to go out with the first write.
Status funcoutOpen(ZelInstance& instance)
{
    const void* location = instance.block->lpOutputLocation;
    if (location == nullptr)
        return errRaiseForInstance(ZPKERR_STOPPED, 0, &instance);
    if (const Status status = outputOpenRecord(instance))
        return status;
    if (const Status status = outputTakeOwnBuffer(instance, streamBufferSize, ZPKERR_ALLOC_STREAM_OUTPUT))
        return status;
    if (const Status status = writeProvisionalHeader(instance))
        return status;

    OutputVars& output = *instance.output;
    output.function = functionAt(location);
    const Answer opened = sendMessage(instance, output, ZELSTREAM_OPEN, output.buffer, output.fill);
    output.streamEnded = opened.result != 0 || opened.length > output.fill;
    if (opened.result != 0)
        return ZPKERR_STOPPED;
    output.streamUserWord = opened.userWord;
    if (output.streamEnded)
        return errRaiseForInstance(ZPKERR_STOPPED, opened.length, &instance);

    // What it left is the end of the header, which the first write begins with.
    zprMemCopy(output.buffer, output.buffer + (output.fill - opened.length), opened.length);
    output.fill = opened.length;
    return ZPK_OK;
}

// The bytes of a refused write are dropped: a function that has refused is not made to refuse them again.
Status funcoutFlush(ZelInstance& instance)
{
    OutputVars& output = *instance.output;
    if (output.streamEnded)
        return ZPKERR_STOPPED;
    output.streamEnded = sendMessage(instance, output, ZELSTREAM_WRITE, output.buffer, output.fill).result != 0;
    if (output.streamEnded)
        return ZPKERR_STOPPED;
    outputRestartBuffer(output);
    return ZPK_OK;
}

Status funcoutClose(ZelInstance& instance)
{
    if (instance.output == nullptr)
        return ZPK_OK;

    OutputVars& output = *instance.output;
    if (output.window.carry != 0 && output.fill < output.size)
        ++output.fill;
    const Status flushed = output.function != nullptr && !output.streamEnded ? funcoutFlush(instance) : ZPK_OK;
    const Status closed = sendClose(instance, output);
    outputDestroy(instance);
    return closed != ZPK_OK ? closed : flushed;
}

} // namespace

Status funcinEntry(SONDREL_DATA* block, uint32_t command)
{
    ZelInstance& instance = *instanceOf(block->hZelInstance);
    switch (command) {
    case MODULE_OPEN:
        return funcinOpen(instance);
    case MODULE_REFILL:
        return funcinRefill(instance);
    case MODULE_CLOSE:
        return funcinClose(instance);
    default:
        return errRaiseForData(ZPKERR_INPUT_COMMAND, command, block);
    }
}

Status funcoutEntry(SONDREL_DATA* block, uint32_t command)
{
    ZelInstance& instance = *instanceOf(block->hZelInstance);
    switch (command) {
    case MODULE_OPEN:
        return funcoutOpen(instance);
    case MODULE_FLUSH:
        return funcoutFlush(instance);
    case MODULE_CLOSE:
        return funcoutClose(instance);
    default:
        return errRaiseForData(ZPKERR_OUTPUT_COMMAND, command, block);
    }
}

} // namespace zpk
