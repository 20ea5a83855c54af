// Connecting as a host of the level under test does, with what the level answers when there is no server to be had.
#pragma once

#include <lvnet.h>

namespace vev {

constexpr int32_t noServer = LVNET_LEVEL == 10 ? VEVERR_CONNECT : VEVERR_NO_SERVER;

inline int32_t connectTo(const char* address, uint32_t port)
{
#if LVNET_LEVEL > 10
    return VEVConnect(address, port, 1, 1, 0);
#else
    return VEVConnect(address, port, 1, 1);
#endif
}

} // namespace vev
