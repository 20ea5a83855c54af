// A request instance: the record behind a ZEL_INSTANCE_HANDLE, which carries a request from set-up to teardown.
#pragma once

#include "Source/SHARED/resampler.h"
#include "Source/SHARED/startup.h"
#include "Source/SHARED/validate.h"

namespace zpk {

struct CodecRecord;
struct DecoderRecord;
struct EncoderRecord;
struct InputVars;
struct OutputVars;

// The command function of an input or an output module.
using ModuleFunction = Status (*)(SONDREL_DATA* block, uint32_t command);

// A slot is null until the set-up fills it. The codec records and the modules' records are released by their owners.
struct ZelInstance {
    static constexpr uint32_t liveMagic = 0x0BADF00D;

    uint32_t magic = liveMagic;
    SONDREL_DATA* block;
    EncoderRecord* encoder;
    DecoderRecord* decoder;
    OwnedResampler converter;
    uint32_t converterBlock; // frames of input to each call of the converter
    InputVars* input;
    ModuleFunction inputModule;
    OutputVars* output;
    ModuleFunction outputModule;
    ZelStatusCallback statusCallback;
    uint16_t stopCode; // nonzero once the host has asked for a stop

    // The system's.
    TableManager* tables;
    MemManager* memory;
    PluginManager* plugins;
    CodecManager* codecs;
    EffectManager* effects;
    VadManager* vads;

    ErrorRecord errors;
    Owned<int16_t[]> workBuffer;
    Owned<int16_t[]> converterBuffer; // a frame at the codec's rate, on its way to or from the converter
};

// No check is made: see zelInstanceValidate.
inline ZelInstance* instanceOf(ZEL_INSTANCE_HANDLE handle)
{
    return reinterpret_cast<ZelInstance*>(handle);
}

inline ZEL_INSTANCE_HANDLE handleOf(ZelInstance* instance)
{
    return reinterpret_cast<ZEL_INSTANCE_HANDLE>(instance);
}

// For a validated block. If the block names no system, one is started for this request alone.
Status zelInstanceCreate(SONDREL_DATA& block, ZelInstance*& out);

// Also clears the block's handle, and cleans up a system that the request started.
Status zelInstanceFree(ZelInstance*& instance);

// ---- For pointers from the host. These probe memory, so they are not for the frame loop. ----

Status zelInstanceValidate(const ZelInstance* instance);
Status zelInstanceFromBlock(const SONDREL_DATA* block, ZelInstance*& out);
Status zelBlockFromInstance(const ZelInstance* instance, SONDREL_DATA*& out);

// ---- Slots that may be empty. ----
// Those of the encoder, the input and the output raise their failure on the instance.

Status zelInstanceGetEncoder(ZelInstance& instance, EncoderRecord*& out);
Status zelInstanceGetDecoder(ZelInstance& instance, DecoderRecord*& out);
Status zelInstanceGetInput(ZelInstance& instance, InputVars*& out);
Status zelInstanceGetOutput(ZelInstance& instance, OutputVars*& out);

// The encoder if the output is compressed, otherwise the decoder. May be null.
CodecRecord* zelInstanceGetCodec(ZelInstance& instance);

// ---- Telling the host. None of these makes a system call. ----

void zelInstanceSetStopCode(ZelInstance& instance, uint16_t code);

// ZPKERR_ABORTED if the host's callback asks for a stop. Before a frame is decoded, this is also where the block's
// speaking rate and pitch take effect.
Status notifyStatus(ZelInstance& instance, uint32_t status);

inline void progressSetRemaining(ZelInstance& instance, uint32_t bytes)
{
    instance.block->dwInputRemaining = bytes;
}

// The count stops at 1, because 0 means that the input has ended. It is unsigned: a header's size may be 2^31 or more.
inline void progressAdvance(ZelInstance& instance, uint32_t consumed)
{
    const uint32_t remaining = instance.block->dwInputRemaining;
    instance.block->dwInputRemaining = consumed < remaining ? remaining - consumed : 1;
}

} // namespace zpk
