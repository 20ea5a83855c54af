/* Compresses or decompresses a file in one call, and shows its progress. */
#include "speech_host.h"

static const char usage[] =
    "Usage: speech-convert compress [OPTION...] SPEECH COMPRESSED\n"
    "       speech-convert decompress [OPTION...] COMPRESSED SPEECH\n"
    "SPEECH is a WAV file of mono PCM of 8 or 16 bits (as input, AIFF too); COMPRESSED is a WAV file of coded frames.\n"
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
    "  --rate N       write N samples a second: the codec's own rate, or one that it converts to,\n"
    "                 such as 11025, 16000, 22050 or 44100 for a codec at 8000 Hz\n";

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

/* Says why an option will not do, which ends the parse with a usage error. */
static int refuse(const char* name, const char* value, const char* wanted)
{
    fprintf(stderr, "speech-convert: %s takes %s, not \"%s\".\n", name, wanted, value);
    return 0;
}

/* Says whether the number lies in a range of the block's, as the block's float holds it: the toolkit tests that. */
static int withinFloat(double number, float lowest, float highest)
{
    return number >= -FLT_MAX && number <= FLT_MAX && (float)number >= lowest && (float)number <= highest;
}

/* Checks each value against what the toolkit accepts in the block, so that a wrong one is a usage error here and not
 * a failure of the request. */
static int setOption(Job* job, const char* name, const char* value)
{
    static const char* const decompressionOnly[] = {"--pitch", "--hertz", "--speed", "--rate"};
    double number = 0;
    char wanted[80];

    if (strcmp(name, "--codec") == 0)
        return parseCount(value, &job->classId) || refuse(name, value, "a class id, such as 0x01000013");
    if (strcmp(name, "--effect") == 0) {
        job->effect = value;
        if (!job->compress)
            fputs("speech-convert: --effect is an option of compression only.\n", stderr);
        return job->compress;
    }
    if (job->compress) {
        for (size_t i = 0; i < sizeof decompressionOnly / sizeof *decompressionOnly; ++i) {
            if (strcmp(name, decompressionOnly[i]) == 0)
                fprintf(stderr, "speech-convert: %s is an option of decompression only.\n", name);
        }
        return 0;
    }

    if (strcmp(name, "--rate") == 0) /* which rates the codec converts to is known once the input is */
        return parseCount(value, &job->request.dwOutputSamplingRate) ||
               refuse(name, value, "a whole number of samples a second");
    if (strcmp(name, "--pitch") == 0) {
        snprintf(wanted, sizeof wanted, "a number of semitones from %g to %g", MIN_RELATIVE_PITCH, MAX_RELATIVE_PITCH);
        if (!parseNumber(value, &number) || !withinFloat(number, MIN_RELATIVE_PITCH, MAX_RELATIVE_PITCH))
            return refuse(name, value, wanted);
        job->request.fRelativePitch = (float)number;
    } else if (strcmp(name, "--hertz") == 0) {
        snprintf(wanted, sizeof wanted, "a number of hertz from %g to %g", MIN_ABSOLUTE_PITCH, MAX_ABSOLUTE_PITCH);
        if (!parseNumber(value, &number) || !withinFloat(number, MIN_ABSOLUTE_PITCH, MAX_ABSOLUTE_PITCH))
            return refuse(name, value, wanted);
        job->request.wPitchMode = ZPK_PITCH_ABSOLUTE;
        job->request.fAbsolutePitch = (float)number;
    } else if (strcmp(name, "--speed") == 0) {
        /* The block holds how much longer the speech becomes, which is one over the speed. */
        snprintf(wanted, sizeof wanted, "a number from %g to %g", 1 / MAX_WARPED_LENGTH_FACTOR,
                 1 / MIN_WARPED_LENGTH_FACTOR);
        if (!parseNumber(value, &number) || number <= 0 ||
            !withinFloat(1 / number, MIN_WARPED_LENGTH_FACTOR, MAX_WARPED_LENGTH_FACTOR))
            return refuse(name, value, wanted);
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

/* The ratios of one rate to another that the toolkit converts between: a pair of rates converts when its ratio lies
 * within a thousandth of one of these. The toolkit has no call that tells, so they are written out here. */
static const float convertibleRatios[] = {2.0f,      0.5f,       1.5f,      0.66666f,    2.75625f,  0.36281f,
                                          1.3781f,   0.7256f,    1.4f,      4.0f,        0.25f,     5.5125f,
                                          0.181406f, 0.6890625f, 1.451247f, 0.34453124f, 2.9024944f};
enum { ratioCount = sizeof convertibleRatios / sizeof *convertibleRatios };
static const double ratioTolerance = 0.001;

static int convertible(uint32_t from, uint32_t to)
{
    const float ratio = (float)((double)from / to);
    for (size_t i = 0; i < ratioCount && from != to; ++i) {
        const double difference = (double)ratio - convertibleRatios[i];
        if (difference >= -ratioTolerance && difference <= ratioTolerance)
            return 1;
    }
    return from == to;
}

/* Writes the whole rates that convert to the codec's rate, or that it converts to, as "A, B or C", lowest first. */
static void listRates(uint32_t codecRate, int toCodec, char* text, size_t size)
{
    uint32_t rates[ratioCount + 1] = {codecRate};
    size_t count = 1;
    for (size_t i = 0; i < ratioCount; ++i) {
        const double other =
            toCodec ? codecRate * (double)convertibleRatios[i] : codecRate / (double)convertibleRatios[i];
        const uint32_t rate = (uint32_t)(other + 0.5); /* to the nearest */
        if (toCodec ? convertible(rate, codecRate) : convertible(codecRate, rate))
            rates[count++] = rate;
    }
    for (size_t sorted = 1; sorted < count; ++sorted) {
        for (size_t i = sorted; i > 0 && rates[i - 1] > rates[i]; --i) {
            const uint32_t rate = rates[i];
            rates[i] = rates[i - 1];
            rates[i - 1] = rate;
        }
    }
    int used = 0;
    for (size_t i = 0; i < count && used >= 0 && (size_t)used < size; ++i) {
        const char* before = i == 0 ? "" : i + 1 == count ? " or " : ", ";
        used += snprintf(text + used, size - (size_t)used, "%s%lu", before, (unsigned long)rates[i]);
    }
}

/* Opens the input as a request would, to see what it holds. The type word comes back completed. */
static uint16_t describeInput(const Toolkit* toolkit, const char* path, uint32_t* type, ZPK_INPUT_INFO* info,
                              uint32_t* secondary)
{
    SONDREL_DATA block = {sizeof block};
    block.hZPK = toolkit->system;
    block.dwInputType = *type;
    block.lpInputLocation = path;
    const uint16_t code = zpkUtilityGetInputInfo(&block, info);
    *type = block.dwInputType;
    *secondary = block.dwSecondaryReturnCode;
    return code;
}

/* Says whether the input is PCM that the codec can take, and if so names its type in the request. */
static int checkSpeech(const Toolkit* toolkit, Job* job, const ZPK_CODEC_CLASS* codec)
{
    static const char wanted[] = "and SPEECH must be mono PCM of 8 or 16 bits";
    const char* path = job->request.lpInputLocation;
    ZPK_INPUT_INFO info;
    uint32_t type = ZELTYPE_LOCATION_FILE;
    uint32_t secondary = 0;
    const uint16_t code = describeInput(toolkit, path, &type, &info, &secondary);
    /* The toolkit takes a WAV file of anything but plain PCM for compressed speech, unless it is told that it is WAV.
     * Then it also reads extensible WAV. */
    uint32_t waveType = ZELTYPE_LOCATION_FILE | ZELTYPE_FORMAT_WAVE;
    uint32_t ignored = 0;
    if (code != ZPK_OK && describeInput(toolkit, path, &waveType, &info, &ignored) != ZPK_OK) {
        if (code != ZPKERR_INPUT_FORMAT) /* which means that it knows no container that begins as the file does */
            return succeeded(path, code, secondary);
        fprintf(stderr, "%s: it is neither a WAV nor an AIFF file.\n", path);
        return 0;
    }
    job->request.dwInputType = code == ZPK_OK ? type : waveType;

    char rates[256];
    if (info.wDataKind == ZPK_DATA_COMPRESSED) {
        fprintf(stderr, "%s: it is compressed already.\n", path);
    } else if (info.wDataKind != ZPK_DATA_PCM) {
        fprintf(stderr, "%s: its samples are not PCM, %s.\n", path, wanted);
    } else if (info.wChannels != 1 || (info.wBitsPerSample != 8 && info.wBitsPerSample != 16)) {
        fprintf(stderr, "%s: it holds %u-bit samples in %u channel%s, %s.\n", path, info.wBitsPerSample, info.wChannels,
                info.wChannels == 1 ? "" : "s", wanted);
    } else if (!convertible(info.dwSamplingRate, codec->dwSamplingRate)) {
        listRates(codec->dwSamplingRate, 1, rates, sizeof rates);
        fprintf(stderr, "%s: its rate of %lu Hz does not convert to the codec's %lu Hz, as %s Hz do.\n", path,
                (unsigned long)info.dwSamplingRate, (unsigned long)codec->dwSamplingRate, rates);
    } else {
        return 1;
    }
    return 0;
}

/* The rate of the codec that decodes the input: for bare frames the class given, else the one that the header names. */
static int findDecoderRate(const Toolkit* toolkit, const Job* job, const ZPK_CODEC_CLASS* bareCodec, uint32_t type,
                           uint32_t* rate)
{
    ZPK_CODEC_CLASS codec = *bareCodec;
    if (!job->raw) {
        ZPK_INPUT_INFO info;
        uint32_t secondary = 0;
        const char* path = job->request.lpInputLocation;
        const uint16_t code = describeInput(toolkit, path, &type, &info, &secondary);
        if (!succeeded(path, code, secondary) || !findCodec(toolkit, info.dwCodecClassID, &codec))
            return 0;
    }
    *rate = codec.dwSamplingRate;
    return 1;
}

/* Says whether the decoder's rate converts to the rate asked for; the result is the program's exit status. */
static int checkRate(const Toolkit* toolkit, const Job* job, const ZPK_CODEC_CLASS* bareCodec, uint32_t type)
{
    const uint32_t rate = job->request.dwOutputSamplingRate;
    uint32_t codecRate = 0;
    if (rate == 0)
        return EXIT_SUCCESS;
    if (!findDecoderRate(toolkit, job, bareCodec, type, &codecRate))
        return EXIT_FAILURE;
    if (convertible(codecRate, rate))
        return EXIT_SUCCESS;

    char rates[256];
    listRates(codecRate, 0, rates, sizeof rates);
    fprintf(stderr, "speech-convert: --rate takes one of %s for a codec at %lu Hz, not \"%lu\".\n", rates,
            (unsigned long)codecRate, (unsigned long)rate);
    return ExitUsage;
}

/* The toolkit's codes for a failure of the output file; every other failure is told of the input. */
static const char* failedFile(const SONDREL_DATA* request, uint16_t code)
{
    const int writing = code == ZPKERR_OPEN_OUTPUT || code == ZPKERR_FILE_WRITE || code == ZPKERR_CLOSE_OUTPUT;
    return writing ? (const char*)request->lpOutputLocation : (const char*)request->lpInputLocation;
}

/* The toolkit's texts are written for a program's author. Where the cause is plain here, a line tells the user. */
static void nameTheCause(const Toolkit* toolkit, const Job* job, uint16_t code, uint32_t secondary)
{
    const char* path = job->request.lpInputLocation;
    ZPK_INPUT_INFO info;
    uint32_t type = ZELTYPE_LOCATION_FILE;
    uint32_t ignored = 0;
    if (toolkit->classCount == 0)
        fputs("No codec plug-in is installed.\n", stderr);
    else if (code == ZPKERR_INPUT_TOO_SMALL)
        fprintf(stderr, "%s: it is too short: the codec needs %lu bytes of it before its first frame.\n", path,
                (unsigned long)secondary);
    else if (!job->compress && !job->raw && describeInput(toolkit, path, &type, &info, &ignored) == ZPK_OK &&
             info.wDataKind == ZPK_DATA_PCM)
        fprintf(stderr, "%s: it holds plain samples, not compressed speech.\n", path);
}

static long fileSize(const char* path)
{
    FILE* file = fopen(path, "rb");
    long size = -1;
    if (file != NULL && fseek(file, 0, SEEK_END) == 0)
        size = ftell(file);
    if (file != NULL)
        fclose(file);
    return size;
}

/* The toolkit decodes the frames of a file that ends before its header says, and succeeds. If not one frame is left,
 * that is no success here: says so and deletes the empty output. */
static int decodedNothingOfACutFile(const Toolkit* toolkit, const Job* job)
{
    const char* input = job->request.lpInputLocation;
    const char* output = job->request.lpOutputLocation;
    ZPK_INPUT_INFO info;
    uint32_t type = ZELTYPE_LOCATION_FILE | ZELTYPE_FORMAT_WAVE;
    uint32_t ignored = 0;
    if (job->compress || job->raw || describeInput(toolkit, output, &type, &info, &ignored) != ZPK_OK ||
        info.dwDataBytes != 0)
        return 0;
    type = ZELTYPE_LOCATION_FILE;
    if (describeInput(toolkit, input, &type, &info, &ignored) != ZPK_OK ||
        fileSize(input) >= (long)info.dwHeaderBytes + (long)info.dwDataBytes)
        return 0;
    fprintf(stderr, "%s: it ends before its header says, and holds no whole frame.\n", input);
    remove(output);
    return 1;
}

/* Runs the job; the result is the program's exit status. */
static int convert(const Toolkit* toolkit, Job* job)
{
    SONDREL_DATA* request = &job->request;
    const uint32_t compressedFile =
        ZELTYPE_LOCATION_FILE | ZELTYPE_QUALIFIER_ZEL | (job->raw ? ZELTYPE_FORMAT_RAW : ZELTYPE_FORMAT_WAVE);
    request->wSizeOfSondrelData = sizeof *request;
    request->hZPK = toolkit->system;
    request->lpStatusCallback = job->quiet ? NULL : showProgress;
    request->dwInputType = job->compress ? ZELTYPE_LOCATION_FILE : compressedFile;
    request->dwOutputType = job->compress ? compressedFile : ZELTYPE_LOCATION_FILE | ZELTYPE_FORMAT_WAVE;

    ZPK_CODEC_CLASS codec = {0};
    if ((job->compress || job->raw) && !findCodec(toolkit, job->classId, &codec))
        return EXIT_FAILURE;
    if (job->compress && !checkSpeech(toolkit, job, &codec))
        return EXIT_FAILURE;
    request->dwCodecClassID = codec.dwClassID;
    const int rateStatus = checkRate(toolkit, job, &codec, compressedFile);
    if (rateStatus != EXIT_SUCCESS)
        return rateStatus;

    uint32_t effectSize = 0;
    void* effect = NULL;
    if (job->effect != NULL) {
        effect = loadEffect(toolkit, &codec, job->effect, &effectSize);
        if (effect == NULL)
            return EXIT_FAILURE;
    }
    request->lpMimeon = effect;
    request->dwMimeonSize = effectSize;

    const uint16_t code = job->compress ? cmpQuistelCompress(request) : dcmpQuistelDecompress(request);
    free(effect);
    if (job->percentShown > 0)
        fputs(code == ZPK_OK ? "\r100%\n" : "\n", stderr);
    if (succeeded(failedFile(request, code), code, request->dwSecondaryReturnCode))
        return decodedNothingOfACutFile(toolkit, job) ? EXIT_FAILURE : EXIT_SUCCESS;
    nameTheCause(toolkit, job, code, request->dwSecondaryReturnCode);
    return EXIT_FAILURE;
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
    const int status = convert(&toolkit, &job);
    zpkSystemCleanup(&toolkit.system);
    return status;
}
