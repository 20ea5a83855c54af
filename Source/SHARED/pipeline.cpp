// The steps that compression and decompression share.
#include "Source/SHARED/pipeline.h"

#include "Source/CMP/encoder.h"
#include "Source/DCMP/decoder.h"

#include <algorithm>

namespace zpk {
namespace {

// Takes a request from setup to release, in one call or piece by piece. pipelineOneShot does
// setup, run and teardown in a row, while pipelineInit, pipelineConvert and pipelineFree spread
// these over the host's calls and pass buffer positions between the block and the instance.
// pipelineRun repeats a frame step and answers a lack of input or room by calling the input or
// output module, so both must be open by then. The output's `done` flag carries the result of the
// run to the close, which completes the output only if it is set.
Status firstFailure(Status first, Status second)
{
    return first != ZPK_OK ? first : second;
}

// ---- The host's buffers ----

// Where a size of 0 is accepted, it leaves the length to the header.
bool inputPositionFits(const SONDREL_DATA& block)
{
    // A position equal to the size passes; it stands for a buffer that is used up.
    return !isHostBuffer(block.dwInputType) || block.dwInputSize == 0 || block.dwInputPosition <= block.dwInputSize;
}

bool outputPositionFits(const SONDREL_DATA& block)
{
    // A size of 0 is no exception here: only position 0 fits it.
    return !isHostBuffer(block.dwOutputType) || block.dwOutputPosition <= block.dwOutputSize;
}

// A refused buffer size is recorded on the request with the address of the block; the block keeps the secondary
// code of the last run.
Status refuseSize(ZelInstance& instance, Status code)
{
    return errRaise(code, secondaryOf(instance.block), &instance.errors);
}

// A host may hand over one long buffer many times, so only a range that is new is probed.
Status checkNextInput(ZelInstance& instance, const InputVars& input)
{
    const SONDREL_DATA& block = *instance.block;
    if (!isHostBuffer(block.dwInputType))
        return ZPK_OK;
    // inputPositionFits accepts a size of 0, so that has to be ruled out separately.
    if (block.dwInputSize == 0 || !inputPositionFits(block))
        return refuseSize(instance, ZPKERR_INPUT_SIZE);
    // The same address with a larger size than the one on record is a new range and is probed
    // again.
    const bool known = block.lpInputLocation == input.data && block.dwInputSize <= input.capacity;
    if (known || !zprPtrIsBadRead(block.lpInputLocation, block.dwInputSize))
        return ZPK_OK;
    return refuseSize(instance, ZPKERR_INPUT_SIZE);
}

Status checkNextOutput(ZelInstance& instance, const OutputVars& output)
{
    const SONDREL_DATA& block = *instance.block;
    if (!isHostBuffer(block.dwOutputType))
        return ZPK_OK;
    if (block.dwOutputSize == 0 || !outputPositionFits(block))
        return refuseSize(instance, ZPKERR_OUTPUT_SIZE);
    const bool known = block.lpOutputLocation == output.buffer && block.dwOutputSize <= output.size;
    return known || zprPtrCheck(block.lpOutputLocation, block.dwOutputSize) ? ZPK_OK : ZPKERR_OUTPUT_LOCATION;
}

void bindInput(ZelInstance& instance)
{
    const SONDREL_DATA& block = *instance.block;
    if (instance.input == nullptr || !isHostBuffer(block.dwInputType))
        return;
    inputSetBuffer(*instance.input, block.lpInputLocation, block.dwInputPosition, block.bInputPartialByte,
                   block.dwInputSize);
    // With 1000 bytes and position 200, 800 remain. The minimum keeps the subtraction from
    // wrapping when the size is 0 and the position is not, which inputPositionFits lets through.
    if (formatOf(block.dwInputType) == ZELTYPE_FORMAT_RAW)
        progressSetRemaining(instance, block.dwInputSize - std::min(block.dwInputPosition, block.dwInputSize));
}

void bindOutput(ZelInstance& instance)
{
    const SONDREL_DATA& block = *instance.block;
    if (instance.output == nullptr || !isHostBuffer(block.dwOutputType))
        return;
    // If the header ended at 44 and 1000 bytes have followed, position 1044 means the host is
    // still in the first buffer, and position 0 that it has taken up another. The flag is not
    // cleared again here, and the close uses it to decide where the last partial byte belongs.
    OutputVars& output = *instance.output;
    // The buffer with the header is the only one in which the output goes on from the end of all that came before.
    if (block.dwOutputPosition != output.headerEnd + output.totalBytes)
        output.movedOn = true;
    outputSetBuffer(*instance.output, block.lpOutputLocation, block.dwOutputPosition, block.bOutputPartialByte,
                    block.dwOutputSize);
}

// Every stream buffer begins on a byte boundary. A call that takes up an input buffer where the last call left it
// begins no new one.
void alignStreamBuffers(SONDREL_DATA& block, const InputVars& input)
{
    if (locationOf(block.dwInputType) == ZELTYPE_LOCATION_STREAM)
        block.bInputPartialByte = block.dwInputPosition == input.position ? input.window.carry : 0;
    if (locationOf(block.dwOutputType) == ZELTYPE_LOCATION_STREAM)
        block.bOutputPartialByte = 0;
}

// The partly filled last byte of a stream buffer belongs to that buffer.
void endStreamBuffer(SONDREL_DATA& block)
{
    // A position of 417 with a partial byte becomes 418 with none, so the host sends that byte
    // along with this buffer. It matches alignStreamBuffers, which starts the next one without a
    // partial byte.
    if (locationOf(block.dwOutputType) == ZELTYPE_LOCATION_STREAM && block.bOutputPartialByte != 0) {
        block.bOutputPartialByte = 0;
        ++block.dwOutputPosition;
    }
}

void reportPositions(const ZelInstance& instance)
{
    instance.block->dwInputPosition = instance.input->position;
    instance.block->bInputPartialByte = instance.input->window.carry;
    instance.block->dwOutputPosition = instance.output->fill;
    instance.block->bOutputPartialByte = instance.output->window.carry;
}

Status refill(ZelInstance& instance)
{
    // Set before the call, so that a code the module stores there is not overwritten.
    instance.block->dwSecondaryReturnCode = ZPKERR_NEED_INPUT;
    return instance.inputModule(instance.block, MODULE_REFILL);
}

Status closeOutput(ZelInstance& instance)
{
    // The slot is empty if the setup failed before the output was opened, and then outputModule
    // may not be set either.
    return instance.output != nullptr ? instance.outputModule(instance.block, MODULE_CLOSE) : ZPK_OK;
}

Status allocateSamples(ZelInstance& instance, Owned<int16_t[]>& buffer, uint32_t samples, Status failure)
{
    if (allocate(instance.memory, buffer, samples) != ZPK_OK)
        return errRaiseForInstance(failure, samples * uint32_t{sizeof(int16_t)}, &instance);
    return ZPK_OK;
}

} // namespace

ModuleFunction chooseModule(std::span<const ModuleChoice> table, uint32_t type)
{
    // The first matching row wins. A type that is not listed gives null, which pipelineOpenInput
    // and pipelineOpenOutput turn into a type error.
    const auto row = std::find_if(table.begin(), table.end(), [&](const ModuleChoice& c) { return c.type == type; });
    return row != table.end() ? row->module : nullptr;
}

Status pipelineOpenInput(ZelInstance& instance, ModuleFunction module)
{
    SONDREL_DATA& block = *instance.block;
    if (module == nullptr)
        return errRaiseForInstance(ZPKERR_INPUT_TYPE, block.dwInputType, &instance);
    if (!inputPositionFits(block))
        return ZPKERR_INPUT_SIZE;
    // Stored before the open, because pipelineCloseInput calls it for an input that was left half
    // open.
    instance.inputModule = module;
    return module(&block, MODULE_OPEN);
}

Status pipelineOpenOutput(ZelInstance& instance, ModuleFunction module, RequestMode mode)
{
    SONDREL_DATA& block = *instance.block;
    if (module == nullptr)
        return errRaiseForInstance(ZPKERR_OUTPUT_TYPE, block.dwOutputType, &instance);
    if (!outputPositionFits(block))
        return ZPKERR_OUTPUT_SIZE;
    instance.outputModule = module;
    if (const Status status = module(&block, MODULE_OPEN)) {
        closeOutput(instance); // so that no later call runs frames into an output that is half open
        return status;
    }
    // Has to wait for the open, which creates the output record. Without a header to complete, the
    // flag keeps the close from adding a pad byte to a piecewise host's buffer.
    instance.output->keepHeader = mode == RequestMode::Piecewise;
    return ZPK_OK;
}

Status pipelineAllocateBuffers(ZelInstance& instance, uint32_t converterSamples, uint32_t workSamples)
{
    // The converter must exist before this call, or its buffer is left out.
    if (instance.converter != nullptr) {
        if (const Status status =
                allocateSamples(instance, instance.converterBuffer, converterSamples, ZPKERR_ALLOC_RESAMPLE_BUFFER))
            return status;
    }
    return allocateSamples(instance, instance.workBuffer, workSamples, ZPKERR_ALLOC_WORK_BUFFER);
}

Status pipelineStep(ZelInstance& instance, Status (*frames)(ZelInstance&, ReadWindow&, WriteWindow&))
{
    ReadWindow& in = instance.input->window;
    WriteWindow& out = instance.output->window;
    // `in` refers to the live window, which the frames move, so the start is copied first. A move
    // from 100 to 517 advances the input by 417, while the output is given its absolute position.
    // Both are updated whatever the status, so frames finished before a shortage still count.
    const uint32_t start = in.position;
    const Status status = frames(instance, in, out);
    inputAdvance(*instance.input, in.position - start);
    outputSetPosition(*instance.output, out.position);
    return status;
}

Status pipelineFlush(ZelInstance& instance)
{
    instance.block->dwSecondaryReturnCode = ZPKERR_NEED_OUTPUT;
    // A file is written out and the run goes on; a host's buffer gives ZPKERR_OUTPUT_FULL, which
    // ends the loop.
    return instance.outputModule(instance.block, MODULE_FLUSH);
}

Status pipelineRun(ZelInstance& instance, Status (*frameStep)(ZelInstance&))
{
    Status status = ZPK_OK;
    while (status == ZPK_OK) {
        // The windows are fetched anew on each pass, since a refill or flush may have changed the
        // buffers behind them.
        inputGetReadWindow(*instance.input);
        outputGetWindow(*instance.output);
        status = frameStep(instance);
        if (status == ZPKERR_NEED_INPUT)
            status = refill(instance);
        else if (status == ZPKERR_NEED_OUTPUT)
            status = pipelineFlush(instance);
    }
    // The end of the input is the one status that counts as success. Any other clears `done`, so a
    // close after a failed run does not complete the output.
    instance.output->done = status == ZPKERR_END_OF_INPUT;
    return instance.output->done ? ZPK_OK : status;
}

void pipelineCloseInput(ZelInstance& instance)
{
    if (instance.input != nullptr)
        instance.inputModule(instance.block, MODULE_CLOSE);
}

Status pipelineRelease(ZelInstance& instance, uint32_t endStatus)
{
    // Read before the close, which can destroy the output record.
    const bool wasDone = instance.output != nullptr && instance.output->done;
    const Status closed = closeOutput(instance);
    // A recording ends inside a window message, with no call to return a failure from.
    if (closed != ZPK_OK && wasDone && endStatus == ZELSTATUS_RECORD_END) {
        errRaiseForInstance(ZPKERR_RECORDING, closed, &instance);
        notifyStatus(instance, ZELSTATUS_RECORD_ERROR);
    }
    pipelineCloseInput(instance);
    encoderDestroy(instance);
    decoderDestroy(instance);

    // The notification needs the instance, so freeing comes last, and nothing may use the
    // reference after that.
    notifyStatus(instance, endStatus);
    ZelInstance* handle = &instance;
    zelInstanceFree(handle);
    return closed;
}

Status pipelineOneShot(const Pipeline& pipeline, SONDREL_DATA* block)
{
    ZelInstance* instance = nullptr;
    Status status = pipeline.setup(block, instance, RequestMode::OneShot);
    // A setup can fail before or after it has made the instance. Without one there is nothing to
    // tear down.
    if (instance == nullptr)
        return status;

    if (status == ZPK_OK)
        status = pipeline.run(*instance);
    // The teardown runs even after a failure, but its own status is returned only if nothing
    // failed earlier.
    status = firstFailure(status, pipeline.teardown(*instance));
    // refill and pipelineFlush leave their codes in the block even when the run succeeds, so they
    // are cleared here.
    if (status == ZPK_OK)
        block->dwSecondaryReturnCode = 0;
    return status;
}

Status pipelineInit(const Pipeline& pipeline, SONDREL_DATA* block)
{
    ZelInstance* instance = nullptr;
    if (const Status status = pipeline.setup(block, instance, RequestMode::Piecewise))
        return status;
    // The open may already have put a header in the host's buffer, so the host needs the positions
    // from which its first conversion goes on.
    reportPositions(*instance);
    return ZPK_OK;
}

Status pipelineConvert(const Pipeline& pipeline, SONDREL_DATA* block)
{
    ZelInstance* instance = nullptr;
    InputVars* input = nullptr;
    OutputVars* output = nullptr;
    if (const Status status = zelInstanceFromBlock(block, instance))
        return status;
    if (const Status status = zelInstanceGetInput(*instance, input))
        return status;
    if (const Status status = zelInstanceGetOutput(*instance, output))
        return status;
    // Both buffers are checked before either is bound, so a refused call leaves the records on the
    // buffers they had.
    if (const Status status = checkNextInput(*instance, *input))
        return status;
    if (const Status status = checkNextOutput(*instance, *output))
        return status;

    // Must precede the binding, which hands on the partial bytes set here, and must still see the
    // input position of the last call.
    alignStreamBuffers(*block, *input);
    bindInput(*instance);
    bindOutput(*instance);
    Status status = pipeline.run(*instance);
    // A full buffer is the normal end of a piece, so the host gets success. pipelineRun has
    // cleared `done` for it; setting it again lets a later close complete the output.
    if (status == ZPKERR_OUTPUT_FULL) {
        output->done = true;
        status = ZPK_OK;
    }
    reportPositions(*instance);
    // Works on the values that reportPositions has just stored, so the order matters.
    endStreamBuffer(*block);
    return status;
}

Status pipelineFree(const Pipeline& pipeline, SONDREL_DATA* block)
{
    ZelInstance* instance = nullptr;
    if (const Status status = zelInstanceFromBlock(block, instance))
        return status;

    // The modules' close hands the positions back, and completes the header in the buffer that the block now names.
    Status status = ZPK_OK;
    // A bad position skips the binding but not the teardown, so the instance is released in any
    // case.
    if (inputPositionFits(*block))
        bindInput(*instance);
    else
        status = ZPKERR_INPUT_SIZE;
    if (outputPositionFits(*block)) {
        bindOutput(*instance);
    } else if (instance->output != nullptr) {
        // Keeps the close from completing a header or adding bytes at a position outside the
        // buffer.
        instance->output->done = false;
        status = firstFailure(status, ZPKERR_OUTPUT_SIZE);
    }
    return firstFailure(status, pipeline.teardown(*instance));
}

} // namespace zpk
