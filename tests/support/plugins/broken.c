/* A plug-in without services, in plain C. It is built twice, each time exporting only one of its entry points. */
#include "zpk_plugin.h"

uint16_t ZuvodaQuery(uint32_t hostVersion, uint32_t* pluginVersion, uint16_t* serviceCount, ServiceList* services)
{
    *pluginVersion = hostVersion;
    *serviceCount = 0;
    *services = NULL;
    return ZPR_OK;
}

void ZuvodaUnQuery(ServiceList services)
{
    (void)services;
}
