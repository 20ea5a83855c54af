/* A plug-in in plain C with one voice-activity service, built where the compiler can with stdcall as its default.
 * ZPR_CALL still gives its functions the C convention that the toolkit calls; without the mark, the compiler refuses
 * them as entry points and warns at them as operations. */
#include "zpk_plugin.h"

static uint16_t ZPR_CALL getServiceInfo(uint16_t index, void* info)
{
    if (index != 0)
        return ZPRERR_EMPTY_SERVICE;
    ((VadServiceInfo*)info)->kind = ZPR_VAD_KIND;
    return ZPR_OK;
}

static uint16_t ZPR_CALL getIdentifyFunction(CodecIdentifyFunction* identify)
{
    (void)identify;
    return ZPRERR_NOT_SUPPORTED;
}

static uint16_t ZPR_CALL checkCompatibility(CodecIdentifyFunction identify)
{
    (void)identify;
    return ZPRERR_NOT_SUPPORTED;
}

/* The other slots stay empty: a service that accepts no codec is never bound. */
static const VadDescriptor service = {{ZPR_SERVICE_VAD, sizeof(VadDescriptor), sizeof(VadServiceInfo), getServiceInfo,
                                       getIdentifyFunction, checkCompatibility}};
static const ServiceDescriptor* const services[] = {&service.common};

uint16_t ZPR_CALL ZuvodaQuery(uint32_t hostVersion, uint32_t* pluginVersion, uint16_t* serviceCount, ServiceList* list)
{
    (void)hostVersion;
    *pluginVersion = ZPR_INTERFACE_VERSION;
    *serviceCount = 1;
    *list = services;
    return ZPR_OK;
}

void ZPR_CALL ZuvodaUnQuery(ServiceList list)
{
    (void)list;
}
