// The error chain: how a failure gets into an error record and into the host's parameter block.
// Each function returns the code that it is given, so that a failure is raised and returned in one statement.
#pragma once

#include "codechost/status.h"
#include "zpk.h"

namespace zpk {

struct ZelInstance;

// Where a call was made. The build makes the file's name that of its module, such as "SHARED/startup".
struct SourcePlace {
    const char* module;
    uint32_t line;

    static constexpr SourcePlace here(const char* file = __builtin_FILE(), uint32_t number = __builtin_LINE())
    {
        return {file, number};
    }
};

// The record may be null.
inline Status errRaise(Status code, uint32_t secondary, ErrorRecord* record, SourcePlace place = SourcePlace::here())
{
    return zprErrorSet(code, secondary, record, place.module, static_cast<uint16_t>(place.line));
}

// Into the instance's record and its block. Without a live instance nothing is recorded. Makes no system call.
Status errRaiseForInstance(Status code, uint32_t secondary, ZelInstance* instance,
                           SourcePlace place = SourcePlace::here());

// Into the block, if it is accessible, and into its instance, if it has one.
Status errRaiseForData(Status code, uint32_t secondary, SONDREL_DATA* block, SourcePlace place = SourcePlace::here());

} // namespace zpk
