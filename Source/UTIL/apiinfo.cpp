// The exports that describe the toolkit and a request's input.
#include "Source/DCMP/dcmpress.h"
#include "platform/scope_guard.h"

#include <algorithm>

using namespace zpk;

namespace {

// What an information call expects its block to say about the record to fill.
struct RecordRules {
    uint32_t type;
    uint32_t size;
    Status missing;
    Status wrongSize;
};

constexpr RecordRules versionRules{ZELTYPE_INFO_VERSION, sizeof(ZEL_VERSION), ZPKERR_NULL_VERSION, ZPKERR_VERSION_SIZE};
constexpr RecordRules fileInfoRules{ZELTYPE_INFO_FILE, sizeof(ZEL_FILE_INFO), ZPKERR_NULL_FILE_INFO,
                                    ZPKERR_FILE_INFO_SIZE};

constexpr ZEL_VERSION_ENTRY toolkitVersion{
    .szVersion = "1.6.1.0", .szBuild = "Build_001", .dwVersion = ZPK_VERSION, .dwRevision = 12};

Status checkOutputRecord(SONDREL_DATA* block, const RecordRules& rules)
{
    if (const Status status = zelBlockValidate(block))
        return status;
    if ((block->dwOutputType & ~ZELTYPE_LOCATION_BUFFER) != rules.type)
        return errRaiseForData(ZPKERR_OUTPUT_TYPE, block->dwOutputType, block);
    if (block->lpOutputLocation == nullptr)
        return errRaiseForData(rules.missing, 0, block);
    if (block->dwOutputSize != rules.size)
        return errRaiseForData(rules.wrongSize, rules.size, block);
    if (!zprPtrCheck(block->lpOutputLocation, rules.size))
        return errRaiseForData(rules.missing, 0, block);
    return ZPK_OK;
}

Status describeOpenInput(ZelInstance& instance, ZPK_INPUT_INFO& info)
{
    InputVars* input = nullptr;
    if (const Status status = zelInstanceGetInput(instance, input))
        return status;
    info = inputGetInfo(*input);
    return ZPK_OK;
}

// Opens the input of a block that has no request, just for this.
Status describeInput(SONDREL_DATA& block, ZPK_INPUT_INFO& info)
{
    ZelInstance* instance = nullptr;
    if (const Status status = validateZelData(&block))
        return status;
    if (const Status status = zelInstanceCreate(block, instance))
        return status;
    const platform::ScopeGuard close([&] {
        pipelineCloseInput(*instance);
        zelInstanceFree(instance);
    });

    if (const Status status = pipelineOpenInput(*instance, dcmpSelectInputModule(block.dwInputType)))
        return status;
    return describeOpenInput(*instance, info);
}

} // namespace

uint16_t ZPK_CALL utilGetVersionInfo(SONDREL_DATA* lpSondrelData)
{
    if (const Status status = checkOutputRecord(lpSondrelData, versionRules))
        return status;
    ZEL_VERSION version;
    std::fill(std::begin(version.entries), std::end(version.entries), toolkitVersion);
    zprMemCopy(lpSondrelData->lpOutputLocation, &version, sizeof version);
    return ZPK_OK;
}

uint16_t ZPK_CALL utilGetFileInfo(SONDREL_DATA* lpSondrelData)
{
    if (const Status status = checkOutputRecord(lpSondrelData, fileInfoRules))
        return status;
    ZPK_INPUT_INFO input{};
    if (const Status status = describeInput(*lpSondrelData, input))
        return status;

    const ZEL_FILE_INFO info{.wDataKind = input.wDataKind,
                             .wChannels = input.wChannels,
                             .dwBitsPerSecond = input.dwBitsPerSecond,
                             .dwSamplingRate = input.dwSamplingRate,
                             .wBytesPerSample = static_cast<uint16_t>(input.wBitsPerSample / 8),
                             .dwTotalFrames = input.dwTotalFrames};
    zprMemCopy(lpSondrelData->lpOutputLocation, &info, sizeof info);
    return ZPK_OK;
}

uint16_t ZPK_CALL zpkUtilityGetInputInfo(SONDREL_DATA* lpSondrelData, ZPK_INPUT_INFO* lpInputInfo)
{
    if (!zprPtrCheck(lpSondrelData, sizeof *lpSondrelData))
        return ZPKERR_NULL_BLOCK;
    if (!zprPtrCheck(lpInputInfo, sizeof *lpInputInfo))
        return ZPKERR_NULL_INPUT_INFO;

    ZelInstance* instance = instanceOf(lpSondrelData->hZelInstance);
    if (zelInstanceValidate(instance) == ZPK_OK)
        return describeOpenInput(*instance, *lpInputInfo);
    return describeInput(*lpSondrelData, *lpInputInfo);
}
