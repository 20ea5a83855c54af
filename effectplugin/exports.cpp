// The plug-in's two entry points.
#include "service.h"

namespace {

constexpr uint16_t offeredServices = 1;
constexpr const ServiceDescriptor* serviceList[offeredServices + 1] = {&mimons::effectService.common, nullptr};

} // namespace

uint16_t ZuvodaQuery(uint32_t hostVersion, uint32_t* pluginVersion, uint16_t* serviceCount, ServiceList* services)
{
    if (hostVersion < ZPR_INTERFACE_VERSION)
        return ZPRERR_INTERFACE_VERSION;
    *pluginVersion = ZPR_INTERFACE_VERSION;
    *serviceCount = offeredServices;
    *services = serviceList;
    return ZPR_OK;
}

void ZuvodaUnQuery(ServiceList /*services*/) {}
