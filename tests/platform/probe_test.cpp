// The pointer probes.
#include "platform/probe.h"

#include <cstdint>
#include <vector>

#include <gmock/gmock.h>

namespace platform {
namespace {

// Asks the probes about heap memory, a string constant, an unmapped low address and ranges that
// run out of mapped memory; probing must neither fault nor change a byte.
TEST(Probe, TellsWritableFromReadOnlyFromUnmapped)
{
    std::vector<uint8_t> heap(20000, 0xA5);
    EXPECT_TRUE(isWritable(heap.data() + 1, heap.size() - 1));
    EXPECT_THAT(heap, testing::Each(0xA5));

    EXPECT_TRUE(isReadable("constant", 9));
    EXPECT_FALSE(isWritable("constant", 9));

    const void* unmapped = reinterpret_cast<const void*>(uintptr_t{0x100});
    EXPECT_FALSE(isReadable(unmapped, 1));
    EXPECT_FALSE(isWritable(unmapped, 1));
    EXPECT_FALSE(isReadable(nullptr, 0));
}

TEST(Probe, RefusesARangeThatStartsWellAndRunsOutOfMemory)
{
    static uint8_t first;
    EXPECT_FALSE(isReadable(&first, size_t{1} << 30));
    // The end wraps round to just below the start, so a check of both ends alone could be fooled.
    EXPECT_FALSE(isReadable(&first, SIZE_MAX));
}

} // namespace
} // namespace platform
