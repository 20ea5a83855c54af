/* The binary interface between the speech toolkit and its plug-ins. Valid as C99 and as C++.
 *
 * A plug-in is a shared library whose file name ends in ".sdx". It exports two functions, and through them a list of
 * services: encoders, decoders, voice-activity detectors and voice effects.
 *
 *     static const CodecDescriptor decoder = {
 *         .common = {ZPR_SERVICE_DECODER, sizeof(CodecDescriptor), sizeof(CodecServiceInfo), getInfo, getIdentify},
 *         .GetCodecTags = getTags, .CreateEncoder = noEncoder, .CreateDecoder = create, .Decode = decode, ...};
 *     static const ServiceDescriptor* const services[] = {&decoder.common};
 *
 *     uint16_t ZPR_CALL ZuvodaQuery(uint32_t host, uint32_t* version, uint16_t* count, ServiceList* list)
 *     {
 *         if (host < ZPR_INTERFACE_VERSION)
 *             return ZPRERR_INTERFACE_VERSION;
 *         *version = ZPR_INTERFACE_VERSION, *count = 1, *list = services;
 *         return ZPR_OK;
 *     }
 *     void ZPR_CALL ZuvodaUnQuery(ServiceList list) {}
 *
 * Every function uses the C calling convention. The types and the entry points below say so with ZPR_CALL; a plug-in
 * built with another default convention gives its own functions that mark too. Unless it says otherwise, a function
 * returns ZPR_OK or a failure code. A plug-in may use codes of its own; the host application sees them as the secondary
 * code of a toolkit error. Calls on one context never overlap, but different contexts may be driven from different
 * threads, so they must share nothing that changes. No operation may block or let an exception escape.
 *
 * The offsets asserted at the end hold on 32-bit Windows. Elsewhere the order of the fields is the same and pointers
 * have their natural size.
 */
#ifndef ZPK_PLUGIN_H
#define ZPK_PLUGIN_H

#include <stddef.h>
#include <stdint.h>

#ifdef _WIN32
#define ZPR_CALL __cdecl
#else
#define ZPR_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Versions and codes ---- */

#define ZPR_INTERFACE_VERSION 4        /* what the toolkit speaks; a plug-in that reports more is passed over */
#define ZPR_OLDEST_INTERFACE_VERSION 3 /* the oldest codec service that it can still drive */

enum {
    ZPR_OK = 0,
    ZPRERR_NEED_INPUT = 6155,       /* Decode: the buffer ends before the frame does. Not a failure. */
    ZPRERR_NOT_SUPPORTED = 9513,    /* the service does not have this operation */
    ZPRERR_EMPTY_SERVICE = 9514,    /* GetServiceInfo: there is no service at this index */
    ZPRERR_INTERFACE_VERSION = 9628 /* the other side speaks a version that this one cannot */
};

/* A four-character code has its first character in the lowest-addressed byte. */
#define ZPR_FOURCC(a, b, c, d) ((uint32_t)(a) | (uint32_t)(b) << 8 | (uint32_t)(c) << 16 | (uint32_t)(d) << 24)

#define ZPR_SERVICE_ENCODER ZPR_FOURCC('E', 'N', 'C', 'O') /* CodecDescriptor, CodecServiceInfo */
#define ZPR_SERVICE_DECODER ZPR_FOURCC('D', 'E', 'C', 'O') /* CodecDescriptor, CodecServiceInfo */
#define ZPR_SERVICE_VAD ZPR_FOURCC('V', 'A', 'D', 'A')     /* VadDescriptor, VadServiceInfo */
#define ZPR_SERVICE_EFFECT ZPR_FOURCC('M', 'N', 'I', 'I')  /* EffectDescriptor, EffectServiceInfo */

/* ---- Information records. The toolkit reads each once, at start-up. ---- */

enum {
    ZPR_CAN_WARP = 0x0001,          /* the decoder can change the speaking rate */
    ZPR_CAN_COMFORT_NOISE = 0x0002, /* the decoder can make comfort noise */
    ZPR_REPORTS_ENERGY = 0x0008     /* the toolkit reads the encoder's energy level after every frame */
};

/* Describes an encoder or a decoder. The services of one class read and write the same bit stream.
 *
 * When a class has several, they are tried in the order found, and one whose interface version or version text is
 * below that of an earlier one is passed over. Of the rest, a request gets the one with the highest quality. A service
 * whose sampleRate, bitsPerSample, samplesPerFrame or maxBitsPerFrame is 0 is never listed or used. */
typedef struct CodecServiceInfo {
    uint16_t interfaceVersion; /* 3 or 4 */
    char versionText[34];      /* compared byte by byte */
    uint32_t classId;
    uint32_t variantKey; /* tells the services of one class apart */
    uint16_t sampleRate; /* hertz */
    uint16_t bitsPerSample;
    uint16_t samplesPerFrame; /* per channel */
    uint16_t channels;
    uint8_t reserved1[8];
    uint32_t minBitsPerFrame;
    uint32_t averageBitsPerFrame;
    uint32_t maxBitsPerFrame;

    /* The encoder's look-ahead: its output lags its input by primingFrames * samplesPerFrame - primingSilence samples.
     * Before a file the toolkit encodes primingSilence samples of silence and drops the first primingFrames coded
     * frames; after it, it encodes that many frames of silence more. Both are 0 for an encoder that does not lag. */
    uint16_t primingFrames;
    uint16_t primingSilence;

    char description[256];
    uint16_t classWord1; /* shown to hosts as it is, like classText and classWord2 */
    uint8_t reserved2[2];
    float quality;    /* higher is better */
    float encodeCost; /* lower is better */
    float decodeCost; /* lower is better */
    uint32_t fourcc;  /* names the codec in compressed files */
    uint16_t reserved3;
    char name[64];
    char classText[10];
    uint16_t classWord2;
    uint8_t reserved4[2];
    uint16_t capabilities; /* ZPR_CAN_WARP and so on */
    uint8_t reserved5[2];
    float minWarp; /* the range of SetWarpedLengthFactor; shown to hosts as it is */
    float maxWarp;
} CodecServiceInfo;

#define ZPR_VAD_KIND 1

typedef struct VadServiceInfo {
    uint32_t kind; /* ZPR_VAD_KIND */
} VadServiceInfo;

#define ZPR_EFFECT_KIND 2

typedef struct EffectServiceInfo {
    uint16_t kind; /* ZPR_EFFECT_KIND */
    char description[256];
    char version[44];
} EffectServiceInfo;

typedef struct MimeonEffectInfo {
    char name[44];
    char description[256];
    uint32_t familyIndex;
    uint16_t dataSize; /* bytes in the block that GetEffectData hands out */
    uint16_t reserved;
} MimeonEffectInfo;

typedef struct MimeonFamilyInfo {
    char name[44];
    char description[256];
} MimeonFamilyInfo;

/* ---- Frames ----
 *
 * Coded frames follow one another without padding, so a frame may begin in the middle of a byte. A place in the stream
 * is a byte position and a partial byte: how many bits of the byte at that position, 0 to 7, belong to earlier frames.
 * Which end of a byte comes first is the codec's own affair. The toolkit carries both values, and the partly used
 * byte itself, from one buffer to the next. Fields that a request does not use are zero. */

typedef struct CodecDecodeRequest {
    int16_t* pcm;             /* room for one frame, channels interleaved */
    uint16_t samplesProduced; /* out: per channel, from 0 to samplesPerFrame */
    const uint8_t* coded;
    uint16_t sizePlusOne;
    uint16_t position;   /* in and out */
    uint8_t partialByte; /* in and out */
    uint16_t size;       /* bytes in `coded`; none beyond them may be read */
} CodecDecodeRequest;

typedef struct CodecEncodeRequest {
    const int16_t* pcm; /* one frame, channels interleaved */
    uint32_t reserved1;
    uint8_t* coded; /* has room for maxBitsPerFrame more bits */
    uint16_t sizePlusOne;
    uint16_t size; /* bytes in `coded` */
    uint16_t reserved2;
    uint16_t position;   /* in and out */
    uint8_t partialByte; /* in and out; the encoder keeps those bits, and zeroes the unused ones of its last byte */
} CodecEncodeRequest;

typedef union CodecFrameRequest {
    CodecDecodeRequest decode;
    CodecEncodeRequest encode;
} CodecFrameRequest;

/* ---- Codec contexts, and how other services reach into them ----
 *
 * A codec that wants voice effects stops at named hooks in each frame and runs the callbacks attached there, which may
 * read and write its named variables. It goes on with what they wrote, and must not trust it to be in range. The
 * 16-bit variables are constants of the codec, which may refuse to have them written. */

/* Encoder hooks and variables. */
#define ZPR_HOOK_POST_ENCODE "post encode"               /* voicing, pitch, energy and envelope are analysed */
#define ZPR_HOOK_POST_AMPLITUDES "post calc res amps rt" /* so are the residual's harmonics; quantising comes next */
#define ZPR_VAR_VOICING "pv"                             /* float, from 0 (unvoiced) to 1 (voiced) */
#define ZPR_VAR_RESIDUAL_ENERGY "resEnergy"              /* float, in the codec's own unit */
#define ZPR_VAR_LPC "lpc"                                /* float[lpc order]: a1... of A(z) = 1 + a1/z + ... */
#define ZPR_VAR_AMPLITUDES "amplitudes"                  /* float[max harmonics]; all 1 is a flat residual */
#define ZPR_VAR_LPC_ORDER "lpc order"                    /* int16_t */
#define ZPR_VAR_MAX_HARMONICS "max harmonics"            /* int16_t */
/* Variables of both sides. */
#define ZPR_VAR_PITCH "pitch" /* float: the pitch period in samples */
#define ZPR_VAR_RATE "rate"   /* int16_t: hertz */
/* Decoder hooks and variables. */
#define ZPR_HOOK_POST_UNQUANTISE "post unquan" /* a frame's parameters are unpacked, and not yet synthesised */
#define ZPR_HOOK_POST_DECODE "post decode"     /* the samples are at *context->frame, to be changed in place */
#define ZPR_VAR_MAX_PITCH "max pitch"          /* int16_t: the longest period, in samples */
#define ZPR_VAR_MIN_PITCH "min pitch"          /* int16_t: the shortest */
#define ZPR_VAR_FRAME_LENGTH "frame length"    /* uint16_t: samples at *context->frame */
#define ZPR_VAR_WRITE_FLAG "write flag"        /* uint8_t: 0 while those samples are not for output */

typedef uintptr_t CodecHandle;
typedef struct CodecHook CodecHook;
typedef struct CodecCallback CodecCallback;
typedef struct CodecVariable CodecVariable;

/* Returns 0 if it did its work and something else if it did not; the codec goes on with the frame either way. */
typedef uint16_t(ZPR_CALL* HookFunction)(void* data);

/* The Find functions return NULL for an unknown name. Functions that return a status refuse a NULL argument. */
typedef struct CodecApi {
    void* reserved1[5];
    CodecHook*(ZPR_CALL* FindHook)(CodecHandle codec, const char* name);
    void* reserved2;
    /* Takes the callback off its hook, calls its destroy function and forgets it. */
    uint16_t(ZPR_CALL* RemoveCallback)(CodecHandle codec, CodecCallback* callback);
    /* The codec calls `destroy`, which may be NULL, when the callback is removed or the context ends. After a NULL
     * result `data` is still the caller's. */
    CodecCallback*(ZPR_CALL* CreateCallback)(CodecHandle codec, const char* name, HookFunction function,
                                             HookFunction destroy, void* data);
    CodecCallback*(ZPR_CALL* FindCallback)(CodecHandle codec, const char* name);
    void* reserved3[2];
    /* The callbacks of a hook run from the lowest priority to the highest, equal ones in the order of attachment. */
    uint16_t(ZPR_CALL* AttachCallback)(CodecHook* hook, CodecCallback* callback, uint32_t priority);
    void* reserved4[3];
    void*(ZPR_CALL* GetCallbackData)(CodecCallback* callback);
    void* reserved5[9];
    CodecVariable*(ZPR_CALL* FindVariable)(CodecHandle codec, const char* name);
    uint16_t(ZPR_CALL* ReadVariable)(CodecVariable* variable, void* value);
    uint16_t(ZPR_CALL* WriteVariable)(CodecVariable* variable, const void* value);
} CodecApi;

typedef struct CodecApiBinding {
    CodecHandle handle;
    const CodecApi* api;
} CodecApiBinding;

#define ZPR_CONTEXT_MAGIC 0xFACE
#define ZPR_CONTEXT_ENCODER 10
#define ZPR_CONTEXT_DECODER 11

/* The head of an encoder or decoder. The codec allocates it, usually as the first member of its own state. Only
 * voice-activity and voice-effect services that have accepted the codec look inside; the toolkit never does. */
typedef struct CodecContext {
    uint32_t magic; /* ZPR_CONTEXT_MAGIC */
    uint8_t codecUse1[8];
    uint8_t kind; /* ZPR_CONTEXT_ENCODER or ZPR_CONTEXT_DECODER */
    uint8_t codecUse2[11];
    const CodecApiBinding* binding;
    int16_t** frame; /* decoder: where the codec keeps the address of the frame being output */
} CodecContext;

/* Tells other services which codec this is. For ZPR_IDENTIFY_CLASS it writes the class id as a uint32_t and returns
 * the codec's compatibility number, which stands for its set of hooks and variables (those above are number 20). */
typedef uint16_t(ZPR_CALL* CodecIdentifyFunction)(uint32_t query, void* answer);

#define ZPR_IDENTIFY_CLASS 1

/* ---- Service descriptors. Every slot must be filled unless its comment says otherwise. ----
 *
 * A codec service that lacks an operation is passed over as its plug-in loads, and any other service as soon as it
 * would be bound to a codec. */

/* How every descriptor begins. `index` is always the service's place in the plug-in's list. */
typedef struct ServiceDescriptor {
    uint32_t type;     /* ZPR_SERVICE_ENCODER and so on */
    uint16_t size;     /* of the whole descriptor */
    uint16_t infoSize; /* of the type's information record */
    /* Fills a zeroed record of infoSize bytes, which has room for the whole record of a type that the toolkit knows.
     * A failure other than ZPRERR_EMPTY_SERVICE fails the host's start-up. */
    uint16_t(ZPR_CALL* GetServiceInfo)(uint16_t index, void* info);
    /* Services that are not codecs return ZPRERR_NOT_SUPPORTED. */
    uint16_t(ZPR_CALL* GetIdentifyFunction)(CodecIdentifyFunction* identify);
    /* ZPR_OK if the service can work on that codec's contexts. Never called on a codec, which may leave it NULL. */
    uint16_t(ZPR_CALL* CheckCompatibility)(CodecIdentifyFunction identify);
} ServiceDescriptor;

/* For every request the toolkit calls both CreateEncoder and CreateDecoder. The one that a service does not have
 * returns ZPRERR_NOT_SUPPORTED, and the other slots of that side are then never called. */
typedef struct CodecDescriptor {
    ServiceDescriptor common;
    /* What this codec is called in files: its four-character code, and a WAV format tag that it also decodes. */
    uint16_t(ZPR_CALL* GetCodecTags)(uint32_t* fourcc, uint16_t* wavFormatTag);

    uint16_t(ZPR_CALL* CreateEncoder)(uint16_t index, CodecContext** encoder);
    /* Turns one frame of samples into one coded frame. */
    uint16_t(ZPR_CALL* Encode)(CodecContext* encoder, CodecFrameRequest* request);
    uint16_t(ZPR_CALL* DestroyEncoder)(CodecContext** encoder);
    /* How loud the last frame of an encoder or a decoder was, from 0 to 255. */
    uint16_t(ZPR_CALL* GetEnergyLevel)(CodecContext* context, uint8_t* level);

    uint16_t(ZPR_CALL* CreateDecoder)(uint16_t index, CodecContext** decoder);
    /* Produces at most one frame of samples. At a changed speaking rate a call may read input and produce nothing, or
     * the reverse, or even neither; but as many calls in a row as a frame has samples that do neither fail the
     * request. After ZPRERR_NEED_INPUT the toolkit ignores the request and offers the same bits again with more. */
    uint16_t(ZPR_CALL* Decode)(CodecContext* decoder, CodecFrameRequest* request);
    uint16_t(ZPR_CALL* DestroyDecoder)(CodecContext** decoder);
    /* Asked before each Decode. While the flag is set, Decode is called only with minBitsPerFrame bits to read. */
    uint16_t(ZPR_CALL* NeedsWholeFrame)(CodecContext* decoder, uint8_t* flag);
    /* The length of the output over that of the speech: 2 is half as fast. May be set again before every frame. */
    uint16_t(ZPR_CALL* SetWarpedLengthFactor)(CodecContext* decoder, float factor);
    uint16_t(ZPR_CALL* GetWarpedLengthFactor)(CodecContext* decoder, float* factor);
    /* Makes the next Decode, whose request holds only `pcm`, produce a frame of background noise. */
    uint16_t(ZPR_CALL* PrepareComfortNoise)(CodecContext* decoder);

    /* An interface-3 descriptor may end here. In interface 4 each of the following may be NULL. */
    void* reserved1[10];
    /* A handle that lives as long as the decoder and is freed before it. A failure only means that there is none. */
    uint16_t(ZPR_CALL* CreateExtra)(uint16_t index, void** extra, CodecContext* decoder);
    uint16_t(ZPR_CALL* FreeExtra)(void** extra);
    void* reserved2[2];
    /* Called on each new context; a failure fails the request. BeforeDestroy is called even then. */
    uint16_t(ZPR_CALL* AfterCreate)(uint16_t index, CodecContext* context);
    uint16_t(ZPR_CALL* BeforeDestroy)(CodecContext* context);
} CodecDescriptor;

/* Voice-activity detection and gain control. Each context is an encoder that the service has attached to. */
typedef struct VadDescriptor {
    ServiceDescriptor common;
    uint16_t(ZPR_CALL* AttachContext)(CodecContext* encoder);
    uint16_t(ZPR_CALL* DetachContext)(CodecContext* encoder); /* only after a successful AttachContext */
    /* How long a silence must last before the voice counts as ended, in the service's own unit. */
    uint16_t(ZPR_CALL* SetSilenceWindow)(CodecContext* encoder, uint32_t window);
    uint16_t(ZPR_CALL* GetSilenceWindow)(CodecContext* encoder, uint16_t* window);
    /* Levels run from 0 to 255. The setters get the host's value unchecked. */
    uint16_t(ZPR_CALL* SetVoiceTriggerLevel)(CodecContext* encoder, uint32_t level);
    uint16_t(ZPR_CALL* GetVoiceTriggerLevel)(CodecContext* encoder, uint8_t* level);
    uint16_t(ZPR_CALL* GetVoiceState)(CodecContext* encoder, uint16_t* state); /* 0 while nobody speaks */
    uint16_t(ZPR_CALL* SetAGCReferenceLevel)(CodecContext* encoder, uint32_t level);
    uint16_t(ZPR_CALL* GetAGCReferenceLevel)(CodecContext* encoder, uint8_t* level);
    /* The suggested change of the recording level, in units of 0.00025. The toolkit sets it to 0 after each read. */
    uint16_t(ZPR_CALL* SetRecordLevelChange)(CodecContext* encoder, int16_t change);
    uint16_t(ZPR_CALL* GetRecordLevelChange)(CodecContext* encoder, int16_t* change);
} VadDescriptor;

/* Voice effects and pitch. Each context is one that the service has attached to. */
typedef struct EffectDescriptor {
    ServiceDescriptor common;
    uint16_t(ZPR_CALL* AttachContext)(CodecContext* context); /* an encoder or a decoder */
    uint16_t(ZPR_CALL* DetachContext)(CodecContext* context); /* only after a successful AttachContext */
    uint16_t(ZPR_CALL* GetEffectCounts)(uint16_t* effects, uint16_t* families);
    uint16_t(ZPR_CALL* GetFamilyInfo)(uint16_t familyIndex, MimeonFamilyInfo* info);
    uint16_t(ZPR_CALL* GetEffectInfo)(uint16_t effectIndex, MimeonEffectInfo* info);
    /* A block that names the effect, allocated by the plug-in and given back to FreeEffectData. Copies of it are stored
     * in compressed files, so what ApplyEffect gets may hold any bytes, at any alignment. Without a block for an effect
     * whose dataSize is not 0, the host's start-up fails. */
    uint16_t(ZPR_CALL* GetEffectData)(uint16_t effectIndex, void** data);
    uint16_t(ZPR_CALL* FreeEffectData)(void* data);
    uint16_t(ZPR_CALL* ValidateEffectData)(const void* data);
    uint16_t(ZPR_CALL* ApplyEffect)(CodecContext* context, const void* data);
    uint16_t(ZPR_CALL* SetRelativePitch)(CodecContext* decoder, float semitones);
    uint16_t(ZPR_CALL* GetRelativePitch)(CodecContext* decoder, float* semitones);
    uint16_t(ZPR_CALL* SetAbsolutePitch)(CodecContext* decoder, float hertz);
    uint16_t(ZPR_CALL* GetAbsolutePitch)(CodecContext* decoder, float* hertz);
    uint16_t(ZPR_CALL* GetMinAbsolutePitch)(CodecContext* decoder, float* hertz);
    uint16_t(ZPR_CALL* GetMaxAbsolutePitch)(CodecContext* decoder, float* hertz);
} EffectDescriptor;

/* ---- The two entry points, exported by these names ---- */

typedef const ServiceDescriptor* const* ServiceList;

/* Called when a toolkit system loads the plug-in; several systems may do so in one process. The list and its
 * descriptors must stay valid until the matching ZuvodaUnQuery. A failure fails the host's start-up. A NULL among the
 * first serviceCount entries of the list, like a descriptor whose GetServiceInfo is NULL, is an empty place, as if
 * GetServiceInfo had answered ZPRERR_EMPTY_SERVICE; a NULL list offers no service. */
uint16_t ZPR_CALL ZuvodaQuery(uint32_t hostVersion, uint32_t* pluginVersion, uint16_t* serviceCount,
                              ServiceList* services);

/* Called once for each successful query, after every context has been destroyed and before the module is freed. */
void ZPR_CALL ZuvodaUnQuery(ServiceList services);

#ifdef __cplusplus
}
#endif

/* ---- The layout, checked by the compiler ---- */

/* clang-format off */
#define ZPR_SIZE_IS(type, size) typedef char zpr_size_of_##type[sizeof(type) == (size) ? 1 : -1];
#define ZPR_AT(offset, type, field) typedef char zpr_at_##type##_##field[offsetof(type, field) == (offset) ? 1 : -1];

ZPR_SIZE_IS(CodecServiceInfo, 444)
ZPR_AT(2, CodecServiceInfo, versionText)                  ZPR_AT(36, CodecServiceInfo, classId)
ZPR_AT(40, CodecServiceInfo, variantKey)                  ZPR_AT(44, CodecServiceInfo, sampleRate)
ZPR_AT(46, CodecServiceInfo, bitsPerSample)               ZPR_AT(48, CodecServiceInfo, samplesPerFrame)
ZPR_AT(50, CodecServiceInfo, channels)                    ZPR_AT(60, CodecServiceInfo, minBitsPerFrame)
ZPR_AT(64, CodecServiceInfo, averageBitsPerFrame)         ZPR_AT(68, CodecServiceInfo, maxBitsPerFrame)
ZPR_AT(72, CodecServiceInfo, primingFrames)               ZPR_AT(74, CodecServiceInfo, primingSilence)
ZPR_AT(76, CodecServiceInfo, description)                 ZPR_AT(332, CodecServiceInfo, classWord1)
ZPR_AT(336, CodecServiceInfo, quality)                    ZPR_AT(340, CodecServiceInfo, encodeCost)
ZPR_AT(344, CodecServiceInfo, decodeCost)                 ZPR_AT(348, CodecServiceInfo, fourcc)
ZPR_AT(354, CodecServiceInfo, name)                       ZPR_AT(418, CodecServiceInfo, classText)
ZPR_AT(428, CodecServiceInfo, classWord2)                 ZPR_AT(432, CodecServiceInfo, capabilities)
ZPR_AT(436, CodecServiceInfo, minWarp)                    ZPR_AT(440, CodecServiceInfo, maxWarp)
ZPR_SIZE_IS(VadServiceInfo, 4)
ZPR_SIZE_IS(EffectServiceInfo, 302)
ZPR_AT(2, EffectServiceInfo, description)                 ZPR_AT(258, EffectServiceInfo, version)
ZPR_SIZE_IS(MimeonEffectInfo, 308)
ZPR_AT(44, MimeonEffectInfo, description)                 ZPR_AT(300, MimeonEffectInfo, familyIndex)
ZPR_AT(304, MimeonEffectInfo, dataSize)
ZPR_SIZE_IS(MimeonFamilyInfo, 300)
ZPR_AT(44, MimeonFamilyInfo, description)

#if UINTPTR_MAX == UINT32_MAX
ZPR_SIZE_IS(CodecFrameRequest, 24)
ZPR_SIZE_IS(CodecDecodeRequest, 20)
ZPR_AT(4, CodecDecodeRequest, samplesProduced)            ZPR_AT(8, CodecDecodeRequest, coded)
ZPR_AT(12, CodecDecodeRequest, sizePlusOne)               ZPR_AT(14, CodecDecodeRequest, position)
ZPR_AT(16, CodecDecodeRequest, partialByte)               ZPR_AT(18, CodecDecodeRequest, size)
ZPR_SIZE_IS(CodecEncodeRequest, 24)
ZPR_AT(8, CodecEncodeRequest, coded)                      ZPR_AT(12, CodecEncodeRequest, sizePlusOne)
ZPR_AT(14, CodecEncodeRequest, size)                      ZPR_AT(16, CodecEncodeRequest, reserved2)
ZPR_AT(18, CodecEncodeRequest, position)                  ZPR_AT(20, CodecEncodeRequest, partialByte)
ZPR_SIZE_IS(CodecContext, 32)
ZPR_AT(12, CodecContext, kind)                            ZPR_AT(24, CodecContext, binding)
ZPR_AT(28, CodecContext, frame)
ZPR_SIZE_IS(CodecApiBinding, 8)
ZPR_AT(4, CodecApiBinding, api)
ZPR_SIZE_IS(CodecApi, 0x74)
ZPR_AT(0x14, CodecApi, FindHook)                          ZPR_AT(0x1C, CodecApi, RemoveCallback)
ZPR_AT(0x20, CodecApi, CreateCallback)                    ZPR_AT(0x24, CodecApi, FindCallback)
ZPR_AT(0x30, CodecApi, AttachCallback)                    ZPR_AT(0x40, CodecApi, GetCallbackData)
ZPR_AT(0x68, CodecApi, FindVariable)                      ZPR_AT(0x6C, CodecApi, ReadVariable)
ZPR_AT(0x70, CodecApi, WriteVariable)
ZPR_SIZE_IS(ServiceDescriptor, 0x14)
ZPR_AT(0x04, ServiceDescriptor, size)                     ZPR_AT(0x06, ServiceDescriptor, infoSize)
ZPR_AT(0x08, ServiceDescriptor, GetServiceInfo)           ZPR_AT(0x0C, ServiceDescriptor, GetIdentifyFunction)
ZPR_AT(0x10, ServiceDescriptor, CheckCompatibility)
ZPR_SIZE_IS(CodecDescriptor, 0x84)
ZPR_AT(0x14, CodecDescriptor, GetCodecTags)               ZPR_AT(0x18, CodecDescriptor, CreateEncoder)
ZPR_AT(0x1C, CodecDescriptor, Encode)                     ZPR_AT(0x20, CodecDescriptor, DestroyEncoder)
ZPR_AT(0x24, CodecDescriptor, GetEnergyLevel)             ZPR_AT(0x28, CodecDescriptor, CreateDecoder)
ZPR_AT(0x2C, CodecDescriptor, Decode)                     ZPR_AT(0x30, CodecDescriptor, DestroyDecoder)
ZPR_AT(0x34, CodecDescriptor, NeedsWholeFrame)            ZPR_AT(0x38, CodecDescriptor, SetWarpedLengthFactor)
ZPR_AT(0x3C, CodecDescriptor, GetWarpedLengthFactor)      ZPR_AT(0x40, CodecDescriptor, PrepareComfortNoise)
ZPR_AT(0x6C, CodecDescriptor, CreateExtra)                ZPR_AT(0x70, CodecDescriptor, FreeExtra)
ZPR_AT(0x7C, CodecDescriptor, AfterCreate)                ZPR_AT(0x80, CodecDescriptor, BeforeDestroy)
ZPR_SIZE_IS(VadDescriptor, 0x40)
ZPR_AT(0x14, VadDescriptor, AttachContext)                ZPR_AT(0x18, VadDescriptor, DetachContext)
ZPR_AT(0x1C, VadDescriptor, SetSilenceWindow)             ZPR_AT(0x20, VadDescriptor, GetSilenceWindow)
ZPR_AT(0x24, VadDescriptor, SetVoiceTriggerLevel)         ZPR_AT(0x28, VadDescriptor, GetVoiceTriggerLevel)
ZPR_AT(0x2C, VadDescriptor, GetVoiceState)                ZPR_AT(0x30, VadDescriptor, SetAGCReferenceLevel)
ZPR_AT(0x34, VadDescriptor, GetAGCReferenceLevel)         ZPR_AT(0x38, VadDescriptor, SetRecordLevelChange)
ZPR_AT(0x3C, VadDescriptor, GetRecordLevelChange)
ZPR_SIZE_IS(EffectDescriptor, 0x50)
ZPR_AT(0x14, EffectDescriptor, AttachContext)             ZPR_AT(0x18, EffectDescriptor, DetachContext)
ZPR_AT(0x1C, EffectDescriptor, GetEffectCounts)           ZPR_AT(0x20, EffectDescriptor, GetFamilyInfo)
ZPR_AT(0x24, EffectDescriptor, GetEffectInfo)             ZPR_AT(0x28, EffectDescriptor, GetEffectData)
ZPR_AT(0x2C, EffectDescriptor, FreeEffectData)            ZPR_AT(0x30, EffectDescriptor, ValidateEffectData)
ZPR_AT(0x34, EffectDescriptor, ApplyEffect)               ZPR_AT(0x38, EffectDescriptor, SetRelativePitch)
ZPR_AT(0x3C, EffectDescriptor, GetRelativePitch)          ZPR_AT(0x40, EffectDescriptor, SetAbsolutePitch)
ZPR_AT(0x44, EffectDescriptor, GetAbsolutePitch)          ZPR_AT(0x48, EffectDescriptor, GetMinAbsolutePitch)
ZPR_AT(0x4C, EffectDescriptor, GetMaxAbsolutePitch)
#endif

#undef ZPR_SIZE_IS
#undef ZPR_AT
/* clang-format on */

#endif /* ZPK_PLUGIN_H */
