/* The speech toolkit, zpk32161: compresses, decompresses, records and plays speech. Valid as C99 and as C++.
 *
 *     SONDREL_DATA request = {sizeof request};
 *     request.dwInputType = ZELTYPE_LOCATION_FILE | ZELTYPE_FORMAT_WAVE;
 *     request.lpInputLocation = "speech.wav";
 *     request.dwOutputType = ZELTYPE_LOCATION_FILE | ZELTYPE_FORMAT_WAVE | ZELTYPE_QUALIFIER_ZEL;
 *     request.lpOutputLocation = "compressed.wav";
 *     request.dwCodecClassID = 0x01000013;
 *
 *     char text[ZPK_ERROR_TEXT_SIZE];
 *     uint16_t code = cmpQuistelCompress(&request);
 *     if (code != ZPK_OK && qsGetStringFromError(code, request.dwSecondaryReturnCode, text))
 *         fputs(text, stderr);
 *
 * The codecs are plug-ins (see zpk_plugin.h). A system holds the loaded plug-ins; a request is one piece of work,
 * described by a SONDREL_DATA block. Unless it says otherwise, a function returns ZPK_OK or a code of zpk_errors.h,
 * does all its work before it returns, and keeps no pointer that it is given. The toolkit has no threads of its own:
 * callbacks run on the thread that made the call. Different threads may run different requests on one system.
 *
 * Records are packed to 2-byte boundaries. The offsets asserted at the end hold on 32-bit Windows; elsewhere the order
 * of the fields is the same and pointers have their natural size.
 */
#ifndef ZPK_H
#define ZPK_H

#include "zpk_errors.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#ifdef _WIN32
#define ZPK_CALL __stdcall
#define ZPK_CDECL __cdecl
#else
#define ZPK_CALL
#define ZPK_CDECL
#endif

#ifdef __cplusplus
extern "C" {
#endif

#pragma pack(push, 2)

typedef struct ZPK_SYSTEM* ZPK_SYSTEM_HANDLE;
typedef struct ZEL_INSTANCE* ZEL_INSTANCE_HANDLE;
typedef struct SONDREL_DATA SONDREL_DATA;

/* ---- Systems ---- */

#define ZPK_VERSION 0x00010006u /* major and minor, 16 bits each */
#define ZPK_COMPATIBILITY 0x00010000u
#define ZPK_SCAN_DEFAULT_FOLDERS 3

typedef struct ZPK_SYSTEM_ENVIRONMENT {
    uint32_t dwSize; /* these three are set by ZPK_SYSTEM_PREPARE */
    uint32_t dwCallerVersion;
    uint32_t dwCallerCompatibility;
    void* lpReserved;
    const char* lpPathToPluginsFolder; /* scanned before the default folders; may be NULL, not "" (194) */
    uint16_t wOnlyPluginsFolder;       /* nonzero: scan no other */
    uint16_t wScanMode;                /* has no effect; becomes ZPK_SCAN_DEFAULT_FOLDERS when no folder is named */
    uint32_t dwVersion;                /* out, like the rest */
    uint32_t dwCompatibility;
    uint16_t wNumCodecClasses;
    char szDescription[64];
} ZPK_SYSTEM_ENVIRONMENT;

/* Clears the record that the argument points to, and fills in its size and this header's version. */
#define ZPK_SYSTEM_PREPARE(lpEnvironment)                                                                              \
    (memset((lpEnvironment), 0, sizeof(ZPK_SYSTEM_ENVIRONMENT)),                                                       \
     (lpEnvironment)->dwSize = sizeof(ZPK_SYSTEM_ENVIRONMENT), (lpEnvironment)->dwCallerVersion = ZPK_VERSION,         \
     (void)((lpEnvironment)->dwCallerCompatibility = ZPK_COMPATIBILITY))

/* Loads the "*.sdx" plug-ins of the named folder and of the default ones: the system and Windows directories, or on
 * Linux the folder that holds this library and its "zpk" sub-folder. Finding none is not a failure, and a default
 * folder that cannot be read, or a plug-in file in one that may not be read, is passed over. A named folder that cannot
 * be listed or searched, or whose plug-ins the system cannot open for the length of their paths, gives 194; a plug-in
 * file in it that may not be read gives 536. After a failure *phSystem is NULL and there is nothing to clean up.
 * Several systems may exist side by side. */
uint16_t ZPK_CALL zpkSystemInitialize(ZPK_SYSTEM_HANDLE* phSystem, ZPK_SYSTEM_ENVIRONMENT* lpEnvironment);

/* Unloads the plug-ins and clears *phSystem. Every request on the system must have been freed first. With one left
 * open, cleanup still returns and keeps every plug-in loaded, but that request can no longer be used or freed, and the
 * messages of a playback or recording left running must not be dispatched any more. */
uint16_t ZPK_CALL zpkSystemCleanup(ZPK_SYSTEM_HANDLE* phSystem);

/* Fills the out fields of a prepared record, as zpkSystemInitialize did. */
uint16_t ZPK_CALL zpkSystemGetEnvironment(ZPK_SYSTEM_HANDLE hSystem, ZPK_SYSTEM_ENVIRONMENT* lpEnvironment);

/* ---- Codec classes. A class is one compressed format, with the encoders and decoders that know it. ---- */

typedef struct ZPK_CODEC_CLASS {
    uint32_t dwClassID;
    char szName[64];
    char szDescription[256];
    char szClassText[10];   /* the plug-in's own, like wClassWord1 and wClassWord2 */
    float fQuality;         /* higher is better */
    float fFrameDuration;   /* milliseconds */
    uint16_t wConstantRate; /* 1 if all frames have one size */
    uint32_t dwAverageBitsPerFrame;
    uint32_t dwMinBitsPerFrame;
    uint32_t dwMaxBitsPerFrame;
    uint32_t dwAverageBitRate; /* bits per second */
    uint32_t dwMinBitRate;
    uint32_t dwMaxBitRate;
    uint16_t wClassWord1;
    uint32_t dwSamplingRate;
    uint16_t wBitsPerSample;
    uint16_t wChannels;
    uint16_t wSamplesPerFrame;
    float fEncodeCost; /* lower is better; 0 without an encoder */
    uint16_t wHasVoiceActivity;
    uint16_t wHasGainControl;
    uint16_t wNumMimeonFamilies;
    uint16_t wNumMimeons;
    float fDecodeCost;
    uint16_t wHasWarp; /* each of these flags says whether the figures after it are there */
    float fMinWarp;
    float fMaxWarp;
    float fNormalWarp;
    uint16_t wHasAbsolutePitch;
    float fMinAbsolutePitch; /* hertz */
    float fMaxAbsolutePitch;
    uint16_t wHasRelativePitch;
    float fMinRelativePitch; /* semitones */
    float fMaxRelativePitch;
    float fNormalRelativePitch;
    uint32_t dwCodec4CC; /* names the codec in compressed files; first character in the lowest byte */
    uint16_t wClassWord2;
} ZPK_CODEC_CLASS;

/* Classes are numbered from 0 to wNumCodecClasses - 1, in the order of their ids. */
uint16_t ZPK_CALL zpkCodecGetClassInfo(ZPK_SYSTEM_HANDLE hSystem, uint16_t wIndex, ZPK_CODEC_CLASS* lpClass);

/* The first class with that four-character code, or 0 and ZPKERR_UNKNOWN_CODEC. */
uint16_t ZPK_CALL GetCodecClassIDFromCodec4CC(ZPK_SYSTEM_HANDLE hSystem, uint32_t dwCodec4CC, uint32_t* lpClassID);

/* ---- Describing a request ---- */

/* A type word is a qualifier, a location and a format. */
#define ZELTYPE_QUALIFIER_PCM 0x0u
#define ZELTYPE_QUALIFIER_ZEL 0x1u /* compressed speech */
#define ZELTYPE_QUALIFIER_MASK 0x1u

#define ZELTYPE_LOCATION_FILE 0x100u     /* the location is a file name */
#define ZELTYPE_LOCATION_BUFFER 0x200u   /* an address; coded frames need a size below 65534 bytes */
#define ZELTYPE_LOCATION_SOUND 0x400u    /* the default sound device; there is no location */
#define ZELTYPE_LOCATION_FUNCTION 0x800u /* a ZelStreamFunction; WAV or raw only */
#define ZELTYPE_LOCATION_STREAM 0x1100u  /* raw coded frames in buffers; a header in the first names the class */
#define ZELTYPE_LOCATION_MASK 0xFF00u

/* An input file or buffer without a format is recognised by its first bytes, and its type word is then completed. That
 * takes the PCM qualifier, as in ZELTYPE_LOCATION_BUFFER alone: one that names compressed speech, such as
 * ZELTYPE_LOCATION_BUFFER | ZELTYPE_QUALIFIER_ZEL, must name its format too, or gives ZPKERR_INPUT_TYPE. */
#define ZELTYPE_FORMAT_WAVE 0x10000u
#define ZELTYPE_FORMAT_RAW 0x20000u  /* no header; PCM is little-endian, and unsigned if it has 8 bits */
#define ZELTYPE_FORMAT_AIFF 0x30000u /* PCM only; written as AIFF-C */
#define ZELTYPE_FORMAT_MASK 0xF0000u

/* The output types of utilGetFileInfo and utilGetVersionInfo. */
#define ZELTYPE_INFO_FILE 0x10000000u
#define ZELTYPE_INFO_VERSION 0x20000000u

/* Bytes per sample. Except for playback, 8 and 16 are understood too. */
#define SONDREL_SAMPLE_SIZE_8BIT 1
#define SONDREL_SAMPLE_SIZE_16BIT 2

#define ZPK_PITCH_RELATIVE 0
#define ZPK_PITCH_ABSOLUTE 1

#define MIN_RELATIVE_PITCH (-24.0f)
#define MAX_RELATIVE_PITCH 24.0f
#define MIN_ABSOLUTE_PITCH 70.0f
#define MAX_ABSOLUTE_PITCH 400.0f
#define MIN_WARPED_LENGTH_FACTOR 0.2f
#define MAX_WARPED_LENGTH_FACTOR 5.0f

enum {
    ZELSTATUS_PLAYBACK_ERROR = 10, /* zpkUtilityGetErrorInfo has the details */
    ZELSTATUS_COMPRESS_START = 11,
    ZELSTATUS_COMPRESS_END = 12,
    ZELSTATUS_DECOMPRESS_START = 13,
    ZELSTATUS_DECOMPRESS_END = 14,
    ZELSTATUS_PLAY_START = 15,
    ZELSTATUS_PLAY_END = 16,   /* like the other ENDs, the last status: the request is being freed */
    ZELSTATUS_FRAME_DONE = 19, /* before a frame is decoded, and after one is encoded */
    ZELSTATUS_RECORD_START = 20,
    ZELSTATUS_RECORD_END = 21,
    ZELSTATUS_RECORD_ERROR = 22,
    ZELSTATUS_PLAY_DONE = 23 /* the sound has ended, or was stopped */
    /* ZPKERR_PLAY_WRITE comes as a status when the device fails during playback. */
};

/* Hears of a request's progress. A nonzero result stops the request with ZPKERR_ABORTED. The callback may change the
 * block's pitch and warp fields, and call the zpkUtility, zpkMimeon, zpkSound and attribute functions. It must not
 * convert on, or free, the request that called it. The block is still in use when the last status comes. */
typedef uint16_t(ZPK_CALL* ZelStatusCallback)(uint32_t dwReserved, uint32_t dwStatus, SONDREL_DATA* lpSondrelData);

enum {
    /* An input function delivers its first bytes, which hold the whole header. An output function is shown the header,
     * takes as much of its beginning as it likes, and sets dwLength to the bytes that it leaves: 0 if it took all. The
     * bytes left begin the first write. */
    ZELSTREAM_OPEN = 40,
    ZELSTREAM_READ = 41,
    ZELSTREAM_WRITE = 42,
    ZELSTREAM_CLOSE = 43
};

typedef struct ZEL_STREAM_BLOCK {
    uint16_t wSize;
    uint16_t wReserved;
    void* lpData;      /* the toolkit's, for the length of the call */
    uint32_t dwLength; /* the bytes to write; or the room to read into, which becomes the bytes delivered */
    uintptr_t dwUser;  /* what the function leaves here at ZELSTREAM_OPEN comes back with every later message */
    SONDREL_DATA* lpSondrelData;
} ZEL_STREAM_BLOCK;

/* Supplies input or takes output, piece by piece. A nonzero answer to ZELSTREAM_READ ends the input, except that
 * ZPKERR_PAUSED makes the call in progress return that code. Any other nonzero answer gives ZPKERR_STOPPED. A function
 * that refuses its ZELSTREAM_OPEN, or a ZELSTREAM_WRITE, is then sent nothing but ZELSTREAM_CLOSE, with dwUser 0 after
 * a refused open; the bytes of a refused write are dropped, not offered again. It may call what a status callback
 * may. */
typedef uint16_t(ZPK_CALL* ZelStreamFunction)(uint32_t dwReserved, uint32_t dwMessage, ZEL_STREAM_BLOCK* lpBlock);

enum { ZELMARKER_DECOMPRESS = 1, ZELMARKER_COMPRESS = 2 };

/* The stretch of a compressed file to decode. Offsets count from the first coded byte. */
typedef struct ZEL_DECOMPRESS_MARKER {
    uint32_t dwType; /* ZELMARKER_DECOMPRESS */
    uint32_t dwSizeOf;
    uint8_t bPartialByte; /* the bits of the first byte that belong to earlier frames */
    uint8_t bReserved[3];
    uint32_t dwStartByte;
    uint32_t dwReserved;
    uint32_t dwEndByte;
} ZEL_DECOMPRESS_MARKER;

/* Makes a compression read what follows the samples of a WAV file: cue points, labels and INFO items. */
typedef struct ZEL_COMPRESS_MARKER {
    uint32_t dwType; /* ZELMARKER_COMPRESS */
    uint32_t dwSizeOf;
    uint32_t dwReserved;
} ZEL_COMPRESS_MARKER;

enum {
    ZELINFO_FREE = 0, /* takes any item that the input has */
    ZELINFO_ARCHIVAL_LOCATION = 1,
    ZELINFO_COPYRIGHT = 2,
    ZELINFO_NAME = 3,
    ZELINFO_SOFTWARE = 4,
    ZELINFO_ENGINEER = 5,
    ZELINFO_COMMENT = 6
};

#define ZELINFO_FROM_INPUT (-1)

/* A text of a WAV file's INFO list. Items are filled from the input, and those with a text are written out. The header
 * is written again when the output is closed: if their lengths or dwMimeonSize have changed its size by then, that
 * fails with ZPKERR_OUTPUT_TOO_SMALL. */
typedef struct ZEL_INFO_ITEM {
    uint32_t dwID;   /* ZELINFO_NAME and so on, or a four-character code */
    int32_t lLength; /* bytes of text, or ZELINFO_FROM_INPUT */
    char szText[256];
} ZEL_INFO_ITEM;

/* Start with all zeros but the size. The block, and all that it points to, is the host's, and must stay where it is
 * while hZelInstance is not NULL. A system that a request starts for itself ends with that request, so its hZPK must
 * not be copied into another block. */
struct SONDREL_DATA {
    uint16_t wSizeOfSondrelData;
    ZPK_SYSTEM_HANDLE hZPK; /* NULL: the request starts a system of its own, on the default folders */
    uint8_t bReserved1[6];
    ZelStatusCallback lpStatusCallback; /* may be NULL; read once, when the request is set up */

    uint32_t dwInputType;
    const void* lpInputLocation;
    uint32_t dwInputSize;      /* of a buffer; in a one-shot call 0 means as long as its header says */
    uint32_t dwInputPosition;  /* in and out: bytes of the buffer consumed */
    uint8_t bInputPartialByte; /* in and out: bits consumed of the coded byte at that position */
    uint8_t bReserved2;
    uint32_t dwInputSamplingRate;  /* raw PCM and recording */
    uint16_t wInputBytesPerSample; /* raw PCM only, which needs it */
    uint16_t wInputChannels;       /* raw PCM; 0 becomes 1 */

    uint32_t dwOutputType;
    void* lpOutputLocation;
    uint32_t dwOutputSize;      /* of a buffer */
    uint32_t dwOutputPosition;  /* in and out: bytes in the buffer */
    uint8_t bOutputPartialByte; /* in and out: bits filled of the coded byte at that position */
    uint8_t bReserved3;
    uint32_t dwOutputSamplingRate; /* PCM; in these three 0 means the codec's */
    uint16_t wOutputBytesPerSample;
    uint16_t wOutputChannels; /* must be the codec's */

    /* Decompression only; they are read again before each frame. Their limits are checked only if dwInputType names
     * compressed speech. With an input that is recognised by its first bytes, a value out of range is not refused but
     * handed to the codec and the voice effect, which apply what they can and play the rest at normal speed or pitch:
     * with the delivered plug-ins, a relative pitch of more than 24 but less than 25 semitones either way is cut to 24
     * and applied, and so is an absolute one from the codec's lowest pitch (50 Hz) up to 70 Hz; any other value out of
     * range has no effect. */
    uint16_t wPitchMode;       /* which of the next two applies: ZPK_PITCH_RELATIVE or ZPK_PITCH_ABSOLUTE */
    float fRelativePitch;      /* semitones; the fraction is dropped */
    float fAbsolutePitch;      /* hertz */
    float fWarpedLengthFactor; /* 2 is half as fast; 0 becomes 1 */

    const void* lpMimeon; /* compression: a voice effect from zpkMimeonGetMimeonData, or NULL */
    uint32_t dwMimeonSize;

    uint32_t dwSecondaryReturnCode;   /* out: the detail of a failure, or the value that stopped the request */
    ZEL_INSTANCE_HANDLE hZelInstance; /* out: the request, from its set-up until it is freed */
    uint32_t dwInputRemaining;        /* out: bytes still to process */
    uint32_t dwStatusCode;            /* out: the last status */

    uint32_t dwCodecClassID;        /* for compression, and for decompression of raw frames; otherwise 0 */
    uint32_t dwCompressionSettings; /* an older place for a compression's class id */
    const void* lpMarker;           /* a ZEL_COMPRESS_MARKER or a ZEL_DECOMPRESS_MARKER, or NULL; file input only */
    ZEL_INFO_ITEM* lpInfoItems;
    uint16_t wNumInfoItems;
};

/* ---- Compression and decompression ---- */

/* A whole request in one call. An output buffer that is too small gives ZPKERR_OUTPUT_FULL. An output file is deleted
 * after a failure. */
uint16_t ZPK_CALL cmpQuistelCompress(SONDREL_DATA* lpSondrelData);
uint16_t ZPK_CALL dcmpQuistelDecompress(SONDREL_DATA* lpSondrelData);

/* A request in pieces. Init reads and writes the headers. If it leaves hZelInstance set, as it may after a failure too,
 * Free must follow. A compression from a file also primes the codec in Init, and the first coded frame must fit in the
 * first output buffer after the header: with the delivered vocoder 81 bytes for WAV (a 74-byte header and a frame of
 * 54 bits), 7 for raw frames. With less, Init gives ZPKERR_OUTPUT_FULL, or ZPKERR_OUTPUT_TOO_SMALL if not even the
 * header fits. */
uint16_t ZPK_CALL cmpZelInit(SONDREL_DATA* lpSondrelData);
uint16_t ZPK_CALL dcmpZelInit(SONDREL_DATA* lpSondrelData);

/* Works on the buffers that the block now names, from their positions, until the input has no whole frame left or the
 * output has no room for one; both are successes, and the positions tell which it was. Bytes that were not consumed,
 * and a partly filled output byte, must begin the next buffer. Once the input of a compression from a file has ended,
 * the frames that the codec still holds come out of these calls too: call until one adds nothing. */
uint16_t ZPK_CALL cmpZelConvert(SONDREL_DATA* lpSondrelData);
uint16_t ZPK_CALL dcmpZelConvert(SONDREL_DATA* lpSondrelData);

/* Completes the output, in the buffers that the block now names, and frees the request even if that fails. A WAV or
 * AIFF header written into a buffer is completed there, so the block names that first buffer again, with the position
 * and partial byte that its last Convert left; its lengths then count the output of every buffer. The position moves
 * only if the output ends in that buffer: a partly filled byte that the host carried on belongs to the later buffer.
 * A host that has named a later buffer ends the output with a zero byte if all that it has kept comes to an odd number
 * of bytes; the lengths count that byte, as a one-shot call's output ends with one. */
uint16_t ZPK_CALL cmpZelFree(SONDREL_DATA* lpSondrelData);
uint16_t ZPK_CALL dcmpZelFree(SONDREL_DATA* lpSondrelData);

/* Other names for the one-shot calls. The type words alone decide what happens. */
uint16_t ZPK_CALL cmpFileToZelFile(SONDREL_DATA* lpSondrelData);
uint16_t ZPK_CALL cmpFileToZelBuffer(SONDREL_DATA* lpSondrelData);
uint16_t ZPK_CALL cmpBufferToZelFile(SONDREL_DATA* lpSondrelData);
uint16_t ZPK_CALL dcmpZelFileToFile(SONDREL_DATA* lpSondrelData);
uint16_t ZPK_CALL dcmpZelFileToBuffer(SONDREL_DATA* lpSondrelData);
uint16_t ZPK_CALL dcmpZelBufferToFile(SONDREL_DATA* lpSondrelData);

/* ---- Playback and recording ----
 *
 * These return at once. The work is done, and the status callback runs, while the calling thread dispatches messages:
 * in its message loop on Windows, in zpkDispatchMessages on Linux. The request belongs to that thread.
 * A callback may dispatch messages, as a message box does; the sound gets no further buffers until it returns. */

/* Plays compressed input, to ZELTYPE_LOCATION_SOUND, at the codec's own rate and sample size. ZELSTATUS_PLAY_DONE
 * marks the end. A request that this call sets up then frees itself; one from dcmpZelInit waits for dcmpZelFree. After
 * a failure, call dcmpZelFree if hZelInstance is set. dcmpZelFree also ends a playback early. A stop from the
 * callback while the first buffers are being filled gives ZPKERR_INCOMPLETE. */
uint16_t ZPK_CALL dcmpQuistelPlay(SONDREL_DATA* lpSondrelData);
uint16_t ZPK_CALL dcmpPlayZelFile(SONDREL_DATA* lpSondrelData);
uint16_t ZPK_CALL dcmpPlayZelBuffer(SONDREL_DATA* lpSondrelData);

/* For playback only. After a stop the request ends as above, with the next messages. One that dcmpQuistelPlay set up
 * hears ZELSTATUS_PLAY_DONE once. One from dcmpZelInit hears it for each buffer that the device gives back, which is
 * each buffer that was queued, or once if the device had not opened yet. A stop from the status callback while a buffer
 * is being filled, by its nonzero result or by zpkSoundStop, ends either kind with one ZELSTATUS_PLAY_DONE. A device
 * that refuses is reported to the status callback, not in the result. */
uint16_t ZPK_CALL zpkSoundStop(ZEL_INSTANCE_HANDLE hInstance);
uint16_t ZPK_CALL zpkSoundPause(ZEL_INSTANCE_HANDLE hInstance);
uint16_t ZPK_CALL zpkSoundResume(ZEL_INSTANCE_HANDLE hInstance);

/* Compresses mono sound from ZELTYPE_LOCATION_SOUND, at dwInputSamplingRate or else 8000 Hz, until the status callback
 * returns nonzero, the output buffer is full or something fails. The request then frees itself. A callback that
 * returns ZPKERR_STOPPED has the output file deleted; with any other value it is kept. cmpZelFree abandons a recording,
 * and deletes its file. The samples have 16 bits, unless a rate is given and wInputBytesPerSample asks for 8, which
 * needs ZELTYPE_FORMAT_RAW. */
uint16_t ZPK_CALL cmpQuistelRecord(SONDREL_DATA* lpSondrelData);

/* The procedures of the toolkit's hidden windows. A host has no need to call them. */
intptr_t ZPK_CALL ZelPlayProc(void* hWindow, uint32_t dwMessage, uintptr_t wParam, intptr_t lParam);
intptr_t ZPK_CALL ZelRecordProc(void* hWindow, uint32_t dwMessage, uintptr_t wParam, intptr_t lParam);

#ifndef _WIN32
/* Feeds and drains this thread's sound devices and delivers their messages. Sleeps until there is a message or the
 * time is up, and returns the number delivered. While sound is running, call it again within a tenth of a second. */
uint32_t zpkDispatchMessages(uint32_t timeoutMs);
#endif

/* ---- Information ---- */

enum { ZPK_CONTAINER_RAW = 1, ZPK_CONTAINER_WAVE = 2, ZPK_CONTAINER_AIFF = 3 };
enum { ZPK_DATA_OTHER = 0, ZPK_DATA_PCM = 1, ZPK_DATA_COMPRESSED = 2 };
enum { ZPK_BIG_ENDIAN = 1, ZPK_LITTLE_ENDIAN = 2 };
enum { ZPK_SIGNED = 1, ZPK_UNSIGNED = 2 }; /* of 8-bit samples */

typedef struct ZPK_INPUT_INFO {
    uint16_t wContainer;
    uint16_t wDataKind;
    char szDescription[128];
    uint32_t dwSamplingRate;
    uint16_t wBitsPerSample;
    uint16_t wChannels;
    uint32_t dwBitsPerSecond;
    float fDuration; /* seconds */
    uint32_t dwHeaderBytes;
    uint32_t dwDataBytes;
    uint32_t dwTotalFrames; /* samples per channel; 0xFFFFFFFF if unknown */
    uint16_t wByteOrder;
    uint16_t wSampleEncoding;
    uint16_t wHasCodecClass;
    uint32_t dwCodecClassID;
} ZPK_INPUT_INFO;

/* Describes the input of a running request. If the block has none, its input is opened just for this. */
uint16_t ZPK_CALL zpkUtilityGetInputInfo(SONDREL_DATA* lpSondrelData, ZPK_INPUT_INFO* lpInputInfo);

typedef struct ZEL_FILE_INFO {
    uint16_t wDataKind;
    uint16_t wChannels;
    uint32_t dwBitsPerSecond;
    uint32_t dwSamplingRate;
    uint16_t wBytesPerSample;
    uint16_t wReserved;
    uint32_t dwTotalFrames;
    uint8_t bReserved[24];
} ZEL_FILE_INFO;

typedef struct ZEL_VERSION_ENTRY {
    char szVersion[64];
    char szBuild[32];
    uint32_t dwVersion;
    uint32_t dwRevision;
} ZEL_VERSION_ENTRY;

typedef struct ZEL_VERSION {
    ZEL_VERSION_ENTRY entries[6]; /* all alike */
} ZEL_VERSION;

/* The block's output is the record to fill: ZELTYPE_INFO_FILE and a ZEL_FILE_INFO that describes the block's input, or
 * ZELTYPE_INFO_VERSION and a ZEL_VERSION. dwOutputSize must be the record's size. */
uint16_t ZPK_CALL utilGetFileInfo(SONDREL_DATA* lpSondrelData);
uint16_t ZPK_CALL utilGetVersionInfo(SONDREL_DATA* lpSondrelData);

/* ---- Controls of a running request, for use between Convert calls or in the status callback ---- */

/* Decompression. The setters also store the value in the block. Warping needs a codec that has it, and pitch a
 * voice-effect plug-in; ZPK_CODEC_CLASS has the ranges. */
uint16_t ZPK_CALL zpkUtilityGetWarpedLengthFactor(ZEL_INSTANCE_HANDLE hInstance, float* lpWarpedLengthFactor);
uint16_t ZPK_CALL zpkUtilitySetWarpedLengthFactor(ZEL_INSTANCE_HANDLE hInstance, float fWarpedLengthFactor);
uint16_t ZPK_CALL zpkUtilityGetRelativePitch(ZEL_INSTANCE_HANDLE hInstance, float* lpRelativePitch);
uint16_t ZPK_CALL zpkUtilitySetRelativePitch(ZEL_INSTANCE_HANDLE hInstance, float fSemitones);
uint16_t ZPK_CALL zpkUtilityGetAbsolutePitch(ZEL_INSTANCE_HANDLE hInstance, float* lpAbsolutePitch);
uint16_t ZPK_CALL zpkUtilitySetAbsolutePitch(ZEL_INSTANCE_HANDLE hInstance, float fHertz);

/* Adds one frame of background noise, in the codec's own sample format, to the output buffer of a decompression. */
uint16_t ZPK_CALL zpkUtilityGenerateComfortNoise(SONDREL_DATA* lpSondrelData);

/* How loud the last frame was, from 0 to 255, in either direction. */
uint16_t ZPK_CALL zpkUtilityGetCurrentEnergyLevel(ZEL_INSTANCE_HANDLE hInstance, uint8_t* lpEnergyLevel);

/* Compression with a voice-activity service. The state is 0 while nobody speaks; levels run from 0 to 255; the window,
 * in the service's own unit, is how long a silence must last to end the voice. */
uint16_t ZPK_CALL zpkUtilityGetVoiceState(ZEL_INSTANCE_HANDLE hInstance, uint16_t* lpVoiceState);
uint16_t ZPK_CALL zpkUtilityGetVoiceTriggerLevel(ZEL_INSTANCE_HANDLE hInstance, uint8_t* lpTriggerLevel);
uint16_t ZPK_CALL zpkUtilitySetVoiceTriggerLevel(ZEL_INSTANCE_HANDLE hInstance, uint32_t dwTriggerLevel);
uint16_t ZPK_CALL zpkUtilityGetSilenceWindow(ZEL_INSTANCE_HANDLE hInstance, uint16_t* lpSilenceWindow);
uint16_t ZPK_CALL zpkUtilitySetSilenceWindow(ZEL_INSTANCE_HANDLE hInstance, uint32_t dwSilenceWindow);
uint16_t ZPK_CALL zpkUtilityGetAGCReferenceLevel(ZEL_INSTANCE_HANDLE hInstance, uint8_t* lpReferenceLevel);
uint16_t ZPK_CALL zpkUtilitySetAGCReferenceLevel(ZEL_INSTANCE_HANDLE hInstance, uint32_t dwReferenceLevel);

/* Where the host should move its microphone level next, on a scale from 0 to dwMaxScale, which is 255 until set. */
uint16_t ZPK_CALL zpkUtilityGetNewRecordLevel(ZEL_INSTANCE_HANDLE hInstance, uint32_t dwCurrentLevel,
                                              uint8_t* lpSuggestedRecordLevel);
uint16_t ZPK_CALL zpkUtilitySetMaxRecordScale(ZEL_INSTANCE_HANDLE hInstance, uint32_t dwMaxScale);

enum {
    ZELATTR_WARPED_LENGTH_FACTOR = 1, /* these three use fValue, which is limited to the legal range */
    ZELATTR_RELATIVE_PITCH = 2,
    ZELATTR_ABSOLUTE_PITCH = 3,
    ZELATTR_SILENCE_WINDOW = 0x80002, /* the rest use dwValue */
    ZELATTR_VOICE_TRIGGER_LEVEL = 0x80004,
    ZELATTR_VOICE_STATE = 0x80005,             /* get only */
    ZELATTR_AGC_REFERENCE_LEVEL = 0x80006,     /* get only */
    ZELATTR_AGC_REFERENCE_LEVEL_SET = 0x80007, /* set only */
    ZELATTR_INPUT_PARTIAL_BYTE = 0x80008       /* set only */
};

typedef struct ZEL_ATTRIBUTE_COMMAND {
    uint32_t dwAttribute;
    float fValue;
    uint32_t dwValue;
} ZEL_ATTRIBUTE_COMMAND;

/* The same controls by number. */
uint16_t ZPK_CALL utilQuistelGetAttribute(SONDREL_DATA* lpSondrelData, ZEL_ATTRIBUTE_COMMAND* lpCommand);
uint16_t ZPK_CALL utilQuistelSetAttribute(SONDREL_DATA* lpSondrelData, ZEL_ATTRIBUTE_COMMAND* lpCommand);

/* ---- Voice effects ("mimeons") ----
 *
 * ZPK_CODEC_CLASS has the counts. A text that fills its field has no terminator. */

typedef struct ZPK_MIMEON_FAMILY {
    char szName[44];
    char szDescription[44];
} ZPK_MIMEON_FAMILY;

typedef struct ZPK_MIMEON_INFO {
    char szName[44];
    char szDescription[256];
    uint16_t wFamilyIndex;
    uint32_t dwDataSize;
} ZPK_MIMEON_INFO;

uint16_t ZPK_CALL zpkMimeonGetFamilyInfo(ZPK_SYSTEM_HANDLE hSystem, uint16_t wFamilyIndex, uint32_t dwCodecClassID,
                                         ZPK_MIMEON_FAMILY* lpMimeonFamily);
uint16_t ZPK_CALL zpkMimeonGetMimeonInfo(ZPK_SYSTEM_HANDLE hSystem, uint16_t wMimeonIndex, uint32_t dwCodecClassID,
                                         ZPK_MIMEON_INFO* lpMimeonInfo);

/* Copies the block that names the effect. dwMimeonSize must be the effect's dwDataSize. */
uint16_t ZPK_CALL zpkMimeonGetMimeonData(ZPK_SYSTEM_HANDLE hSystem, uint16_t wMimeonIndex, uint32_t dwCodecClassID,
                                         uint32_t dwMimeonSize, void* lpMimeonData);

/* Changes the effect of a running request, from the next frame on. */
uint16_t ZPK_CALL zpkMimeonApplyMimeon(ZEL_INSTANCE_HANDLE hInstance, const void* lpMimeonData);

/* ---- Errors ---- */

#define ZPK_ERROR_TEXT_SIZE 512 /* holds every text, with its terminator */

/* A text for the developer, and one for the user. They return its length, or 0 if the buffer cannot be written to. */
int ZPK_CDECL qsGetStringFromError(uint16_t wCode, uint32_t dwSecondary, char* lpBuffer);
int ZPK_CDECL qsUserStringFromError(uint16_t wCode, uint32_t dwSecondary, char* lpBuffer);

enum { ZPK_UPDATE_UNKNOWN = 0, ZPK_UPDATE_NOT_NEEDED = 1, ZPK_UPDATE_NEEDED = 3 };

/* Whether a newer toolkit or codec would have avoided the error: one of the values above. */
uint16_t ZPK_CALL zelDoINeedToUpdate(uint16_t wCode, uint32_t dwSecondary);

enum {
    ZPK_CATEGORY_SOUND_HARDWARE = 0,
    ZPK_CATEGORY_PLUGIN = 1,
    ZPK_CATEGORY_SPECIFIC = 2, /* the code has a user text of its own */
    ZPK_CATEGORY_NO_ERROR = 3,
    ZPK_CATEGORY_PLAYBACK = 4,
    ZPK_CATEGORY_BAD_FILE = 5,
    ZPK_CATEGORY_OUT_OF_DATE = 6,
    ZPK_CATEGORY_SYSTEM = 7,
    ZPK_CATEGORY_MEMORY = 8,
    ZPK_CATEGORY_INVALID_CALL = 11,
    ZPK_CATEGORY_INTERNAL = 13,
    ZPK_CATEGORY_RECORDING = 14,
    ZPK_CATEGORY_UNKNOWN = 15 /* the code has no texts; so with ZPK_OK */
};

typedef struct ZPK_ERROR_INFO {
    uint16_t wCode;
    uint32_t dwSecondary;
    uint16_t wNeedToUpdate;
    uint16_t wCategory;
    char szDeveloperText[ZPK_ERROR_TEXT_SIZE];
    char szUserText[ZPK_ERROR_TEXT_SIZE];
} ZPK_ERROR_INFO;

/* The last failure of a request that has not been freed yet. */
uint16_t ZPK_CALL zpkUtilityGetErrorInfo(ZEL_INSTANCE_HANDLE hInstance, ZPK_ERROR_INFO* lpErrorInfo);

/* ---- Kept for hosts that call them. They do nothing: the toolkit shows no message and writes no trace. ---- */

void ZPK_CALL zpk_trace_SetOutputProc(uint32_t dwProcedure, uint32_t dwData);
void ZPK_CALL zpk_trace_SetLevels(uint32_t dwLevels);
void ZPK_CDECL zpk_DisableErrorBox(void);
uint16_t ZPK_CALL SystemCheck(uint32_t dwReserved);

#pragma pack(pop)

#ifdef __cplusplus
}
#endif

/* ---- The layout, checked by the compiler ---- */

/* clang-format off */
#define ZPK_SIZE_IS(type, size) typedef char zpk_size_of_##type[sizeof(type) == (size) ? 1 : -1];
#define ZPK_AT(offset, type, field) typedef char zpk_at_##type##_##field[offsetof(type, field) == (offset) ? 1 : -1];

ZPK_SIZE_IS(ZPK_CODEC_CLASS, 440)
ZPK_AT(4, ZPK_CODEC_CLASS, szName)                          ZPK_AT(68, ZPK_CODEC_CLASS, szDescription)
ZPK_AT(324, ZPK_CODEC_CLASS, szClassText)                   ZPK_AT(334, ZPK_CODEC_CLASS, fQuality)
ZPK_AT(338, ZPK_CODEC_CLASS, fFrameDuration)                ZPK_AT(342, ZPK_CODEC_CLASS, wConstantRate)
ZPK_AT(344, ZPK_CODEC_CLASS, dwAverageBitsPerFrame)         ZPK_AT(348, ZPK_CODEC_CLASS, dwMinBitsPerFrame)
ZPK_AT(352, ZPK_CODEC_CLASS, dwMaxBitsPerFrame)             ZPK_AT(356, ZPK_CODEC_CLASS, dwAverageBitRate)
ZPK_AT(360, ZPK_CODEC_CLASS, dwMinBitRate)                  ZPK_AT(364, ZPK_CODEC_CLASS, dwMaxBitRate)
ZPK_AT(368, ZPK_CODEC_CLASS, wClassWord1)                   ZPK_AT(370, ZPK_CODEC_CLASS, dwSamplingRate)
ZPK_AT(374, ZPK_CODEC_CLASS, wBitsPerSample)                ZPK_AT(376, ZPK_CODEC_CLASS, wChannels)
ZPK_AT(378, ZPK_CODEC_CLASS, wSamplesPerFrame)              ZPK_AT(380, ZPK_CODEC_CLASS, fEncodeCost)
ZPK_AT(384, ZPK_CODEC_CLASS, wHasVoiceActivity)             ZPK_AT(386, ZPK_CODEC_CLASS, wHasGainControl)
ZPK_AT(388, ZPK_CODEC_CLASS, wNumMimeonFamilies)            ZPK_AT(390, ZPK_CODEC_CLASS, wNumMimeons)
ZPK_AT(392, ZPK_CODEC_CLASS, fDecodeCost)                   ZPK_AT(396, ZPK_CODEC_CLASS, wHasWarp)
ZPK_AT(398, ZPK_CODEC_CLASS, fMinWarp)                      ZPK_AT(402, ZPK_CODEC_CLASS, fMaxWarp)
ZPK_AT(406, ZPK_CODEC_CLASS, fNormalWarp)                   ZPK_AT(410, ZPK_CODEC_CLASS, wHasAbsolutePitch)
ZPK_AT(412, ZPK_CODEC_CLASS, fMinAbsolutePitch)             ZPK_AT(416, ZPK_CODEC_CLASS, fMaxAbsolutePitch)
ZPK_AT(420, ZPK_CODEC_CLASS, wHasRelativePitch)             ZPK_AT(422, ZPK_CODEC_CLASS, fMinRelativePitch)
ZPK_AT(426, ZPK_CODEC_CLASS, fMaxRelativePitch)             ZPK_AT(430, ZPK_CODEC_CLASS, fNormalRelativePitch)
ZPK_AT(434, ZPK_CODEC_CLASS, dwCodec4CC)                    ZPK_AT(438, ZPK_CODEC_CLASS, wClassWord2)
ZPK_SIZE_IS(ZEL_DECOMPRESS_MARKER, 24)
ZPK_AT(4, ZEL_DECOMPRESS_MARKER, dwSizeOf)                  ZPK_AT(8, ZEL_DECOMPRESS_MARKER, bPartialByte)
ZPK_AT(12, ZEL_DECOMPRESS_MARKER, dwStartByte)              ZPK_AT(20, ZEL_DECOMPRESS_MARKER, dwEndByte)
ZPK_SIZE_IS(ZEL_COMPRESS_MARKER, 12)
ZPK_SIZE_IS(ZEL_INFO_ITEM, 264)
ZPK_AT(4, ZEL_INFO_ITEM, lLength)                           ZPK_AT(8, ZEL_INFO_ITEM, szText)
ZPK_SIZE_IS(ZPK_INPUT_INFO, 170)
ZPK_AT(2, ZPK_INPUT_INFO, wDataKind)                        ZPK_AT(4, ZPK_INPUT_INFO, szDescription)
ZPK_AT(132, ZPK_INPUT_INFO, dwSamplingRate)                 ZPK_AT(136, ZPK_INPUT_INFO, wBitsPerSample)
ZPK_AT(138, ZPK_INPUT_INFO, wChannels)                      ZPK_AT(140, ZPK_INPUT_INFO, dwBitsPerSecond)
ZPK_AT(144, ZPK_INPUT_INFO, fDuration)                      ZPK_AT(148, ZPK_INPUT_INFO, dwHeaderBytes)
ZPK_AT(152, ZPK_INPUT_INFO, dwDataBytes)                    ZPK_AT(156, ZPK_INPUT_INFO, dwTotalFrames)
ZPK_AT(160, ZPK_INPUT_INFO, wByteOrder)                     ZPK_AT(162, ZPK_INPUT_INFO, wSampleEncoding)
ZPK_AT(164, ZPK_INPUT_INFO, wHasCodecClass)                 ZPK_AT(166, ZPK_INPUT_INFO, dwCodecClassID)
ZPK_SIZE_IS(ZEL_FILE_INFO, 44)
ZPK_AT(2, ZEL_FILE_INFO, wChannels)                         ZPK_AT(4, ZEL_FILE_INFO, dwBitsPerSecond)
ZPK_AT(8, ZEL_FILE_INFO, dwSamplingRate)                    ZPK_AT(12, ZEL_FILE_INFO, wBytesPerSample)
ZPK_AT(16, ZEL_FILE_INFO, dwTotalFrames)
ZPK_SIZE_IS(ZEL_VERSION, 624)
ZPK_SIZE_IS(ZEL_VERSION_ENTRY, 104)
ZPK_AT(64, ZEL_VERSION_ENTRY, szBuild)                      ZPK_AT(96, ZEL_VERSION_ENTRY, dwVersion)
ZPK_SIZE_IS(ZEL_ATTRIBUTE_COMMAND, 12)
ZPK_AT(4, ZEL_ATTRIBUTE_COMMAND, fValue)                    ZPK_AT(8, ZEL_ATTRIBUTE_COMMAND, dwValue)
ZPK_SIZE_IS(ZPK_MIMEON_FAMILY, 88)
ZPK_AT(44, ZPK_MIMEON_FAMILY, szDescription)
ZPK_SIZE_IS(ZPK_MIMEON_INFO, 306)
ZPK_AT(44, ZPK_MIMEON_INFO, szDescription)                  ZPK_AT(300, ZPK_MIMEON_INFO, wFamilyIndex)
ZPK_AT(302, ZPK_MIMEON_INFO, dwDataSize)
ZPK_SIZE_IS(ZPK_ERROR_INFO, 1034)
ZPK_AT(2, ZPK_ERROR_INFO, dwSecondary)                      ZPK_AT(6, ZPK_ERROR_INFO, wNeedToUpdate)
ZPK_AT(8, ZPK_ERROR_INFO, wCategory)                        ZPK_AT(10, ZPK_ERROR_INFO, szDeveloperText)
ZPK_AT(522, ZPK_ERROR_INFO, szUserText)

#if UINTPTR_MAX == UINT32_MAX
ZPK_SIZE_IS(ZPK_SYSTEM_ENVIRONMENT, 98)
ZPK_AT(4, ZPK_SYSTEM_ENVIRONMENT, dwCallerVersion)          ZPK_AT(16, ZPK_SYSTEM_ENVIRONMENT, lpPathToPluginsFolder)
ZPK_AT(20, ZPK_SYSTEM_ENVIRONMENT, wOnlyPluginsFolder)      ZPK_AT(22, ZPK_SYSTEM_ENVIRONMENT, wScanMode)
ZPK_AT(24, ZPK_SYSTEM_ENVIRONMENT, dwVersion)               ZPK_AT(28, ZPK_SYSTEM_ENVIRONMENT, dwCompatibility)
ZPK_AT(32, ZPK_SYSTEM_ENVIRONMENT, wNumCodecClasses)        ZPK_AT(34, ZPK_SYSTEM_ENVIRONMENT, szDescription)
ZPK_SIZE_IS(ZEL_STREAM_BLOCK, 20)
ZPK_AT(4, ZEL_STREAM_BLOCK, lpData)                         ZPK_AT(8, ZEL_STREAM_BLOCK, dwLength)
ZPK_AT(12, ZEL_STREAM_BLOCK, dwUser)                        ZPK_AT(16, ZEL_STREAM_BLOCK, lpSondrelData)
ZPK_SIZE_IS(SONDREL_DATA, 124)
ZPK_AT(2, SONDREL_DATA, hZPK)                               ZPK_AT(12, SONDREL_DATA, lpStatusCallback)
ZPK_AT(16, SONDREL_DATA, dwInputType)                       ZPK_AT(20, SONDREL_DATA, lpInputLocation)
ZPK_AT(24, SONDREL_DATA, dwInputSize)                       ZPK_AT(28, SONDREL_DATA, dwInputPosition)
ZPK_AT(32, SONDREL_DATA, bInputPartialByte)                 ZPK_AT(34, SONDREL_DATA, dwInputSamplingRate)
ZPK_AT(38, SONDREL_DATA, wInputBytesPerSample)              ZPK_AT(40, SONDREL_DATA, wInputChannels)
ZPK_AT(42, SONDREL_DATA, dwOutputType)                      ZPK_AT(46, SONDREL_DATA, lpOutputLocation)
ZPK_AT(50, SONDREL_DATA, dwOutputSize)                      ZPK_AT(54, SONDREL_DATA, dwOutputPosition)
ZPK_AT(58, SONDREL_DATA, bOutputPartialByte)                ZPK_AT(60, SONDREL_DATA, dwOutputSamplingRate)
ZPK_AT(64, SONDREL_DATA, wOutputBytesPerSample)             ZPK_AT(66, SONDREL_DATA, wOutputChannels)
ZPK_AT(68, SONDREL_DATA, wPitchMode)                        ZPK_AT(70, SONDREL_DATA, fRelativePitch)
ZPK_AT(74, SONDREL_DATA, fAbsolutePitch)                    ZPK_AT(78, SONDREL_DATA, fWarpedLengthFactor)
ZPK_AT(82, SONDREL_DATA, lpMimeon)                          ZPK_AT(86, SONDREL_DATA, dwMimeonSize)
ZPK_AT(90, SONDREL_DATA, dwSecondaryReturnCode)             ZPK_AT(94, SONDREL_DATA, hZelInstance)
ZPK_AT(98, SONDREL_DATA, dwInputRemaining)                  ZPK_AT(102, SONDREL_DATA, dwStatusCode)
ZPK_AT(106, SONDREL_DATA, dwCodecClassID)                   ZPK_AT(110, SONDREL_DATA, dwCompressionSettings)
ZPK_AT(114, SONDREL_DATA, lpMarker)                         ZPK_AT(118, SONDREL_DATA, lpInfoItems)
ZPK_AT(122, SONDREL_DATA, wNumInfoItems)
#endif

#undef ZPK_SIZE_IS
#undef ZPK_AT
/* clang-format on */

#endif /* ZPK_H */
