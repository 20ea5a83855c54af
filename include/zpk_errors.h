/* The codes that the speech toolkit's functions return. Included by zpk.h.
 *
 * qsGetStringFromError explains each. A code from 9000 up, as a result of zpkSystemInitialize or as a secondary code,
 * comes from the plug-in host; one from 6000 to 6999 comes from a plug-in.
 */
#ifndef ZPK_ERRORS_H
#define ZPK_ERRORS_H

#include <stdint.h>

#define ZPK_OK ((uint16_t)0)

/* Signals of the frame loop. A host meets the first two only in dwSecondaryReturnCode. */
#define ZPKERR_NEED_INPUT ((uint16_t)91)    /* the codec needs more input */
#define ZPKERR_NEED_OUTPUT ((uint16_t)92)   /* the output cannot take another frame */
#define ZPKERR_STOPPED ((uint16_t)93)       /* a stream function failed, or zpkSoundStop was called */
#define ZPKERR_PAUSED ((uint16_t)94)        /* the input function paused the run */
#define ZPKERR_END_OF_INPUT ((uint16_t)221) /* internal: a normal end */
#define ZPKERR_OUTPUT_FULL ((uint16_t)238)  /* the host's output buffer is full */
#define ZPKERR_ABORTED ((uint16_t)514)      /* the status callback asked to stop; secondary: its result */

/* The parameter block */
#define ZPKERR_NOT_COMPRESSED ((uint16_t)103) /* playback of PCM input */
#define ZPKERR_NULL_BLOCK ((uint16_t)105)
#define ZPKERR_BLOCK_SIZE ((uint16_t)106)
#define ZPKERR_NULL_FILE_INFO ((uint16_t)107)
#define ZPKERR_FILE_INFO_SIZE ((uint16_t)108)
#define ZPKERR_NULL_VERSION ((uint16_t)109)
#define ZPKERR_VERSION_SIZE ((uint16_t)110)
#define ZPKERR_INPUT_TYPE ((uint16_t)114)
#define ZPKERR_OUTPUT_TYPE ((uint16_t)115)
#define ZPKERR_WARP_TOO_LARGE ((uint16_t)119)
#define ZPKERR_WARP_TOO_SMALL ((uint16_t)120)
#define ZPKERR_ABSOLUTE_PITCH_TOO_HIGH ((uint16_t)121)
#define ZPKERR_ABSOLUTE_PITCH_TOO_LOW ((uint16_t)122)
#define ZPKERR_RELATIVE_PITCH_TOO_HIGH ((uint16_t)123)
#define ZPKERR_RELATIVE_PITCH_TOO_LOW ((uint16_t)124)
#define ZPKERR_INPUT_SAMPLE_SIZE ((uint16_t)126)
#define ZPKERR_OUTPUT_SAMPLE_SIZE ((uint16_t)127)
#define ZPKERR_MARKER_TYPE ((uint16_t)134)
#define ZPKERR_RAW_NEEDS_SAMPLE_SIZE ((uint16_t)135)
#define ZPKERR_SAMPLE_SIZE_WITH_HEADER ((uint16_t)148)
#define ZPKERR_SAMPLE_SIZE_WITH_ZEL ((uint16_t)150)
#define ZPKERR_CONTROLS_IN_COMPRESSION ((uint16_t)152)
#define ZPKERR_MARKER_SIZE ((uint16_t)154)
#define ZPKERR_BLOCK_IN_USE ((uint16_t)162)
#define ZPKERR_OUTPUT_NOT_SOUND ((uint16_t)163)
#define ZPKERR_OUTPUT_IS_SOUND ((uint16_t)164)
#define ZPKERR_CLASS_NOT_WANTED ((uint16_t)170)
#define ZPKERR_CLASS_AND_SETTINGS ((uint16_t)173)
#define ZPKERR_NO_CLASS ((uint16_t)174) /* compression */
#define ZPKERR_CODEC_NOT_COMPATIBLE ((uint16_t)175)
#define ZPKERR_OUTPUT_LOCATION ((uint16_t)176)
#define ZPKERR_OUTPUT_TOO_SMALL ((uint16_t)177)
#define ZPKERR_RAW_NEEDS_CLASS ((uint16_t)178) /* decompression */
#define ZPKERR_NOISE_NEEDS_BUFFER ((uint16_t)199)
#define ZPKERR_INPUT_FORMAT ((uint16_t)302)
#define ZPKERR_INPUT_TOO_SMALL ((uint16_t)512)
#define ZPKERR_BUFFER_TOO_LARGE ((uint16_t)559) /* coded frames must be in a buffer of less than 65534 bytes */
#define ZPKERR_NOISE_BUFFER ((uint16_t)801)
#define ZPKERR_INPUT_SIZE ((uint16_t)802)  /* zero, or less than the position */
#define ZPKERR_OUTPUT_SIZE ((uint16_t)803) /* likewise */
#define ZPKERR_ALREADY_COMPRESSED ((uint16_t)813)
#define ZPKERR_NOT_PLAYBACK ((uint16_t)815)
#define ZPKERR_NOT_A_FILE ((uint16_t)1003)

/* Handles and other arguments */
#define ZPKERR_UNKNOWN_ATTRIBUTE ((uint16_t)129)
#define ZPKERR_NULL_INPUT_INFO ((uint16_t)179)
#define ZPKERR_BAD_SYSTEM ((uint16_t)181)
#define ZPKERR_NULL_SYSTEM ((uint16_t)185)
#define ZPKERR_NULL_ENVIRONMENT ((uint16_t)186)
#define ZPKERR_ENVIRONMENT_SIZE ((uint16_t)187)
#define ZPKERR_CLASS_INDEX ((uint16_t)188)
#define ZPKERR_CLASS_ID ((uint16_t)189)
#define ZPKERR_NULL_CLASS ((uint16_t)192)
#define ZPKERR_BAD_INSTANCE ((uint16_t)195)
#define ZPKERR_NULL_INSTANCE ((uint16_t)196)
#define ZPKERR_NULL_COMMAND ((uint16_t)197)
#define ZPKERR_NO_CODEC ((uint16_t)198)
#define ZPKERR_SYSTEM_INACCESSIBLE ((uint16_t)529)
#define ZPKERR_SYSTEM_INCOMPLETE ((uint16_t)530)
#define ZPKERR_SYSTEM_CORRUPT ((uint16_t)531)
#define ZPKERR_NO_ENCODER ((uint16_t)537)
#define ZPKERR_NO_DECODER ((uint16_t)538)
#define ZPKERR_NULL_WARP ((uint16_t)804)
#define ZPKERR_NULL_RELATIVE_PITCH ((uint16_t)805)
#define ZPKERR_NULL_ABSOLUTE_PITCH ((uint16_t)806)
#define ZPKERR_NULL_ENERGY_LEVEL ((uint16_t)807)
#define ZPKERR_NULL_VOICE_STATE ((uint16_t)808)
#define ZPKERR_NULL_TRIGGER_LEVEL ((uint16_t)809)
#define ZPKERR_NULL_SILENCE_WINDOW ((uint16_t)810)
#define ZPKERR_NULL_REFERENCE_LEVEL ((uint16_t)811)
#define ZPKERR_NULL_RECORD_LEVEL ((uint16_t)812)
#define ZPKERR_NULL_RESULT ((uint16_t)814) /* another pointer through which a result is returned */

/* Start-up */
#define ZPKERR_PLUGIN_FOLDER ((uint16_t)194)
#define ZPKERR_STARTUP_MEMORY ((uint16_t)534)
#define ZPKERR_STARTUP ((uint16_t)535)
#define ZPKERR_BAD_PLUGIN ((uint16_t)536)
#define ZPKERR_NO_PLUGIN_FOLDER ((uint16_t)816)

/* Files. The secondary code is errno, unless the text says otherwise. */
#define ZPKERR_FILE_READ ((uint16_t)222)
#define ZPKERR_FILE_WRITE ((uint16_t)223)
#define ZPKERR_OPEN_INPUT ((uint16_t)226)
#define ZPKERR_OPEN_OUTPUT ((uint16_t)227)
#define ZPKERR_CLOSE_INPUT ((uint16_t)228)
#define ZPKERR_CLOSE_OUTPUT ((uint16_t)229)
#define ZPKERR_MARKER_READ ((uint16_t)230)
#define ZPKERR_SEEK_AFTER_MARKERS ((uint16_t)232)
#define ZPKERR_SEEK_TO_MARKER ((uint16_t)233)
#define ZPKERR_SEEK_PAST_DATA ((uint16_t)237)

/* Headers */
#define ZPKERR_FORMAT_CHUNK_SIZE ((uint16_t)203)
#define ZPKERR_NOT_WAVE ((uint16_t)204)
#define ZPKERR_ZEL_HEADER_FLAG ((uint16_t)205)
#define ZPKERR_ZEL_HEADER_SIZE ((uint16_t)206)
#define ZPKERR_FORMAT_TOO_NEW ((uint16_t)239)
#define ZPKERR_BIG_ENDIAN_WAVE ((uint16_t)303)
#define ZPKERR_NOT_RIFF ((uint16_t)304)
#define ZPKERR_BAD_WAVE ((uint16_t)305)
#define ZPKERR_BAD_AIFF ((uint16_t)306)
#define ZPKERR_BAD_ZEL_HEADER ((uint16_t)307)
#define ZPKERR_ZEL_HEADER_ID ((uint16_t)308)
#define ZPKERR_UNKNOWN_CODEC ((uint16_t)310)
#define ZPKERR_WRITE_HEADER ((uint16_t)311)   /* the last output buffer is inaccessible */
#define ZPKERR_REWRITE_HEADER ((uint16_t)312) /* the last output buffer is not the one with the header */

/* Memory. The secondary code is the number of bytes asked for. */
#define ZPKERR_ALLOC_PLAY_BUFFER ((uint16_t)401)
#define ZPKERR_ALLOC_WAVE_HEADER ((uint16_t)405)
#define ZPKERR_ALLOC_INPUT_VARS ((uint16_t)408)
#define ZPKERR_ALLOC_OUTPUT_VARS ((uint16_t)409)
#define ZPKERR_ALLOC_RECORD_BUFFER ((uint16_t)410)
#define ZPKERR_ALLOC_MARKER_BUFFER ((uint16_t)411)
#define ZPKERR_ALLOC_FILE ((uint16_t)412)
#define ZPKERR_ALLOC_READ_BUFFER ((uint16_t)414)
#define ZPKERR_ALLOC_WRITE_BUFFER ((uint16_t)415)
#define ZPKERR_ALLOC_FLUSH_BUFFER ((uint16_t)416)
#define ZPKERR_ALLOC_STREAM_INPUT ((uint16_t)417)
#define ZPKERR_ALLOC_STREAM_OUTPUT ((uint16_t)418)
#define ZPKERR_ALLOC_MARKER_TABLE ((uint16_t)427)
#define ZPKERR_ALLOC_MARKER_CHUNK ((uint16_t)428)
#define ZPKERR_ALLOC_FILE_NAME ((uint16_t)430)
#define ZPKERR_ALLOC_MIMEON ((uint16_t)431)
#define ZPKERR_ALLOC_RESAMPLE_BUFFER ((uint16_t)432)
#define ZPKERR_ALLOC_WORK_BUFFER ((uint16_t)433)
#define ZPKERR_ALLOC_ENCODER ((uint16_t)434)
#define ZPKERR_ALLOC_INSTANCE ((uint16_t)435)
#define ZPKERR_ALLOC_DECODER ((uint16_t)436)
#define ZPKERR_ALLOC_LIST ((uint16_t)437)
#define ZPKERR_ALLOC_LIST_ARRAY ((uint16_t)438)

/* Codecs and their services. The secondary code is usually the service's own. */
#define ZPKERR_OUTPUT_RATE ((uint16_t)6) /* no conversion to dwOutputSamplingRate; secondary: that rate */
#define ZPKERR_RESAMPLER ((uint16_t)180) /* no conversion from the input's rate; secondary: the converter's code */
#define ZPKERR_CODEC_INIT ((uint16_t)501)
#define ZPKERR_ENCODE ((uint16_t)502)
#define ZPKERR_DECODE ((uint16_t)504)
#define ZPKERR_COMFORT_NOISE ((uint16_t)522)
#define ZPKERR_GET_WARP ((uint16_t)523)
#define ZPKERR_SET_WARP ((uint16_t)524)
#define ZPKERR_GET_RELATIVE_PITCH ((uint16_t)525)
#define ZPKERR_SET_RELATIVE_PITCH ((uint16_t)526)
#define ZPKERR_GET_ABSOLUTE_PITCH ((uint16_t)527)
#define ZPKERR_SET_ABSOLUTE_PITCH ((uint16_t)528)
#define ZPKERR_GET_ENERGY_LEVEL ((uint16_t)540)
#define ZPKERR_GET_SILENCE_WINDOW ((uint16_t)541)
#define ZPKERR_SET_SILENCE_WINDOW ((uint16_t)542)
#define ZPKERR_GET_TRIGGER_LEVEL ((uint16_t)543)
#define ZPKERR_SET_TRIGGER_LEVEL ((uint16_t)544)
#define ZPKERR_GET_VOICE_STATE ((uint16_t)545)
#define ZPKERR_GET_REFERENCE_LEVEL ((uint16_t)546)
#define ZPKERR_SET_REFERENCE_LEVEL ((uint16_t)547)
#define ZPKERR_GET_RECORD_LEVEL ((uint16_t)548)
#define ZPKERR_CHANNELS ((uint16_t)554)
#define ZPKERR_NOT_SUPPORTED ((uint16_t)556)

/* Voice effects */
#define ZPKERR_NO_MIMEON_PLUGIN ((uint16_t)608)
#define ZPKERR_SET_MIMEON ((uint16_t)609)
#define ZPKERR_MIMEON_INDEX ((uint16_t)613)
#define ZPKERR_FAMILY_INDEX ((uint16_t)614)
#define ZPKERR_MIMEON_SIZE ((uint16_t)616)
#define ZPKERR_NULL_MIMEON_FAMILY ((uint16_t)617)
#define ZPKERR_NULL_MIMEON_INFO ((uint16_t)618)
#define ZPKERR_NULL_MIMEON_DATA ((uint16_t)619)

/* Sound devices. For 505 to 510 the secondary code is the device's result. */
#define ZPKERR_PLAYBACK ((uint16_t)10)  /* secondary: the code of what failed */
#define ZPKERR_RECORDING ((uint16_t)22) /* likewise */
#define ZPKERR_CREATE_WINDOW ((uint16_t)503)
#define ZPKERR_PLAY_OPEN ((uint16_t)505)
#define ZPKERR_PREPARE_HEADER ((uint16_t)506)
#define ZPKERR_PLAY_WRITE ((uint16_t)507)
#define ZPKERR_RECORD_ADD_BUFFER ((uint16_t)508)
#define ZPKERR_RECORD_OPEN ((uint16_t)509)
#define ZPKERR_RECORD_START ((uint16_t)510)
#define ZPKERR_PLAY_RATE ((uint16_t)557)
#define ZPKERR_PLAY_SAMPLE_SIZE ((uint16_t)558)

/* Internal */
#define ZPKERR_INCOMPLETE ((uint16_t)1) /* playback stopped before it began; a marker without its label */
#define ZPKERR_NO_INPUT_MODULE ((uint16_t)2)
#define ZPKERR_NO_OUTPUT_MODULE ((uint16_t)3)
#define ZPKERR_INPUT_COMMAND ((uint16_t)116)
#define ZPKERR_OUTPUT_COMMAND ((uint16_t)117)
#define ZPKERR_BAD_OUTPUT_VARS ((uint16_t)156)
#define ZPKERR_BAD_INPUT_VARS ((uint16_t)157)
#define ZPKERR_NO_RESAMPLER ((uint16_t)539)
#define ZPKERR_NULL_DECODER ((uint16_t)549)
#define ZPKERR_BAD_DECODER ((uint16_t)550)
#define ZPKERR_HEADER_KIND ((uint16_t)551)
#define ZPKERR_NULL_ENCODER ((uint16_t)552)
#define ZPKERR_BAD_ENCODER ((uint16_t)553)
#define ZPKERR_FILE_ALREADY_OPEN ((uint16_t)4001)

#endif /* ZPK_ERRORS_H */
