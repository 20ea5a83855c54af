// The exports that explain error codes.
#include "Source/SHARED/error_texts.h"
#include "Source/SHARED/zelhndl.h"

using namespace zpk;

namespace {

// The host does not say how large its buffer is, so no more of it is touched than the text needs.
int handOver(const ErrorText& text, char* buffer)
{
    const size_t length = std::strlen(text.data());
    if (!zprPtrCheck(buffer, length + 1))
        return 0;
    zprMemCopy(buffer, text.data(), length + 1);
    return static_cast<int>(length);
}

} // namespace

int ZPK_CDECL qsGetStringFromError(uint16_t wCode, uint32_t dwSecondary, char* lpBuffer)
{
    return handOver(developerText(wCode, dwSecondary), lpBuffer);
}

int ZPK_CDECL qsUserStringFromError(uint16_t wCode, uint32_t dwSecondary, char* lpBuffer)
{
    return handOver(userText(wCode, dwSecondary), lpBuffer);
}

uint16_t ZPK_CALL zelDoINeedToUpdate(uint16_t wCode, uint32_t dwSecondary)
{
    return updateAdvice(wCode, dwSecondary);
}

uint16_t ZPK_CALL zpkUtilityGetErrorInfo(ZEL_INSTANCE_HANDLE hInstance, ZPK_ERROR_INFO* lpErrorInfo)
{
    const ZelInstance* instance = instanceOf(hInstance);
    if (const Status status = zelInstanceValidate(instance))
        return status;
    if (!zprPtrCheck(lpErrorInfo, sizeof *lpErrorInfo))
        return ZPKERR_NULL_RESULT;

    const ErrorRecord& error = instance->errors;
    lpErrorInfo->wCode = error.code;
    lpErrorInfo->dwSecondary = error.secondary;
    lpErrorInfo->wNeedToUpdate = updateAdvice(error.code, error.secondary);
    lpErrorInfo->wCategory = categoryOf(error.code);
    zprMemCopy(lpErrorInfo->szDeveloperText, developerText(error.code, error.secondary).data(), ZPK_ERROR_TEXT_SIZE);
    zprMemCopy(lpErrorInfo->szUserText, userText(error.code, error.secondary).data(), ZPK_ERROR_TEXT_SIZE);
    return ZPK_OK;
}

void ZPK_CDECL zpk_DisableErrorBox() {}
