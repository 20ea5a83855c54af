// Memory blocks from the operating system.
#include "platform/memory.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include <gmock/gmock.h>

namespace platform {
namespace {

// Dirties a block before releasing it, so that a new block that reuses the same memory must be
// cleared again to read as zeros.
TEST(Memory, ABlockStartsAsZerosAndKeepsItsContentWhenItGrows)
{
    constexpr size_t size = 200;
    void* used = allocateBlock(size);
    std::memset(used, 0xA5, size);
    EXPECT_TRUE(releaseBlock(used));

    auto* block = static_cast<uint8_t*>(allocateBlock(size));
    EXPECT_THAT(std::vector(block, block + size), testing::Each(0));
    std::memset(block, 0x5A, size);
    // Growing to 1 MiB may move the block, so the old pointer is replaced at once.
    block = static_cast<uint8_t*>(resizeBlock(block, 1 << 20));
    ASSERT_NE(block, nullptr);
    EXPECT_THAT(std::vector(block, block + size), testing::Each(0x5A));
    EXPECT_TRUE(releaseBlock(block));
}

} // namespace
} // namespace platform
