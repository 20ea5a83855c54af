/* Compresses or decompresses a file in one call, and shows its progress. */
#include "speech_host.h"

static const char usage[] =
    "Usage: speech-convert compress [OPTION...] SPEECH COMPRESSED\n"
    "       speech-convert decompress [OPTION...] COMPRESSED SPEECH\n"
    "SPEECH is a mono WAV file (as input, AIFF too); COMPRESSED is a WAV file of coded frames.\n"
    "\n"
    "  --raw          COMPRESSED is bare frames, which name neither their codec nor their effect\n"
    "  --codec ID     the class to compress with or to read bare frames with (default: the first)\n"
    "  --quiet        show no progress\n"
    "Compression:\n"
    "  --effect NAME  a voice effect, such as \"Robot 1\"; speech-catalogue lists them\n"
    "Decompression:\n"
    "  --pitch N      raise the voice by N semitones, -24 to 24\n"
    "  --hertz N      hold the voice at N hertz, 70 to 400\n"
    "  --speed N      speak N times as fast, 0.2 to 5\n"
    "  --rate N       write N samples a second\n";

typedef struct Job {
    SONDREL_DATA request; /* first, so that the status callback can find the rest */
    int compress;
    int raw;
    int quiet;
    uint32_t classId;
    const char* effect;
    uint32_t totalBytes;
    int percentShown;
} Job;

static uint16_t ZPK_CALL showProgress(uint32_t reserved, uint32_t status, SONDREL_DATA* request)
{
    Job* job = (Job*)(void*)request;
    (void)reserved;
    if (status == ZELSTATUS_COMPRESS_START || status == ZELSTATUS_DECOMPRESS_START)
        job->totalBytes = request->dwInputRemaining;
    if (status == ZELSTATUS_FRAME_DONE && request->dwInputRemaining < job->totalBytes) {
        const int percent = (int)(100.0 * (job->totalBytes - request->dwInputRemaining) / job->totalBytes);
        if (percent != job->percentShown)
            fprintf(stderr, "\r%3d%%", percent);
        job->percentShown = percent;
    }
    return 0; /* anything else would stop the request */
}

/* The toolkit checks the ranges, and has the words for what is wrong. */
static int setOption(Job* job, const char* name, const char* value)
{
    double number = 0;
    if (job->compress && strcmp(name, "--effect") == 0) {
        job->effect = value;
        return 1;
    }
    if (!parseNumber(value, &number))
        return 0;
    const int isCount = number >= 1 && number <= UINT32_MAX;

    if (strcmp(name, "--codec") == 0 && isCount) {
        job->classId = (uint32_t)number;
    } else if (strcmp(name, "--rate") == 0 && isCount && !job->compress) {
        job->request.dwOutputSamplingRate = (uint32_t)number;
    } else if (strcmp(name, "--pitch") == 0) {
        job->request.fRelativePitch = (float)number;
    } else if (strcmp(name, "--hertz") == 0) {
        job->request.wPitchMode = ZPK_PITCH_ABSOLUTE;
        job->request.fAbsolutePitch = (float)number;
    } else if (strcmp(name, "--speed") == 0 && number > 0) {
        job->request.fWarpedLengthFactor = (float)(1 / number);
    } else {
        return 0;
    }
    return 1;
}

static int parseArguments(Job* job, int argc, char** argv)
{
    const int firstFile = argc - 2;
    if (firstFile < 2)
        return 0;
    job->compress = strcmp(argv[1], "compress") == 0;
    if (!job->compress && strcmp(argv[1], "decompress") != 0)
        return 0;

    for (int i = 2; i < firstFile; ++i) {
        if (strcmp(argv[i], "--raw") == 0)
            job->raw = 1;
        else if (strcmp(argv[i], "--quiet") == 0)
            job->quiet = 1;
        else if (i + 1 < firstFile && setOption(job, argv[i], argv[i + 1]))
            ++i;
        else
            return 0;
    }
    job->request.lpInputLocation = argv[firstFile];
    job->request.lpOutputLocation = argv[firstFile + 1];
    return 1;
}

/* The block that stands for the named effect, to be freed by the caller; or NULL. */
static void* loadEffect(const Toolkit* toolkit, const ZPK_CODEC_CLASS* codec, const char* name, uint32_t* size)
{
    for (uint16_t index = 0; index < codec->wNumMimeons; ++index) {
        ZPK_MIMEON_INFO effect;
        if (!succeeded(name, zpkMimeonGetMimeonInfo(toolkit->system, index, codec->dwClassID, &effect), 0))
            return NULL;
        if (strncmp(effect.szName, name, sizeof effect.szName) != 0)
            continue;

        *size = effect.dwDataSize;
        void* data = malloc(*size);
        if (succeeded(name, zpkMimeonGetMimeonData(toolkit->system, index, codec->dwClassID, *size, data), 0))
            return data;
        free(data);
        return NULL;
    }
    fprintf(stderr, "There is no voice effect \"%s\".\n", name);
    return NULL;
}

static int convert(const Toolkit* toolkit, Job* job)
{
    SONDREL_DATA* request = &job->request;
    const uint32_t compressedFile =
        ZELTYPE_LOCATION_FILE | ZELTYPE_QUALIFIER_ZEL | (job->raw ? ZELTYPE_FORMAT_RAW : ZELTYPE_FORMAT_WAVE);
    request->wSizeOfSondrelData = sizeof *request;
    request->hZPK = toolkit->system;
    request->lpStatusCallback = job->quiet ? NULL : showProgress;
    request->dwInputType = job->compress ? ZELTYPE_LOCATION_FILE : compressedFile; /* no format: the toolkit tells */
    request->dwOutputType = job->compress ? compressedFile : ZELTYPE_LOCATION_FILE | ZELTYPE_FORMAT_WAVE;

    ZPK_CODEC_CLASS codec = {0};
    if ((job->compress || job->raw) && !findCodec(toolkit, job->classId, &codec))
        return 0;
    request->dwCodecClassID = codec.dwClassID;

    uint32_t effectSize = 0;
    void* effect = NULL;
    if (job->effect != NULL) {
        effect = loadEffect(toolkit, &codec, job->effect, &effectSize);
        if (effect == NULL)
            return 0;
    }
    request->lpMimeon = effect;
    request->dwMimeonSize = effectSize;

    const uint16_t code = job->compress ? cmpQuistelCompress(request) : dcmpQuistelDecompress(request);
    free(effect);
    if (job->percentShown > 0)
        fputs(code == ZPK_OK ? "\r100%\n" : "\n", stderr);
    return succeeded(request->lpInputLocation, code, request->dwSecondaryReturnCode);
}

int main(int argc, char** argv)
{
    if (argc > 1 && strcmp(argv[argc - 1], "--help") == 0) {
        fputs(usage, stdout);
        return EXIT_SUCCESS;
    }
    Job job = {0};
    if (!parseArguments(&job, argc, argv)) {
        fputs(usage, stderr);
        return ExitUsage;
    }

    Toolkit toolkit;
    if (!startToolkit(&toolkit))
        return EXIT_FAILURE;
    const int done = convert(&toolkit, &job);
    zpkSystemCleanup(&toolkit.system);
    return done ? EXIT_SUCCESS : EXIT_FAILURE;
}
