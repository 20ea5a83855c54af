/* A host in plain C, on the delivered library: the header, the import names and the calling conventions, of the
 * callbacks too, must all agree. Its argument is the folder of the lossless test codec. */
#include "zpk.h"

#include <stdio.h>

#define CHECK(condition) check(condition, #condition, __LINE__)

enum { frameSamples = 180, frames = 4, samples = frames * frameSamples };

static int failures;
static int framesHeard;
static uint8_t coded[4096];
static uint32_t codedSize;

static void check(int passed, const char* condition, int line)
{
    if (!passed) {
        printf("line %d: %s\n", line, condition);
        ++failures;
    }
}

static uint16_t ZPK_CALL countFrames(uint32_t reserved, uint32_t status, SONDREL_DATA* request)
{
    CHECK(reserved == 0 && request->dwStatusCode == status);
    framesHeard += status == ZELSTATUS_FRAME_DONE;
    return 0;
}

static uint16_t ZPK_CALL collect(uint32_t reserved, uint32_t message, ZEL_STREAM_BLOCK* stream)
{
    CHECK(reserved == 0 && stream->wSize == sizeof *stream);
    if (message != ZELSTREAM_WRITE)
        return 0;
    if (stream->dwLength > sizeof coded - codedSize)
        return 1;
    memcpy(coded + codedSize, stream->lpData, stream->dwLength);
    codedSize += stream->dwLength;
    return 0;
}

static uint32_t findCodec(ZPK_SYSTEM_HANDLE system)
{
    ZPK_SYSTEM_ENVIRONMENT environment;
    ZPK_SYSTEM_PREPARE(&environment);
    CHECK(zpkSystemGetEnvironment(system, &environment) == ZPK_OK && environment.wNumCodecClasses == 3);

    ZPK_CODEC_CLASS codec = {0};
    uint32_t classId = 0;
    CHECK(zpkCodecGetClassInfo(system, 0, &codec) == ZPK_OK && codec.wSamplesPerFrame == frameSamples);
    CHECK(GetCodecClassIDFromCodec4CC(system, codec.dwCodec4CC, &classId) == ZPK_OK && classId == codec.dwClassID);
    return classId;
}

static void compress(SONDREL_DATA request, const int16_t* speech)
{
    request.dwInputType = ZELTYPE_LOCATION_BUFFER | ZELTYPE_FORMAT_RAW;
    request.lpInputLocation = speech;
    request.dwInputSize = samples * sizeof *speech;
    request.dwInputSamplingRate = 8000;
    request.wInputBytesPerSample = SONDREL_SAMPLE_SIZE_16BIT;
    request.dwOutputType = ZELTYPE_LOCATION_FUNCTION | ZELTYPE_FORMAT_RAW | ZELTYPE_QUALIFIER_ZEL;
    request.lpOutputLocation = (void*)(uintptr_t)collect;
    request.lpStatusCallback = countFrames;
    CHECK(cmpQuistelCompress(&request) == ZPK_OK);
    CHECK(framesHeard == frames);
}

static void decompress(SONDREL_DATA request, int16_t* speech)
{
    request.dwInputType = ZELTYPE_LOCATION_BUFFER | ZELTYPE_FORMAT_RAW | ZELTYPE_QUALIFIER_ZEL;
    request.lpInputLocation = coded;
    request.dwInputSize = codedSize;
    request.dwOutputType = ZELTYPE_LOCATION_BUFFER | ZELTYPE_FORMAT_RAW;
    request.lpOutputLocation = speech;
    request.dwOutputSize = samples * sizeof *speech;
    CHECK(dcmpZelInit(&request) == ZPK_OK);
    CHECK(dcmpZelConvert(&request) == ZPK_OK && request.dwOutputPosition == request.dwOutputSize);

    float warp = 0;
    CHECK(zpkUtilitySetWarpedLengthFactor(request.hZelInstance, 1.5F) == ZPK_OK);
    CHECK(zpkUtilityGetWarpedLengthFactor(request.hZelInstance, &warp) == ZPK_OK && warp == 1.5F);
    CHECK(dcmpZelFree(&request) == ZPK_OK && request.hZelInstance == NULL);
}

static void explainAnError(void)
{
    char text[ZPK_ERROR_TEXT_SIZE];
    CHECK(qsGetStringFromError(ZPKERR_WARP_TOO_SMALL, 0, text) > 0 && strstr(text, "0.200000") != NULL);
    CHECK(qsUserStringFromError(ZPKERR_ABORTED, 0, text) == 26 && strcmp(text, "The operation was aborted.") == 0);
    CHECK(zelDoINeedToUpdate(ZPKERR_FORMAT_TOO_NEW, 0) == ZPK_UPDATE_NEEDED);
}

int main(int argc, char** argv)
{
    zpk_DisableErrorBox();
    zpk_trace_SetOutputProc(0, 0);
    zpk_trace_SetLevels(0);
    CHECK(SystemCheck(0) == ZPK_OK);

    ZPK_SYSTEM_HANDLE system = NULL;
    ZPK_SYSTEM_ENVIRONMENT environment;
    ZPK_SYSTEM_PREPARE(&environment);
    environment.lpPathToPluginsFolder = argc > 1 ? argv[1] : NULL;
    environment.wOnlyPluginsFolder = 1;
    CHECK(zpkSystemInitialize(&system, &environment) == ZPK_OK);

    int16_t spoken[samples];
    int16_t heard[samples] = {0};
    for (int i = 0; i < samples; ++i)
        spoken[i] = (int16_t)(i * 37 - 9000);
    const SONDREL_DATA request = {
        .wSizeOfSondrelData = sizeof request, .hZPK = system, .dwCodecClassID = findCodec(system)};
    compress(request, spoken);
    decompress(request, heard);
    CHECK(memcmp(spoken, heard, sizeof spoken) == 0);

    explainAnError();
    CHECK(zpkSystemCleanup(&system) == ZPK_OK && system == NULL);
    return failures != 0;
}
