// Stands in for platform/probe.h: counts probes, and finds every address but null accessible. Link fake_probe.
#pragma once

#include <cstddef>

namespace test::probe {

size_t calls();

} // namespace test::probe
