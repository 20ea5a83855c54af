// Making, finding and freeing request instances, and telling the host of their progress.
#include "Source/SHARED/zelhndl.h"

#include "Source/CMP/encoder.h"
#include "Source/DCMP/decoder.h"

namespace zpk {
namespace {

Status startOwnSystem(SONDREL_DATA& block)
{
    ZPK_SYSTEM_ENVIRONMENT environment;
    ZPK_SYSTEM_PREPARE(&environment);
    if (const Status status = systemInitialize(&block.hZPK, &environment))
        return status;
    systemOf(block.hZPK)->autoInitialized = true;
    return ZPK_OK;
}

Status ensureSystem(SONDREL_DATA& block)
{
    const Status problem = zpkSystemValidate(block.hZPK);
    if (problem == ZPKERR_SYSTEM_INACCESSIBLE)
        return startOwnSystem(block);
    return problem == ZPK_OK ? ZPK_OK : errRaiseForData(ZPKERR_BAD_SYSTEM, problem, &block);
}

} // namespace

Status zelInstanceCreate(SONDREL_DATA& block, ZelInstance*& out)
{
    out = nullptr;
    if (const Status status = ensureSystem(block))
        return status;
    System& system = *systemOf(block.hZPK);

    constexpr uint32_t nominalSize = 120; // the secondary code, the same on every platform
    Owned<ZelInstance> instance;
    if (allocate(system.memory, instance) != ZPK_OK)
        return errRaise(ZPKERR_ALLOC_INSTANCE, nominalSize, &system.errors);
    instance->block = &block;
    instance->statusCallback = block.lpStatusCallback;
    instance->tables = system.tables;
    instance->memory = system.memory;
    instance->plugins = system.plugins;
    instance->codecs = system.codecs;
    instance->effects = system.effects;
    instance->vads = system.vads;

    out = instance.release();
    block.hZelInstance = handleOf(out);
    return ZPK_OK;
}

Status zelInstanceFree(ZelInstance*& instance)
{
    if (const Status status = zelInstanceValidate(instance))
        return status;
    SONDREL_DATA* block = instance->block;
    destroyRecord(instance->memory, &instance);
    if (zelBlockValidate(block) != ZPK_OK)
        return ZPK_OK;

    block->hZelInstance = nullptr;
    const bool ownSystem = zpkSystemValidate(block->hZPK) == ZPK_OK && systemOf(block->hZPK)->autoInitialized;
    return ownSystem ? systemCleanup(&block->hZPK) : ZPK_OK;
}

Status zelInstanceValidate(const ZelInstance* instance)
{
    return isLive(instance) ? ZPK_OK : ZPKERR_BAD_INSTANCE;
}

Status zelInstanceFromBlock(const SONDREL_DATA* block, ZelInstance*& out)
{
    out = nullptr;
    if (const Status status = zelBlockValidate(block))
        return status;
    ZelInstance* instance = instanceOf(block->hZelInstance);
    if (const Status status = zelInstanceValidate(instance))
        return status;
    out = instance;
    return ZPK_OK;
}

Status zelBlockFromInstance(const ZelInstance* instance, SONDREL_DATA*& out)
{
    out = nullptr;
    if (const Status status = zelInstanceValidate(instance))
        return status;
    if (const Status status = zelBlockValidate(instance->block))
        return status;
    out = instance->block;
    return ZPK_OK;
}

Status zelInstanceGetEncoder(ZelInstance& instance, EncoderRecord*& out)
{
    out = instance.encoder;
    return out != nullptr ? ZPK_OK : errRaiseForInstance(ZPKERR_NO_ENCODER, secondaryOf(&instance), &instance);
}

Status zelInstanceGetDecoder(ZelInstance& instance, DecoderRecord*& out)
{
    out = instance.decoder;
    return out != nullptr ? ZPK_OK : ZPKERR_NO_DECODER;
}

Status zelInstanceGetInput(ZelInstance& instance, InputVars*& out)
{
    out = instance.input;
    return out != nullptr ? ZPK_OK : errRaiseForInstance(ZPKERR_BAD_INPUT_VARS, 0, &instance);
}

Status zelInstanceGetOutput(ZelInstance& instance, OutputVars*& out)
{
    out = instance.output;
    return out != nullptr ? ZPK_OK : errRaiseForInstance(ZPKERR_BAD_OUTPUT_VARS, ZPKERR_BAD_OUTPUT_VARS, &instance);
}

CodecRecord* zelInstanceGetCodec(ZelInstance& instance)
{
    if (isCompressed(instance.block->dwOutputType))
        return instance.encoder;
    return instance.decoder;
}

void zelInstanceSetStopCode(ZelInstance& instance, uint16_t code)
{
    instance.stopCode = code;
    instance.block->dwSecondaryReturnCode = code;
}

Status notifyStatus(ZelInstance& instance, uint32_t status)
{
    SONDREL_DATA& block = *instance.block;
    block.dwStatusCode = static_cast<uint16_t>(status);
    if (instance.statusCallback != nullptr) {
        if (const uint16_t answer = instance.statusCallback(0, block.dwStatusCode, &block)) {
            zelInstanceSetStopCode(instance, answer);
            return ZPKERR_ABORTED;
        }
    }
    if (status == ZELSTATUS_FRAME_DONE && instance.decoder != nullptr)
        decoderApplyControls(*instance.decoder, block);
    return ZPK_OK;
}

} // namespace zpk
