/* Plays a compressed file, or records one with a level meter. Both run inside the program's message loop. */
#include "speech_host.h"

static const char usage[] = "Usage: speech-sound play COMPRESSED\n"
                            "       speech-sound record COMPRESSED SECONDS\n"
                            "Uses the default sound device. COMPRESSED is a WAV file as speech-convert makes it.\n";

static const uint32_t compressedFile = ZELTYPE_LOCATION_FILE | ZELTYPE_FORMAT_WAVE | ZELTYPE_QUALIFIER_ZEL;

typedef struct Job {
    SONDREL_DATA request; /* first, so that the status callback can find the rest */
    int recording;
    double framesLeft; /* to record */
    int meterShown;    /* so its line must be ended */
    int failed;
} Job;

/* Waits for the sound device, and lets the toolkit do what it asks for. */
static void dispatchMessages(void)
{
#ifdef _WIN32
    MSG message;
    if (GetMessageA(&message, NULL, 0, 0) > 0)
        DispatchMessageA(&message);
#else
    enum { timeoutMs = 1000 };
    zpkDispatchMessages(timeoutMs);
#endif
}

static void showMeter(ZEL_INSTANCE_HANDLE instance)
{
    static const char bar[] = "################################";
    enum { width = sizeof bar - 1 };
    uint8_t level = 0;
    uint16_t speaking = 0;
    zpkUtilityGetCurrentEnergyLevel(instance, &level);
    zpkUtilityGetVoiceState(instance, &speaking);
    fprintf(stderr, "\r[%-*.*s] %s", width, level * width / UINT8_MAX, bar, speaking ? "voice" : "     ");
}

static uint16_t ZPK_CALL onStatus(uint32_t reserved, uint32_t status, SONDREL_DATA* request)
{
    enum { carryOn = 0, stopAndKeep = 1 };
    Job* job = (Job*)(void*)request;
    ZPK_ERROR_INFO error;
    (void)reserved;

    switch (status) {
    case ZELSTATUS_FRAME_DONE:
        if (!job->recording)
            return carryOn;
        showMeter(request->hZelInstance);
        job->meterShown = 1;
        return --job->framesLeft > 0 ? carryOn : stopAndKeep;
    case ZELSTATUS_RECORD_END:
        if (job->meterShown)
            fputs("\n", stderr);
        return carryOn;
    case ZELSTATUS_PLAYBACK_ERROR:
    case ZELSTATUS_RECORD_ERROR:
    case ZPKERR_PLAY_WRITE:
        /* Once the sound has started, this is the only way to hear of a failure. */
        job->failed = 1;
        if (zpkUtilityGetErrorInfo(request->hZelInstance, &error) == ZPK_OK)
            succeeded("sound", error.wCode, error.dwSecondary);
        return carryOn;
    default:
        return carryOn;
    }
}

static int play(Job* job, const char* path)
{
    SONDREL_DATA* request = &job->request;
    request->dwInputType = compressedFile;
    request->lpInputLocation = path;
    request->dwOutputType = ZELTYPE_LOCATION_SOUND;

    const uint16_t code = dcmpQuistelPlay(request);
    job->failed |= !succeeded(path, code, request->dwSecondaryReturnCode);
    while (request->hZelInstance != NULL && !job->failed) /* a playback that reaches its end frees itself */
        dispatchMessages();
    if (request->hZelInstance != NULL)
        dcmpZelFree(request);
    return !job->failed;
}

/* Records for as long as a compressed file can hold, at most; the result is the program's exit status. */
static int record(const Toolkit* toolkit, Job* job, char* path, double seconds)
{
    ZPK_CODEC_CLASS codec;
    if (!findCodec(toolkit, 0, &codec))
        return EXIT_FAILURE;
    /* The sizes in a WAV file have 32 bits. */
    const double longest = codec.dwMaxBitRate > 0 ? (double)(int64_t)(UINT32_MAX * 8.0 / codec.dwMaxBitRate) : DBL_MAX;
    if (seconds > longest) {
        fprintf(stderr, "speech-sound: SECONDS must be at most %.0f with this codec, not %.15g.\n", longest, seconds);
        return ExitUsage;
    }
    job->framesLeft = seconds * codec.dwSamplingRate / codec.wSamplesPerFrame;

    SONDREL_DATA* request = &job->request;
    request->dwInputType = ZELTYPE_LOCATION_SOUND;
    request->dwOutputType = compressedFile;
    request->lpOutputLocation = path;
    request->dwCodecClassID = codec.dwClassID;

    const uint16_t code = cmpQuistelRecord(request);
    job->failed |= !succeeded(path, code, request->dwSecondaryReturnCode);
    while (request->hZelInstance != NULL && !job->failed)
        dispatchMessages();
    if (request->hZelInstance != NULL)
        cmpZelFree(request);
    return job->failed ? EXIT_FAILURE : EXIT_SUCCESS;
}

int main(int argc, char** argv)
{
    if (argc > 1 && strcmp(argv[argc - 1], "--help") == 0) {
        fputs(usage, stdout);
        return EXIT_SUCCESS;
    }
    double seconds = 0;
    Job job = {0};
    job.recording = argc == 4 && strcmp(argv[1], "record") == 0;
    if (job.recording && !(parseNumber(argv[3], &seconds) && seconds > 0)) {
        fprintf(stderr, "speech-sound: SECONDS must be a number above 0, not \"%s\".\n", argv[3]);
        return ExitUsage;
    }
    if (!job.recording && !(argc == 3 && strcmp(argv[1], "play") == 0)) {
        fputs(usage, stderr);
        return ExitUsage;
    }

    Toolkit toolkit;
    if (!startToolkit(&toolkit))
        return EXIT_FAILURE;
    job.request.wSizeOfSondrelData = sizeof job.request;
    job.request.hZPK = toolkit.system;
    job.request.lpStatusCallback = onStatus;
    int status = EXIT_SUCCESS;
    if (job.recording)
        status = record(&toolkit, &job, argv[2], seconds);
    else if (!play(&job, argv[2]))
        status = EXIT_FAILURE;
    zpkSystemCleanup(&toolkit.system);
    return status;
}
