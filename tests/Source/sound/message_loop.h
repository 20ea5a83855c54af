// What differs between the targets for a host that plays and records.
#pragma once

#include <cstdint>

namespace test {

// Whether the device's samples are exactly the toolkit's, with no mixer between them.
extern const bool exactSound;

void turnMessageLoop(uint32_t timeoutMs);

} // namespace test
