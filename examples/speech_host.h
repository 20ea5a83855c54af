/* What the speech examples share: starting the toolkit, and reporting its failures. */
#ifndef SPEECH_HOST_H
#define SPEECH_HOST_H

#include <zpk.h>

#include <ctype.h>
#include <float.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef _WIN32
#include <windows.h>
#endif

enum { ExitUsage = 2 };

typedef struct Toolkit {
    ZPK_SYSTEM_HANDLE system;
    uint16_t classCount;
} Toolkit;

/* A text that names a chunk id gives it in hexadecimals and then as its four bytes, "0x52494646 [RIFF]". Bytes that
 * are not text, as when samples were taken for a header, are left to the hexadecimals. */
static inline void dropUnreadableChunkIds(char* text)
{
    for (char* id = strstr(text, " ["); id != NULL; id = strstr(id + 1, " [")) {
        const int named = id - text >= 10 && id[-10] == '0' && id[-9] == 'x';
        int readable = 1;
        for (int i = 2; i < 6; ++i)
            readable = readable && isprint((unsigned char)id[i]) && id[i] != ']';
        readable = readable && id[6] == ']';
        if (named && !readable) {
            char* end = strchr(id, ']');
            if (end != NULL)
                memmove(id, end + 1, strlen(end + 1) + 1);
        }
    }
}

/* Says whether a call succeeded. If not, prints the library's own texts: for the user, then for the developer. */
static inline int succeeded(const char* subject, uint16_t code, uint32_t secondary)
{
    char text[ZPK_ERROR_TEXT_SIZE];
    if (code == ZPK_OK)
        return 1;
    if (qsUserStringFromError(code, secondary, text) > 0)
        fprintf(stderr, "%s: %s\n", subject, text);
    if (qsGetStringFromError(code, secondary, text) > 0) {
        dropUnreadableChunkIds(text);
        fprintf(stderr, "  %s\n", text);
    }
    return 0;
}

static inline int startToolkit(Toolkit* toolkit)
{
    ZPK_SYSTEM_ENVIRONMENT environment;
    ZPK_SYSTEM_PREPARE(&environment);
#ifdef _WIN32
    /* On Windows the toolkit looks only in the system's folders by itself, and our plug-ins lie beside the program. */
    char folder[MAX_PATH] = "";
    GetModuleFileNameA(NULL, folder, MAX_PATH - 1);
    char* separator = strrchr(folder, '\\');
    if (separator != NULL) {
        *separator = '\0';
        environment.lpPathToPluginsFolder = folder;
    }
#endif
    const uint16_t code = zpkSystemInitialize(&toolkit->system, &environment);
    toolkit->classCount = environment.wNumCodecClasses;
    return succeeded("start-up", code, 0);
}

/* The class with that id, or the first one if the id is 0. */
static inline int findCodec(const Toolkit* toolkit, uint32_t classId, ZPK_CODEC_CLASS* codec)
{
    for (uint16_t index = 0; index < toolkit->classCount; ++index) {
        if (!succeeded("codec", zpkCodecGetClassInfo(toolkit->system, index, codec), 0))
            return 0;
        if (classId == 0 || codec->dwClassID == classId)
            return 1;
    }
    fputs(classId == 0 ? "No codec plug-in is installed.\n" : "That codec is not installed.\n", stderr);
    return 0;
}

/* Says whether the whole text is a finite number: "inf", "nan" and what overflows are none. */
static inline int parseNumber(const char* text, double* number)
{
    char* end = NULL;
    *number = strtod(text, &end);
    return end != text && *end == '\0' && *number >= -DBL_MAX && *number <= DBL_MAX;
}

/* Says whether the whole text is a whole number from 1 to UINT32_MAX, in decimals or in hexadecimals after "0x". */
static inline int parseCount(const char* text, uint32_t* count)
{
    const int hexadecimal = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* digits = hexadecimal ? text + 2 : text;
    char* end = NULL;
    /* strtoul would take a sign or blanks before the digits. */
    if ((hexadecimal ? !isxdigit((unsigned char)digits[0]) : !isdigit((unsigned char)digits[0])))
        return 0;
    const unsigned long long value = strtoull(digits, &end, hexadecimal ? 16 : 10);
    if (*end != '\0' || value < 1 || value > UINT32_MAX)
        return 0;
    *count = (uint32_t)value;
    return 1;
}

#endif
