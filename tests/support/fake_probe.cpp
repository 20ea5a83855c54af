// Pointer probes that are only counted.
#include "tests/support/fake_probe.h"

#include "platform/probe.h"

namespace {

size_t probes = 0;

} // namespace

size_t test::probe::calls()
{
    return probes;
}

bool platform::isReadable(const void* start, size_t /*size*/)
{
    ++probes;
    return start != nullptr;
}

bool platform::isWritable(const void* start, size_t size)
{
    return isReadable(start, size);
}
