/* Lists the installed codecs, with what each can do and its voice effects. */
#include "speech_host.h"

/* Walks the installed codecs by index and prints each one's rates, optional abilities and voice
   effects, grouped by family. The queries share one system handle, which main obtains before the
   walk and releases after it. The first query that fails is reported where it happens; its 0 then
   travels back up to main, so the listing stops there and the exit status is a failure. */
static const char usage[] = "Usage: speech-catalogue\n"
                            "Lists the installed codecs and their voice effects.\n";

/* Arguments for "%.*s": a text that fills its field has no terminator. */
#define FIELD(text) (int)sizeof(text), (text)

/* Prints what a request may ask for: the codec's range, within the one that the toolkit accepts in a request. */
static void printRange(const char* format, float low, float high, float lowest, float highest)
{
    printf(format, low > lowest ? low : lowest, high < highest ? high : highest);
}

static void printCodec(const ZPK_CODEC_CLASS* codec)
{
    printf("0x%08lX  %.*s\n", (unsigned long)codec->dwClassID, FIELD(codec->szName));
    printf("  %.*s\n", FIELD(codec->szDescription));
    printf("  %lu Hz, %lu bit/s, frames of %g ms\n", (unsigned long)codec->dwSamplingRate,
           (unsigned long)codec->dwAverageBitRate, codec->fFrameDuration);
    /* A warp factor is a length, the inverse of speed, so the bounds swap: a largest factor of 2
       gives a lowest speed of 1/2 = 0.5. */
    if (codec->wHasWarp)
        printRange("  speaks %g to %g times as fast\n", 1 / codec->fMaxWarp, 1 / codec->fMinWarp,
                   1 / MAX_WARPED_LENGTH_FACTOR, 1 / MIN_WARPED_LENGTH_FACTOR);
    if (codec->wHasRelativePitch)
        printRange("  moves the pitch by %g to %g semitones\n", codec->fMinRelativePitch, codec->fMaxRelativePitch,
                   MIN_RELATIVE_PITCH, MAX_RELATIVE_PITCH);
    if (codec->wHasAbsolutePitch)
        printRange("  holds the pitch at %g to %g Hz\n", codec->fMinAbsolutePitch, codec->fMaxAbsolutePitch,
                   MIN_ABSOLUTE_PITCH, MAX_ABSOLUTE_PITCH);
    if (codec->wHasVoiceActivity)
        puts("  detects voice activity");
}

static int printFamily(ZPK_SYSTEM_HANDLE system, const ZPK_CODEC_CLASS* codec, uint16_t familyIndex)
{
    ZPK_MIMEON_FAMILY family;
    if (!succeeded("family", zpkMimeonGetFamilyInfo(system, familyIndex, codec->dwClassID, &family), 0))
        return 0;
    printf("\n  %.*s: %.*s\n", FIELD(family.szName), FIELD(family.szDescription));

    /* The effects are not listed in the order of their families. */
    for (uint16_t index = 0; index < codec->wNumMimeons; ++index) {
        /* Effects are numbered across the whole codec, so each family scans them from 0 and keeps
           its own. */
        ZPK_MIMEON_INFO effect;
        if (!succeeded("effect", zpkMimeonGetMimeonInfo(system, index, codec->dwClassID, &effect), 0))
            return 0;
        /* Pads a name to 14 columns; a longer one is printed whole and shifts its description. */
        if (effect.wFamilyIndex == familyIndex)
            printf("    %-14.*s %.*s\n", FIELD(effect.szName), FIELD(effect.szDescription));
    }
    return 1;
}

static int printCatalogue(const Toolkit* toolkit)
{
    /* Not a failure: the loop below is skipped and the result is still 1. */
    if (toolkit->classCount == 0)
        puts("No codec plug-in is installed.");
    for (uint16_t index = 0; index < toolkit->classCount; ++index) {
        ZPK_CODEC_CLASS codec;
        if (!succeeded("codec", zpkCodecGetClassInfo(toolkit->system, index, &codec), 0))
            return 0;
        printCodec(&codec);
        for (uint16_t family = 0; family < codec.wNumMimeonFamilies; ++family) {
            if (!printFamily(toolkit->system, &codec, family))
                return 0;
        }
    }
    return 1;
}

int main(int argc, char** argv)
{
    if (argc > 1) {
        /* Requested help goes to stdout with success; any other argument gets the same text on
           stderr and exit status 2. */
        const int asked = strcmp(argv[1], "--help") == 0;
        fputs(usage, asked ? stdout : stderr);
        return asked ? EXIT_SUCCESS : ExitUsage;
    }

    Toolkit toolkit;
    if (!startToolkit(&toolkit))
        return EXIT_FAILURE;
    const int done = printCatalogue(&toolkit);
    /* Runs after a failed listing too, hence the result is held in done. */
    zpkSystemCleanup(&toolkit.system);
    return done ? EXIT_SUCCESS : EXIT_FAILURE;
}
