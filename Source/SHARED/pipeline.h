// What compression and decompression have in common: opening the modules, the loop that serves them, the teardown,
// and the one-shot and piecewise calls that are built from those steps.
#pragma once

#include "Source/SHARED/input.h"
#include "Source/SHARED/zelhndl.h"

#include <span>

namespace zpk {

// Which of the host's calls a request is set up for.
enum class RequestMode { OneShot, Piecewise, Sound };

// The parts of a type word, short enough for a table.
namespace typeWord {
constexpr uint32_t coded = ZELTYPE_QUALIFIER_ZEL;
constexpr uint32_t file = ZELTYPE_LOCATION_FILE;
constexpr uint32_t buffer = ZELTYPE_LOCATION_BUFFER;
constexpr uint32_t sound = ZELTYPE_LOCATION_SOUND;
constexpr uint32_t function = ZELTYPE_LOCATION_FUNCTION;
constexpr uint32_t stream = ZELTYPE_LOCATION_STREAM;
constexpr uint32_t wave = ZELTYPE_FORMAT_WAVE;
constexpr uint32_t raw = ZELTYPE_FORMAT_RAW;
constexpr uint32_t aiff = ZELTYPE_FORMAT_AIFF;
} // namespace typeWord

// A row of a module table. The whole type word is the key.
struct ModuleChoice {
    uint32_t type;
    ModuleFunction module;
};

// Null if the table has no such row.
ModuleFunction chooseModule(std::span<const ModuleChoice> table, uint32_t type);

// Each opens the module that was chosen for its side, and refuses the type word if there was none.
Status pipelineOpenInput(ZelInstance& instance, ModuleFunction module);
Status pipelineOpenOutput(ZelInstance& instance, ModuleFunction module, RequestMode mode);

// Takes the converter's buffer, if there is a converter, and the work buffer.
Status pipelineAllocateBuffers(ZelInstance& instance, uint32_t converterSamples, uint32_t workSamples);

// Runs frames between the records' own windows, and counts what they consumed and produced, however they ended.
Status pipelineStep(ZelInstance& instance, Status (*frames)(ZelInstance&, ReadWindow&, WriteWindow&));

// Has the output module make room for another frame.
Status pipelineFlush(ZelInstance& instance);

// Repeats a frame step, refilling and flushing as it asks, and sets the output's done flag if the input ran out.
Status pipelineRun(ZelInstance& instance, Status (*frameStep)(ZelInstance&));

void pipelineCloseInput(ZelInstance& instance);

// Closes the modules, releases all that the request has, tells the host `endStatus` and frees the instance.
// The result is that of closing the output.
Status pipelineRelease(ZelInstance& instance, uint32_t endStatus);

// The steps of one direction. A set-up hands out its instance, if it came that far, even when it fails.
struct Pipeline {
    Status (*setup)(SONDREL_DATA* block, ZelInstance*& instance, RequestMode mode);
    Status (*run)(ZelInstance& instance);
    Status (*teardown)(ZelInstance& instance);
};

Status pipelineOneShot(const Pipeline& pipeline, SONDREL_DATA* block);
Status pipelineInit(const Pipeline& pipeline, SONDREL_DATA* block);
Status pipelineConvert(const Pipeline& pipeline, SONDREL_DATA* block);
Status pipelineFree(const Pipeline& pipeline, SONDREL_DATA* block);

} // namespace zpk
