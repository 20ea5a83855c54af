// The error chain.
#include "Source/SHARED/errors.h"

#include "Source/SHARED/zelhndl.h"

namespace zpk {

Status errRaiseForInstance(Status code, uint32_t secondary, ZelInstance* instance, SourcePlace place)
{
    if (!hasMagic(instance))
        return code;
    instance->block->dwSecondaryReturnCode = secondary;
    return errRaise(code, secondary, &instance->errors, place);
}

Status errRaiseForData(Status code, uint32_t secondary, SONDREL_DATA* block, SourcePlace place)
{
    if (!zprPtrCheck(block, sizeof(SONDREL_DATA)))
        return code;
    // Written before the instance is looked up, so that a block whose handle leads to no instance
    // still carries the secondary code.
    block->dwSecondaryReturnCode = secondary;

    ZelInstance* instance = nullptr;
    // The lookup's own status is dropped: the caller gets back the failure that it raised.
    if (zelInstanceFromBlock(block, instance) != ZPK_OK)
        return code;
    return errRaiseForInstance(code, secondary, instance, place);
}

} // namespace zpk
