// The plug-in host's status codes, and the record in which failures are kept.
// The codes that plug-ins use too are in zpk_plugin.h.
#pragma once

#include "zpk_plugin.h"

#include <cstdint>

namespace zpk {

// 0, or the code of a failure.
using Status = uint16_t;

constexpr Status ZPRERR_NO_MORE = 9000; // the end of a walk or of an enumeration

// A record that is inaccessible, destroyed or of another type. These are returned and never recorded.
constexpr Status ZPRERR_BAD_MEM_MANAGER = 9101;
constexpr Status ZPRERR_BAD_SEM_MANAGER = 9102;
constexpr Status ZPRERR_BAD_SEMAPHORE = 9103;
constexpr Status ZPRERR_BAD_TABLE_MANAGER = 9104;
constexpr Status ZPRERR_BAD_TABLE = 9105;
constexpr Status ZPRERR_BAD_PLUGIN_MANAGER = 9112;
constexpr Status ZPRERR_BAD_SERVICE_REF = 9114;
constexpr Status ZPRERR_BAD_CODEC_MANAGER = 9122;
constexpr Status ZPRERR_BAD_CODEC_INSTANCE = 9123;
constexpr Status ZPRERR_BAD_EFFECT_MANAGER = 9124;
constexpr Status ZPRERR_BAD_EFFECT_INSTANCE = 9125;
constexpr Status ZPRERR_BAD_VAD_MANAGER = 9126;
constexpr Status ZPRERR_BAD_VAD_INSTANCE = 9127;

// A bad argument, which is the secondary code.
constexpr Status ZPRERR_BAD_SLOT = 9106;
constexpr Status ZPRERR_BAD_SERVICE_INDEX = 9113;
constexpr Status ZPRERR_WRONG_SERVICE_TYPE = 9207;
constexpr Status ZPRERR_NO_ENCODER = 9209;
constexpr Status ZPRERR_NO_DECODER = 9210;
constexpr Status ZPRERR_BAD_CRITERION = 9211;

// No memory for a record, whose size is the secondary code.
constexpr Status ZPRERR_ALLOC_SEM_MANAGER = 9302;
constexpr Status ZPRERR_ALLOC_SEMAPHORE = 9303;
constexpr Status ZPRERR_ALLOC_TABLE_MANAGER = 9304;
constexpr Status ZPRERR_ALLOC_TABLE = 9305;
constexpr Status ZPRERR_ALLOC_PLUGIN_MANAGER = 9312;

// A call to the operating system failed; its last error is the secondary code.
constexpr Status ZPRERR_ALLOC = 9317;
constexpr Status ZPRERR_FREE = 9318;
constexpr Status ZPRERR_REALLOC = 9319;
constexpr Status ZPRERR_SEM_CREATE = 9400;
constexpr Status ZPRERR_SEM_CLOSE = 9401;
constexpr Status ZPRERR_SEM_WAIT = 9402;
constexpr Status ZPRERR_SEM_RELEASE = 9403;
constexpr Status ZPRERR_FOLDER_LISTING = 9619; // a folder that cannot be listed, or whose files cannot be named
constexpr Status ZPRERR_FOLDER_QUERY = 9620;
constexpr Status ZPRERR_UNREADABLE_PLUGIN = 9621; // a plug-in file that this process may not read
constexpr Status ZPRERR_NO_ENTRY_POINT = 9623;
constexpr Status ZPRERR_MODULE_LOAD = 9627;

// Not possible in the present state.
constexpr Status ZPRERR_TABLE_FULL = 9500;
constexpr Status ZPRERR_SERVICES_OPEN = 9506;
constexpr Status ZPRERR_CODECS_ALIVE = 9509;
constexpr Status ZPRERR_EFFECTS_ALIVE = 9510;
constexpr Status ZPRERR_VADS_ALIVE = 9511;
constexpr Status ZPRERR_VAD_NEEDS_ENCODER = 9512;

// The last failure of a system or of a request. Each layer writes over the one below it.
struct ErrorRecord {
    Status code;
    uint32_t secondary;
    const char* module; // null, like a line of 0, for a failure of the plug-in host
    uint32_t line;
};

// Records a failure, if there is one and a record to put it in. Returns the code.
inline Status zprErrorSet(Status code, uint32_t secondary, ErrorRecord* record, const char* module = nullptr,
                          uint32_t line = 0)
{
    if (code != ZPR_OK && record != nullptr)
        *record = {code, secondary, module, line};
    return code;
}

// A pointer as a secondary code: its low 32 bits.
inline uint32_t secondaryOf(const void* pointer)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer));
}

} // namespace zpk
