// Memory blocks that are counted and can fail.
#include "tests/support/fake_memory.h"

#include "platform/memory.h"
#include "tests/support/failure_plan.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

// Serves the platform's memory calls from the C heap. Allocations and resizes share one failure
// plan, while a release has its own flag that works once.
test::FailurePlan plan;
size_t live = 0;
bool releaseFails = false;

} // namespace

namespace test::memory {

void failAfter(size_t successes)
{
    plan.failAfter(successes);
}

bool stopFailing()
{
    return plan.stop();
}

void failNextRelease()
{
    releaseFails = true;
}

size_t liveBlocks()
{
    return live;
}

size_t allocations()
{
    return plan.attempts();
}

} // namespace test::memory

namespace platform {

void* allocateBlock(size_t size)
{
    void* block = plan.nextFails() ? nullptr : std::calloc(1, std::max<size_t>(size, 1));
    if (block != nullptr)
        ++live;
    return block;
}

void* resizeBlock(void* block, size_t size)
{
    // A planned failure leaves the old block untouched, as a failing realloc does, so the caller
    // still owns it. Resizing an existing block does not change the count of live ones.
    return plan.nextFails() ? nullptr : std::realloc(block, std::max<size_t>(size, 1));
}

bool releaseBlock(void* block)
{
    if (block != nullptr)
        --live;
    std::free(block);
    return !std::exchange(releaseFails, false);
}

} // namespace platform
